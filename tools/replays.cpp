// Replays on the headless host: records the README's scenes and computer demonstrations as
// replay files, and plays any replay file back with every round's check, printing the checksums,
// so that a replay made on any host can be checked here and the other way round.
//
//   zb_replays record DIR          writes DIR/play.zbr, crash.zbr, win.zbr (the README's scripted
//                                 scenes, their random numbers in the file) and demo-1.zbr,
//                                 demo-2.zbr (the computer on both riders, from seeds 1 and 2)
//   zb_replays play FILE [--speed 1|2|4|max]
//                                 plays FILE, one line per round's end and one for the end:
//                                 "round N tick T checksum XXXXXXXX", "end tick T ..."; the exit code is the game's
//                                 (3 when the replay differs, 2 when the file is bad)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "game/Game.h"
#include "game/GameState.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySession.h"
#include "scenes/Scenes.h"

namespace {

using Script = std::function<void(zb::HeadlessHost&, zb::GameState&)>;

// The run as a program's run: a scripted stop or a stall ends it as a closed window would.
int RunHeadless(zb::GameState& state) {
  try {
    return zb::RunGame(state);
  } catch (const zb::HeadlessStop&) {
  } catch (const zb::HeadlessStall&) {
  }
  return 0;
}

bool RecordScene(const std::filesystem::path& path, const Script& script, bool scriptedRandom, std::uint32_t flags) {
  zb::HeadlessHost host;
  if (scriptedRandom) host.RandomFallback(0);
  zb::Machine machine(host);
  zb::GameState state{};
  script(host, state);
  zb::replay::InputLog log;
  log.gameVersion = ZB_VERSION;
  log.flags = flags;
  zb::replay::Recorder recorder(log, machine.surface, scriptedRandom);
  machine.console.AddObserver(recorder);
  const int code = RunHeadless(state);
  recorder.Finish(machine.console, code);
  std::string error;
  if (!zb::replay::WriteLogFile(path.string(), log, error)) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  std::printf("%s: %d rounds, %u ticks, %zu keys, %ju bytes\n", path.c_str(), recorder.RoundsEnded(),
              static_cast<unsigned>(recorder.Ticks()), log.keys.size(),
              static_cast<std::uintmax_t>(std::filesystem::file_size(path)));
  return true;
}

int Record(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const auto win = [](zb::HeadlessHost& host, zb::GameState& state) {
    zb::scenes::Win(host, state);
    host.KeyWhenWaiting(zb::CharKey(' '));  // the win panel's key: the match ends by itself
  };
  bool ok = RecordScene(dir / "play.zbr", zb::scenes::Play, true, 0) &&
            RecordScene(dir / "crash.zbr", zb::scenes::Crash, true, 0) &&
            RecordScene(dir / "win.zbr", win, true, 0);
  for (std::uint64_t seed : {1u, 2u}) {
    zb::players::ComputerPlayers computer(true, true, seed);
    zb::players::PanelDismisser dismisser;
    const auto demo = [&](zb::HeadlessHost& host, zb::GameState&) {
      host.SetTimeOfDaySeed(seed);
      host.AddInputSource(computer);
      host.AddInputSource(dismisser);
    };
    ok = ok && RecordScene(dir / ("demo-" + std::to_string(seed) + ".zbr"), demo, false,
                           zb::replay::kComputerRed | zb::replay::kComputerGreen);
  }
  return ok ? 0 : 1;
}

// Prints the screen's checksum at every round's end, as the player checks it.
struct CheckPrinter final : zb::StepObserver {
  explicit CheckPrinter(const zb::Surface& s) : screen(s) {}
  void OnStep(std::uint64_t, zb::StepKind kind) override {
    if (kind == zb::StepKind::Pause) ++ticks;
    if (zb::replay::IsRoundEnd(kind, tickSinceWait)) Print("round " + std::to_string(++rounds));
  }
  void Print(const std::string& what) const {
    std::printf("%s tick %u checksum %08x\n", what.c_str(), ticks, zb::replay::ScreenChecksum(screen));
  }
  const zb::Surface& screen;
  unsigned ticks = 0;
  int rounds = 0;
  bool tickSinceWait = false;
};

int Play(const std::string& path, int pace) {
  zb::replay::InputLog log;
  std::string error;
  if (!zb::replay::ReadLogFile(path, log, error)) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", path.c_str(), error.c_str());
    return zb::replay::kFileErrorExit;
  }
  zb::HeadlessHost host;
  zb::Machine machine(host);
  zb::GameState state{};
  CheckPrinter printer(machine.surface);
  machine.console.AddObserver(printer);
  const int code = zb::replay::PlayRun(machine, log, path, pace, [&state] { return RunHeadless(state); }, "zb_replays");
  if (code != zb::replay::Player::kMismatchExit) printer.Print("end");
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc >= 2 ? argv[1] : "";
  if (mode == "record" && argc == 3) return Record(argv[2]);
  if (mode == "play" && (argc == 3 || (argc == 5 && std::string(argv[3]) == "--speed"))) {
    const std::string speed = argc == 5 ? argv[4] : "1";
    const int pace = speed == "max" ? 0 : std::atoi(speed.c_str());
    if (pace != 0 && pace != 1 && pace != 2 && pace != 4) {
      std::fprintf(stderr, "zb_replays: unknown speed '%s' (1, 2, 4 or max)\n", speed.c_str());
      return 2;
    }
    return Play(argv[2], pace);
  }
  std::fprintf(stderr, "usage: zb_replays record DIR | zb_replays play FILE [--speed 1|2|4|max]\n");
  return 2;
}
