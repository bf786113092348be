// Recording into a file as the run goes, and playing a file back with its verdict.
#include "replay/ReplaySession.h"

#include <cstdio>

#include "platform/Machine.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"

namespace zb::replay {

bool PrepareRecording(const std::string& path, const InputLog& header, std::string& error) {
  InputLog empty = header;
  empty.keys.clear();
  empty.checks.clear();
  empty.draws.clear();
  empty.finished = false;
  empty.endStep = 0;
  if (WriteLogFile(path, empty, error)) return true;
  error = "the replay " + path + " " + error;
  return false;
}

int RecordRun(Machine& machine, const std::string& path, InputLog header, const std::function<int()>& run,
              const char* program, bool timeWaits) {
  InputLog log = std::move(header);
  Recorder recorder(log, machine.surface);
  if (timeWaits) recorder.UseClock(machine.host);
  std::string firstError;
  // Saved at every round's end: a run cut off later leaves every finished round behind.
  recorder.OnRoundEnd([&](const InputLog& now) {
    std::string error;
    if (!WriteLogFile(path, now, error) && firstError.empty()) firstError = error;
  });
  machine.console.AddObserver(recorder);
  const int code = run();
  recorder.Finish(machine.console, code);
  std::string error;
  if (!WriteLogFile(path, log, error)) {
    std::fprintf(stderr, "%s: the replay %s %s\n", program, path.c_str(), error.c_str());
    return kFileErrorExit;
  }
  if (!firstError.empty()) {
    // Written whole at the end, but a save along the way had failed: say so, the file is sound.
    std::fprintf(stderr, "%s: the replay %s could not be saved at a round's end (%s); saved at the end\n", program,
                 path.c_str(), firstError.c_str());
  }
  return code;
}

int PlayRun(Machine& machine, const InputLog& log, const std::string& path, int pace,
            const std::function<int()>& run, const char* program) {
  Player player(log, machine.surface);
  player.Attach(machine.console);
  machine.console.SetPace(pace);
  const int code = player.Finish(machine.console, run());
  // A replay that went otherwise, or stopped short of its end, says so; one played whole, or
  // stopped by the player, ends without a word.
  if (player.End() == PlaybackEnd::Mismatch || player.End() == PlaybackEnd::CutShort) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), PlaybackVerdict(player).c_str());
  }
  return code;
}

}  // namespace zb::replay
