// How the program ends: ExitWith, and a host whose window is closed or that is told to stop,
// throw a ProgramExit with the exit code; the run's entry (RunGame) catches it and returns the
// code, so the end reaches a test as a value and each host cleans up on the way out.
#pragma once

namespace zb {

struct ProgramExit {
  int code;
};

}  // namespace zb
