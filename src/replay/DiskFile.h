// The few file calls the replay file needs that differ between systems: opening by a UTF-8 name,
// flushing a file to the disk, and putting a finished file in place of an older one.
// Supports: POSIX and Windows. On Windows names are taken as UTF-8 and opened by their wide form
// (whatever the system's code page); a name that is not UTF-8 goes to the narrow calls as it is.
#pragma once

#include <cstdio>
#include <string>

namespace zb::replay {

// fopen of a UTF-8 name.
std::FILE* OpenByName(const std::string& path, const char* mode);
// remove of a UTF-8 name.
int RemoveByName(const std::string& path);
// Flushes the file's buffer and then the system's, so that its bytes are on the disk. False,
// with errno set, when either fails.
bool FlushToDisk(std::FILE* file);
// Renames `from` to `to`, replacing `to` when it is there, in one step. False, with errno set,
// when it cannot.
bool MoveIntoPlace(const std::string& from, const std::string& to);

}  // namespace zb::replay
