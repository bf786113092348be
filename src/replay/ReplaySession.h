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

// Runs `run` (the game, giving its exit code) on `machine`, recording it into `path`: the file is
// written first, empty, so that a path that cannot be written is reported before the run (false,
// with the line in `error`), then at every round's end, then at the end. `header` gives the
// version and the options. Gives the run's exit code, or kFileErrorExit when the file could not
// be written at the end (the line is printed, after `program` and a colon). With `timeWaits`
// false the file leaves out how long the waits for a key lasted (each machine of a network match
// times its own, and both must write the same file); playback then gives each look its usual time.
int RecordRun(Machine& machine, const std::string& path, InputLog header, const std::function<int()>& run,
              const char* program, bool timeWaits = true);
// Whether `path` can take a replay: writes an empty one there. False with `error` set when not.
bool PrepareRecording(const std::string& path, const InputLog& header, std::string& error);

// Plays `log` (read from `path`) back on `machine` at `pace` (see Console::SetPace) and gives the
// exit code: the recorded run's, or Player::kMismatchExit with a line that names the round and
// the tick where it went otherwise.
int PlayRun(Machine& machine, const InputLog& log, const std::string& path, int pace,
            const std::function<int()>& run, const char* program);

}  // namespace zb::replay
