// The replay file's system calls: POSIX's as they are; on Windows the wide calls, since rename
// there refuses a target that exists and fsync is _commit.
#include "replay/DiskFile.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zb::replay {

#ifdef _WIN32

namespace {

// The UTF-16 form of a UTF-8 name; false when the name is not UTF-8.
bool Wide(const std::string& utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (units <= 0) return false;
  wide.resize(static_cast<std::size_t>(units));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units) == units;
}

// The errno of a failed file call's Windows error, for the messages strerror gives.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return EINVAL;
    default:
      return EIO;
  }
}

}  // namespace

std::FILE* OpenByName(const std::string& path, const char* mode) {
  std::wstring wide, wideMode;
  if (!Wide(path, wide) || !Wide(mode, wideMode)) return std::fopen(path.c_str(), mode);
  return _wfopen(wide.c_str(), wideMode.c_str());
}

int RemoveByName(const std::string& path) {
  std::wstring wide;
  return Wide(path, wide) ? _wremove(wide.c_str()) : std::remove(path.c_str());
}

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  std::wstring wideFrom, wideTo;
  const bool moved = Wide(from, wideFrom) && Wide(to, wideTo)
                         ? MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kFlags) != 0
                         : MoveFileExA(from.c_str(), to.c_str(), kFlags) != 0;
  if (!moved) errno = ErrnoOf(GetLastError());
  return moved;
}

#else  // POSIX

std::FILE* OpenByName(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

int RemoveByName(const std::string& path) { return std::remove(path.c_str()); }

bool FlushToDisk(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool MoveIntoPlace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

#endif

}  // namespace zb::replay
