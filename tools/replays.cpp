// Replays on the headless host: records the README's scenes and computer demonstrations as
// replay files, and plays any replay file back with every round's check, printing the checksums,
// so that a replay made on any host can be checked here and the other way round.
//
//   zb_replays record DIR          writes DIR/play.zbr, crash.zbr, win.zbr (the README's scripted
//                                 scenes, their random numbers in the file), demo-1.zbr,
//                                 demo-2.zbr (the computer on both riders, from seeds 1 and 2),
//                                 people-short.zbr and people-long.zbr (two people at the keys,
//                                 three rounds and Alt+Q, and a whole match)
//   zb_replays play FILE [--speed 1|2|4|max]
//                                 plays FILE, one line per round's end and one for the end:
//                                 "round N tick T checksum XXXXXXXX", "end tick T ..."; the exit code is the game's
//                                 (3 when the replay differs, 2 when the file is bad)
//   zb_replays waits FILE         prints each timed wait for a key, one line each: "wait step S
//                                 looks L millis M" (L: the looks that ran their course), then
//                                 "waits W millis M" for all of them together
//   zb_replays alter FILE OUT N   writes OUT: FILE with the checksum of its round N changed, a
//                                 sound file that no run follows (for the tests of the mismatch)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySession.h"
#include "scenes/Scenes.h"
#include "sim/GameState.h"

namespace {

using Script = std::function<void(zb::HeadlessHost&, zb::GameState&)>;

// Two people at one keyboard, roughly: each turns a rider now and then (one key in 40 ticks,
// more than a second apart on average), and a panel is read for about a second before its key.
// After `rounds` panels (0: never) the next round's first tick gets Alt+Q.
class People final : public zb::InputSource {
 public:
  People(std::uint64_t seed, int rounds) : rng_(seed), quitAfter_(rounds) {}
  void AtPause(const zb::Surface&, zb::Console& keys, std::int64_t) override {
    waitingSince_ = -1;
    if (quitAfter_ > 0 && panels_ >= quitAfter_) {
      keys.PushKey(zb::ExtendedKey(zb::kScanAltQ));
      quitAfter_ = 0;
      return;
    }
    static constexpr char kGreen[] = {'w', 'x', 'a', 'd'};
    static constexpr std::uint8_t kRed[] = {zb::kScanUp, zb::kScanDown, zb::kScanLeft, zb::kScanRight};
    if (Next() % 40 == 0) keys.PushKey(zb::CharKey(kGreen[Next() % 4]));
    if (Next() % 40 == 0) keys.PushKey(zb::ExtendedKey(kRed[Next() % 4]));
  }
  void AtWait(const zb::Surface&, zb::Console& keys, std::int64_t now) override {
    if (waitingSince_ < 0) waitingSince_ = now;
    if (now - waitingSince_ < 700'000 + static_cast<std::int64_t>(Next() % 600'000)) return;
    keys.PushKey(zb::CharKey(' '));
    waitingSince_ = -1;
    ++panels_;
  }

 private:
  std::uint64_t Next() {
    rng_ = rng_ * 6364136223846793005ull + 1442695040888963407ull;
    return rng_ >> 33;
  }
  std::uint64_t rng_;
  int quitAfter_;
  int panels_ = -1;  // the title's key is not a panel's
  std::int64_t waitingSince_ = -1;
};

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
  recorder.UseClock(host);
  machine.console.AddObserver(recorder);
  const int code = RunHeadless(state);
  recorder.Finish(machine.console, code);
  std::string error;
  if (!zb::replay::WriteLogFile(path.string(), log, error)) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", path.string().c_str(), error.c_str());
    return false;
  }
  std::printf("%s: %d rounds, %u ticks, %zu keys, %ju bytes\n", path.string().c_str(), recorder.RoundsEnded(),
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
  for (const auto& [name, rounds] : {std::pair{"people-short", 3}, std::pair{"people-long", 0}}) {
    People people(7, rounds);
    const auto match = [&people](zb::HeadlessHost& host, zb::GameState&) {
      host.SetTimeOfDaySeed(7);
      host.AddInputSource(people);
    };
    ok = ok && RecordScene(dir / (std::string(name) + ".zbr"), match, false, 0);
  }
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

int Waits(const std::string& path) {
  zb::replay::InputLog log;
  std::string error;
  if (!zb::replay::ReadLogFile(path, log, error)) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", path.c_str(), error.c_str());
    return zb::replay::kFileErrorExit;
  }
  std::uint64_t total = 0;
  for (const zb::replay::WaitLength& wait : log.waits) {
    std::printf("wait step %ju looks %u millis %u\n", static_cast<std::uintmax_t>(wait.step), wait.looks, wait.millis);
    total += wait.millis;
  }
  std::printf("waits %zu millis %ju\n", log.waits.size(), static_cast<std::uintmax_t>(total));
  return 0;
}

int Alter(const std::string& path, const std::string& out, int round) {
  zb::replay::InputLog log;
  std::string error;
  if (!zb::replay::ReadLogFile(path, log, error) || round < 1 || static_cast<std::size_t>(round) > log.checks.size()) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", path.c_str(), error.empty() ? "no such round" : error.c_str());
    return 2;
  }
  log.checks[static_cast<std::size_t>(round) - 1].checksum ^= 0x00010000u;
  if (!zb::replay::WriteLogFile(out, log, error)) {
    std::fprintf(stderr, "zb_replays: %s: %s\n", out.c_str(), error.c_str());
    return 2;
  }
  return 0;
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
  if (mode == "waits" && argc == 3) return Waits(argv[2]);
  if (mode == "alter" && argc == 5) return Alter(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr, "usage: zb_replays record DIR | zb_replays play FILE [--speed 1|2|4|max] | "
                       "zb_replays waits FILE | zb_replays alter FILE OUT N\n");
  return 2;
}
