// Silence on the standard error while SDL looks for a display or a sound device: the libraries
// behind it (Wayland's, ALSA's) print their complaints there, and the game writes nothing.
#pragma once

#include <cstdio>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#define ZB_QUIET_POSIX 1
#endif

namespace zb {

// While alive, the standard error goes to /dev/null; it comes back when this goes.
class QuietStandardError {
 public:
  QuietStandardError() {
#ifdef ZB_QUIET_POSIX
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
#endif
  }
  ~QuietStandardError() {
#ifdef ZB_QUIET_POSIX
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
#endif
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  [[maybe_unused]] int saved_ = -1;
};

}  // namespace zb
