// The page's program: the game on the browser host, run after run. Every way out of a run (a
// match's end, Alt+Q, Ctrl-Break, no canvas) returns here with its exit code; the page shows it
// and the next run starts when the player asks for one. Every run is recorded, so that the page
// can save its replay at any moment; a replay chosen on the page is played by the next run.
#include <emscripten.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "hosts/common/MatchSetup.h"
#include "hosts/web/WebHost.h"
#include "platform/Machine.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "sim/GameState.h"

namespace {

// The page's side of the replays (page/replays.js).
EM_JS(int, zbReplayPace, (), { return Module.zbReplays.pace; });
EM_JS(void, zbReplayStarted, (int pace), { Module.zbReplays.started(pace); });
EM_JS(void, zbReplayNote, (const char* text), { Module.zbReplays.note(UTF8ToString(text)); });
EM_JS(void, zbReplayRefused, (const char* text), { Module.zbReplays.refused(UTF8ToString(text)); });
EM_JS(void, zbReplayEnded, (), { Module.zbReplays.ended(); });

// The run's replay, as the page's "Save replay" takes it.
struct Replays {
  zb::replay::InputLog recorded;                  // the run being played, or the last one
  zb::replay::Recorder* recorder = nullptr;       // while a run records
  const zb::Console* console = nullptr;
  std::optional<zb::replay::InputLog> watching;   // the replay the run plays
  std::optional<zb::replay::InputLog> next;       // the replay the next run plays
  std::vector<std::uint8_t> saved;                // the bytes handed to the page
};
Replays replays;

}  // namespace

// The bytes of the replay file of the run as it stands (the replay being watched, during one),
// for the page to download: a pointer to them; their count is zb_saved_replay_size().
extern "C" EMSCRIPTEN_KEEPALIVE const std::uint8_t* zb_save_replay() {
  if (replays.watching) {
    replays.saved = zb::replay::EncodeLog(*replays.watching);
  } else if (replays.recorder != nullptr && replays.console != nullptr) {
    replays.saved = zb::replay::EncodeLog(replays.recorder->Snapshot(*replays.console));
  } else if (replays.recorded.finished) {
    replays.saved = zb::replay::EncodeLog(replays.recorded);
  } else {
    replays.saved.clear();
  }
  return replays.saved.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int zb_saved_replay_size() { return static_cast<int>(replays.saved.size()); }

int main() {
  const zb::WebOptions options = zb::ReadWebOptions();
  zb::WebHost host(options);
  // The computer rider plays beside the keyboard; with both riders its own, it also ends the
  // title and every panel after two seconds, so that the match plays by itself.
  zb::MatchSetup match(options.computerRed, options.computerGreen);
  match.AddSourcesTo(host);
  // A file chosen on the page: a sound one becomes the next run; a bad one is refused in a line.
  host.OnReplayChosen([](std::vector<std::uint8_t> bytes) {
    zb::replay::InputLog log;
    std::string error;
    if (!zb::replay::DecodeLog(bytes.data(), bytes.size(), log, error)) {
      zbReplayRefused(error.c_str());
      return false;
    }
    replays.next = std::move(log);
    return true;
  });
  bool interrupted = false;  // the last run was ended by a chosen replay
  for (;;) {
    host.BeginRun();
    interrupted = false;
    replays.watching = std::move(replays.next);
    replays.next.reset();
    // The computer does not play in a replay: its keys are in the log.
    match.SetPlaying(!replays.watching);
    // Each run's players start afresh too, their dice from the run's seed (so `?seed=N` plays
    // the same demonstration every time).
    match.NewRun(host.TimeOfDaySeed());
    // A fresh machine and game state for every run, as a fresh start of the program.
    const auto machine = std::make_unique<zb::Machine>(host);
    const auto state = std::make_unique<zb::GameState>();
    int code = 0;
    if (replays.watching) {
      zb::replay::Player player(*replays.watching, machine->surface);
      player.Attach(machine->console);
      player.UseClock(host);
      const int pace = zbReplayPace();
      machine->console.SetPace(pace);
      zbReplayStarted(pace);
      code = player.Finish(machine->console, zb::RunGame(*state));
      interrupted = replays.next.has_value();
      // A replay chosen meanwhile ended this one: that it stopped goes without saying.
      const bool fault = player.End() == zb::replay::PlaybackEnd::Mismatch ||
                         player.End() == zb::replay::PlaybackEnd::CutShort;
      if (fault || !interrupted) zbReplayNote(zb::replay::PlaybackVerdict(player).c_str());
    } else {
      replays.recorded = zb::replay::InputLog{};
      replays.recorded.gameVersion = ZB_VERSION;
      replays.recorded.flags = match.ReplayFlags();
      zb::replay::Recorder recorder(replays.recorded, machine->surface);
      recorder.UseClock(host);
      machine->console.AddObserver(recorder);
      replays.recorder = &recorder;
      replays.console = &machine->console;
      code = zb::RunGame(*state);
      recorder.Finish(machine->console, code);
      replays.recorder = nullptr;
      replays.console = nullptr;
      interrupted = replays.next.has_value();
    }
    if (interrupted) {
      // A replay was chosen during the run: it starts at once, without the end's wait.
      zbReplayEnded();
      continue;
    }
    // The machine lives on until the page has shown the end over its last frame.
    host.EndRun({code, state->Red.Wins, state->Green.Wins});
    zbReplayEnded();
  }
}
