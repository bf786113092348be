// The few POSIX calls that the tests use and Windows' C library names otherwise: included ahead
// of every test source of the Windows build (see CMakeLists.txt), so the tests stay as written.
#pragma once

#ifdef _WIN32
#include <cstdlib>

// As POSIX: sets `name` to `value`, keeping a value already there unless `overwrite`.
inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value) == 0 ? 0 : -1;
}

// As POSIX: removes `name` (Windows removes a variable set to the empty string).
inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }
#endif
