// A whole run recorded into a replay file, or played back from one, for a program's entry: the
// file written at every round's end and at the end, and the one line a player needs to read when
// something is wrong, on standard error.
#pragma once

#include <functional>
#include <string>

#include "replay/InputLog.h"

namespace zb {
class Machine;
}

namespace zb::replay {

// The exit code of a replay file that cannot be read or written.
constexpr int kFileErrorExit = 2;

// What a recording says beside its exit code.
struct RecordNotes {
  // The file as the lines on standard error name it (the caller makes it printable); empty: the
  // path as it is.
  std::string shownPath;
  // Told at once, with a few words for the window's caption, when a save at a round's end fails;
  // told "" when a later save goes right again.
  std::function<void(const std::string&)> status;
};

// Runs `run` (the game, giving its exit code) on `machine`, recording it into `path`: written at
// every round's end, then at the end, each time whole (see WriteLogFile); until the first of
// these a file already at `path` stays as it was, and a run that never got past its start-up
// (no window) leaves it for good. `header` gives the version and the options. Gives the run's
// exit code, or kFileErrorExit when the file could not be written at the end (the line is
// printed, after `program` and a colon). With `timeWaits` false the file leaves out how long the
// waits for a key lasted (each machine of a network match times its own, and both must write the
// same file); playback then gives each look its usual time.
int RecordRun(Machine& machine, const std::string& path, InputLog header, const std::function<int()>& run,
              const char* program, bool timeWaits = true, const RecordNotes& notes = {});
// Whether `path` can take a replay, before the run: a replay of `header` is written beside it and
// removed again, `path` left as it was. False with `error` set (a line naming the file) when not.
bool PrepareRecording(const std::string& path, const InputLog& header, std::string& error);

// Plays `log` (read from `path`) back on `machine` at `pace` (see Console::SetPace) and gives the
// exit code: the recorded run's, or Player::kMismatchExit with a line that names the round and
// the tick where it went otherwise. `path` is only shown, in the lines (the caller makes it
// printable). A run whose end the file alone decides, with a code other than the game's own
// (0, and 255 for Ctrl-Break), says so in a line, so that no code of the program's own faults
// comes back unexplained.
int PlayRun(Machine& machine, const InputLog& log, const std::string& path, int pace,
            const std::function<int()>& run, const char* program);

}  // namespace zb::replay
