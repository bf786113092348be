// The replay file's system calls: POSIX's as they are; on Windows the wide calls, since rename
// there refuses a target that exists and fsync is _commit.
#include "replay/DiskFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <share.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zb::replay {
namespace {

constexpr const char* kNotRegular = "not a regular file";
// Names beside the target tried before giving up, each taken by another file.
constexpr int kNameAttempts = 64;

DiskProbe& Probe() {
  static DiskProbe probe;
  return probe;
}

// Tells the probe of `call`: 0 to go on, else the errno the call fails with (errno set to it).
int Injected(const char* call) {
  const int error = Probe() ? Probe()(call) : 0;
  if (error != 0) errno = error;
  return error;
}

// The folder part of `path`, its last separator included ("" for a name in the current folder).
std::string FolderPrefix(const std::string& path) {
#ifdef _WIN32
  const std::size_t last = path.find_last_of("/\\:");
#else
  const std::size_t last = path.find_last_of('/');
#endif
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// A new name in `path`'s folder: short, so that it fits wherever `path` does, and hidden.
std::string NameBeside(const std::string& path, std::uint64_t& state) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // splitmix64: a different name at each call, from a state that differs per process and call.
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  std::string name = FolderPrefix(path) + ".zbr-";
  for (int i = 0; i < 6; ++i) {
    name += kLetters[z % 36];
    z /= 36;
  }
  return name;
}

std::uint64_t NameSeed() {
  static std::uint64_t calls = 0;
#ifdef _WIN32
  const auto process = static_cast<std::uint64_t>(_getpid());
#else
  const auto process = static_cast<std::uint64_t>(getpid());
#endif
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (process << 40) ^ now ^ (++calls << 20);
}

#ifdef _WIN32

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

std::FILE* OpenFile(const std::string& path, const char* mode) {
  std::wstring wide, wideMode;
  if (!Wide(path, wide) || !Wide(mode, wideMode)) return std::fopen(path.c_str(), mode);
  return _wfopen(wide.c_str(), wideMode.c_str());
}

bool IsRegular(std::FILE* file) {
  struct _stat64 status {};
  return _fstat64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

int StatByName(const std::string& path, unsigned& mode) {
  std::wstring wide;
  struct _stat64 status {};
  const int result = Wide(path, wide) ? _wstat64(wide.c_str(), &status) : _stat64(path.c_str(), &status);
  mode = status.st_mode;
  return result;
}

bool IsRegularMode(unsigned mode) { return (mode & _S_IFMT) == _S_IFREG; }

// Creates `path`, which must not be there yet, for writing; nullptr with errno (EEXIST: taken).
std::FILE* CreateNew(const std::string& path) {
  constexpr int kFlags = _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY;
  std::wstring wide;
  int fd = -1;
  const errno_t error = Wide(path, wide) ? _wsopen_s(&fd, wide.c_str(), kFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE)
                                         : _sopen_s(&fd, path.c_str(), kFlags, _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (error != 0) {
    errno = error;
    return nullptr;
  }
  std::FILE* file = _fdopen(fd, "wb");
  if (file == nullptr) _close(fd);
  return file;
}

void RemoveFile(const std::string& path) {
  std::wstring wide;
  if (Wide(path, wide)) {
    _wremove(wide.c_str());
  } else {
    std::remove(path.c_str());
  }
}

bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && _commit(_fileno(file)) == 0; }

bool Rename(const std::string& from, const std::string& to) {
  constexpr DWORD kFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  std::wstring wideFrom, wideTo;
  const bool moved = Wide(from, wideFrom) && Wide(to, wideTo)
                         ? MoveFileExW(wideFrom.c_str(), wideTo.c_str(), kFlags) != 0
                         : MoveFileExA(from.c_str(), to.c_str(), kFlags) != 0;
  if (!moved) errno = ErrnoOf(GetLastError());
  return moved;
}

// The rename's write-through already puts it on the disk.
void SyncFolder(const std::string& /*path*/) {}

#else  // POSIX

std::FILE* OpenFile(const std::string& path, const char* /*mode "rb"*/) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever when none comes. On a regular
  // file the flag changes nothing; it is taken off again all the same.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

bool IsRegular(std::FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

int StatByName(const std::string& path, unsigned& mode) {
  struct stat status {};
  const int result = stat(path.c_str(), &status);
  mode = status.st_mode;
  return result;
}

bool IsRegularMode(unsigned mode) { return S_ISREG(mode); }

std::FILE* CreateNew(const std::string& path) {
  // 0666 less the umask, as fopen would make it (mkstemp's would be 0600).
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

void RemoveFile(const std::string& path) { std::remove(path.c_str()); }

bool SyncFile(std::FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

bool Rename(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

// The rename is an entry of the folder: until the folder is on the disk, a power cut may bring
// back the old entry, or none. A file system that cannot flush a folder keeps the rename anyway.
void SyncFolder(const std::string& path) {
  const std::string folder = FolderPrefix(path);
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

#endif

}  // namespace

std::FILE* OpenToRead(const std::string& path, std::string& why) {
  std::FILE* file = OpenFile(path, "rb");
  if (file == nullptr) {
    why = std::strerror(errno);
    return nullptr;
  }
  if (!IsRegular(file)) {
    std::fclose(file);
    why = kNotRegular;
    return nullptr;
  }
  return file;
}

bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, bool replace, std::string& why) {
  auto fail = [&why](int error) {
    why = std::strerror(error);
    return false;
  };
  // A folder, a FIFO or a device in `path`'s place is no replay to replace.
  unsigned mode = 0;
  if (StatByName(path, mode) == 0) {
    if (!IsRegularMode(mode)) {
      why = kNotRegular;
      return false;
    }
  } else if (errno != ENOENT) {
    return fail(errno);
  }
  std::string temp;
  std::FILE* file = nullptr;
  std::uint64_t state = NameSeed();
  for (int attempt = 0; attempt < kNameAttempts && file == nullptr; ++attempt) {
    temp = NameBeside(path, state);
    if (Injected("create") != 0) return fail(errno);
    file = CreateNew(temp);
    if (file == nullptr && errno != EEXIST) return fail(errno);
  }
  if (file == nullptr) return fail(EEXIST);
  auto removeTemp = [&temp](int error) {
    Injected("remove");
    RemoveFile(temp);
    errno = error;
  };
  bool written = Injected("write") == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // On the disk before the rename: otherwise the new name may reach the disk before the bytes,
  // and a power cut leaves an empty file where the old one was.
  written = written && Injected("sync") == 0 && SyncFile(file);
  const int writeError = errno;
  const int closeInjected = Injected("close");
  const bool closed = std::fclose(file) == 0 && closeInjected == 0;
  if (closeInjected != 0) errno = closeInjected;
  if (!written || !closed) {
    const int error = written ? errno : writeError;
    removeTemp(error);
    return fail(error);
  }
  if (!replace) {
    removeTemp(0);
    return true;
  }
  if (Injected("rename") != 0 || !Rename(temp, path)) {
    const int error = errno;
    removeTemp(error);
    return fail(error);
  }
  Injected("sync folder");
  SyncFolder(path);
  return true;
}

void SetDiskProbe(DiskProbe probe) { Probe() = std::move(probe); }

}  // namespace zb::replay
