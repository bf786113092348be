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
#include "hosts/web/WebHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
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

// An input source that can be switched off: the computer does not play in a replay.
class Switchable final : public zb::InputSource {
 public:
  explicit Switchable(zb::InputSource& inner) : inner_(inner) {}
  void AtPause(const zb::Surface& s, zb::Console& keys, std::int64_t now) override {
    if (on) inner_.AtPause(s, keys, now);
  }
  void AtWait(const zb::Surface& s, zb::Console& keys, std::int64_t now) override {
    if (on) inner_.AtWait(s, keys, now);
  }
  bool on = true;

 private:
  zb::InputSource& inner_;
};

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
  const bool red = options.computerRed;
  const bool green = options.computerGreen;
  zb::players::ComputerPlayers computer(red, green);
  zb::players::PanelDismisser dismisser;
  Switchable computerSource(computer);
  Switchable dismisserSource(dismisser);
  if (red || green) host.AddInputSource(computerSource);
  if (red && green) host.AddInputSource(dismisserSource);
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
    computerSource.on = dismisserSource.on = !replays.watching;
    // Each run's players start afresh too, their dice from the run's seed (so `?seed=N` plays
    // the same demonstration every time).
    computer = zb::players::ComputerPlayers(red, green, host.TimeOfDaySeed());
    dismisser = zb::players::PanelDismisser();
    // A fresh machine and game state for every run, as a fresh start of the program.
    const auto machine = std::make_unique<zb::Machine>(host);
    const auto state = std::make_unique<zb::GameState>();
    int code = 0;
    if (replays.watching) {
      zb::replay::Player player(*replays.watching, machine->surface);
      player.Attach(machine->console);
      const int pace = zbReplayPace();
      machine->console.SetPace(pace);
      zbReplayStarted(pace);
      code = player.Finish(machine->console, zb::RunGame(*state));
      interrupted = replays.next.has_value();
      const zb::replay::Difference& d = player.FirstDifference();
      if (player.End() == zb::replay::PlaybackEnd::Mismatch) {
        zbReplayNote(("the replay differs from the game at round " + std::to_string(d.round) + ", tick " +
                      std::to_string(d.tick) + ": " + d.what).c_str());
      } else if (player.End() == zb::replay::PlaybackEnd::CutShort) {
        zbReplayNote(("the replay ends after round " + std::to_string(player.RoundsChecked()) +
                      ", where its recording was cut off").c_str());
      } else if (!interrupted) {
        zbReplayNote(player.End() == zb::replay::PlaybackEnd::Stopped ? "the replay was stopped"
                                                                      : "the replay played to its end, every round as recorded");
      }
    } else {
      replays.recorded = zb::replay::InputLog{};
      replays.recorded.gameVersion = ZB_VERSION;
      replays.recorded.flags = (red ? zb::replay::kComputerRed : 0u) | (green ? zb::replay::kComputerGreen : 0u);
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
