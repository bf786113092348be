// The few file calls the replay file needs that differ between systems: opening a regular file by
// a UTF-8 name, and writing a file whole, beside its place first, then renamed into it.
// Supports: POSIX and Windows. On Windows names are taken as UTF-8 and opened by their wide form
// (whatever the system's code page); a name that is not UTF-8 goes to the narrow calls as it is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace zb::replay {

// Opens the regular file `path` for reading ("rb"). Anything else (a folder, a FIFO, a device) is
// refused at once, without waiting for a writer or reading a byte. Nullptr with `why` set (the
// system's reason, or "not a regular file") when it cannot.
std::FILE* OpenToRead(const std::string& path, std::string& why);

// Writes `bytes` as the file `path`, whole at every moment: into a new file of its own in the same
// folder (".zbr-" and six letters or digits, a name no other writer has, however long `path`'s own
// is), flushed to the disk, renamed over `path`, then the folder flushed, so that after a power
// cut `path` holds either its old bytes or all the new ones. With `replace` false it stops before
// the rename and removes its file again: a trial that leaves `path` as it was. False, with `why`
// set, when `path` is there but is not a regular file, or any call fails; the file beside is
// removed on every failure.
bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace, std::string& why);

// For tests: `probe` is told the name of each disk call WriteWhole makes, just before it makes it
// ("create", "write", "sync", "close", "rename", "sync folder", "remove"); an errno value other
// than 0 that it returns makes that call fail with that error instead. Empty: none.
using DiskProbe = std::function<int(const char* call)>;
void SetDiskProbe(DiskProbe probe);

}  // namespace zb::replay
