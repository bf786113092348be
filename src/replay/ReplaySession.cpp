// Recording into a file as the run goes, and playing a file back with its verdict.
#include "replay/ReplaySession.h"

#include <cstdio>

#include "platform/Machine.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"

namespace zb::replay {

namespace {
// The codes the game itself ends a match with: a match's end, Alt+Q or a closed window, and
// Ctrl-Break.
constexpr int kGameExit = 0;
constexpr int kBreakExit = 255;
}  // namespace

bool PrepareRecording(const std::string& path, const InputLog& header, std::string& error) {
  InputLog empty = header;
  empty.keys.clear();
  empty.checks.clear();
  empty.draws.clear();
  empty.finished = false;
  empty.endStep = 0;
  if (TryLogFile(path, empty, error)) return true;
  error = "the replay " + path + " " + error;
  return false;
}

int RecordRun(Machine& machine, const std::string& path, InputLog header, const std::function<int()>& run,
              const char* program, bool timeWaits, const RecordNotes& notes) {
  const std::string& shown = notes.shownPath.empty() ? path : notes.shownPath;
  InputLog log = std::move(header);
  Recorder recorder(log, machine.surface);
  if (timeWaits) recorder.UseClock(machine.host);
  std::string firstError;
  bool failing = false;
  // Saved at every round's end: a run cut off later leaves every finished round behind.
  recorder.OnRoundEnd([&](const InputLog& now) {
    std::string error;
    const bool saved = WriteLogFile(path, now, error);
    if (!saved && firstError.empty()) firstError = error;
    if (saved == failing && notes.status) notes.status(saved ? "" : "replay not saved (" + error + ")");
    failing = !saved;
  });
  machine.console.AddObserver(recorder);
  const int code = run();
  recorder.Finish(machine.console, code);
  // No window, no game: nothing to keep, and an older replay there is worth more than nothing.
  if (!log.seeded) return code;
  std::string error;
  if (!WriteLogFile(path, log, error)) {
    std::fprintf(stderr, "%s: the replay %s %s\n", program, shown.c_str(), error.c_str());
    return kFileErrorExit;
  }
  if (!firstError.empty()) {
    // Written whole at the end, but a save along the way had failed: say so, the file is sound.
    std::fprintf(stderr, "%s: the replay %s could not be saved at a round's end (%s); saved at the end\n", program,
                 shown.c_str(), firstError.c_str());
  }
  return code;
}

int PlayRun(Machine& machine, const InputLog& log, const std::string& path, int pace,
            const std::function<int()>& run, const char* program) {
  Player player(log, machine.surface);
  player.Attach(machine.console);
  player.UseClock(machine.host);
  machine.console.SetPace(pace);
  const int code = player.Finish(machine.console, run());
  // A replay that went otherwise, or stopped short of its end, says so, and so does one whose file
  // ends the game with a code the game never gives itself; one played whole, or stopped by the
  // player, ends without a word.
  if (player.End() == PlaybackEnd::Mismatch || player.End() == PlaybackEnd::CutShort) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path.c_str(), PlaybackVerdict(player).c_str());
  } else if (player.End() == PlaybackEnd::Finished && code != kGameExit && code != kBreakExit) {
    std::fprintf(stderr, "%s: %s: the replay played to its end, where its file says the game ended with exit code %d\n",
                 program, path.c_str(), code);
  }
  return code;
}

}  // namespace zb::replay
