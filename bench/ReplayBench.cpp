// How fast a replay plays on the headless host with every round's check verified: whole matches
// (the computer on both riders, and two people at the keys) recorded once, then played back as
// fast as the host goes, in ticks per second. The file's size is reported beside.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "sim/GameState.h"

namespace zb {
namespace {

// A whole match of the computer against itself from `seed`, recorded.
replay::InputLog RecordDemonstration(std::uint64_t seed) {
  HeadlessHost host;
  host.SetTimeOfDaySeed(seed);
  players::ComputerPlayers computer(true, true, seed);
  players::PanelDismisser dismisser;
  host.AddInputSource(computer);
  host.AddInputSource(dismisser);
  auto machine = std::make_unique<Machine>(host);
  GameState state{};
  replay::InputLog log;
  replay::Recorder recorder(log, machine->surface);
  recorder.UseClock(host);
  machine->console.AddObserver(recorder);
  recorder.Finish(machine->console, RunGame(state));
  return log;
}

void BM_ReplayOfAWholeMatch(benchmark::State& state) {
  const replay::InputLog log = RecordDemonstration(static_cast<std::uint64_t>(state.range(0)));
  std::int64_t ticks = 0;
  for (auto _ : state) {
    HeadlessHost host;
    auto machine = std::make_unique<Machine>(host);
    GameState game{};
    replay::Player player(log, machine->surface);
    player.Attach(machine->console);
    machine->console.SetPace(0);
    player.Finish(machine->console, RunGame(game));
    if (player.End() != replay::PlaybackEnd::Finished) {
      state.SkipWithError("the replay did not play back as recorded");
      return;
    }
    ticks += player.Ticks();
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
  state.counters["match_ticks"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
  state.counters["rounds"] = static_cast<double>(log.checks.size() - 1);
  state.counters["file_bytes"] = static_cast<double>(replay::EncodeLog(log).size());
}
BENCHMARK(BM_ReplayOfAWholeMatch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zb
