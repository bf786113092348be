// What a tick costs, counting its allocations: the rider work (keyboard step with no key, both
// moves and look-ahead reads, both trail columns) and the whole headless tick, whose pause is free.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace {
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zb {
namespace {

// Ticks of one round in these benchmarks: both riders run Up over fresh floor and stop short of
// the far wall, which they would reach in tick 149.
constexpr int kTicksPerRound = 140;

struct Bed {
  Bed() {
    StartGraphics();
    SetBkColor(0);
  }
  HeadlessHost host;
  Machine machine{host};
  GameState game{};
};

// The time of one tick and the allocations it made.
void Report(benchmark::State& state, long ticks, long allocated) {
  state.counters["tick"] = benchmark::Counter(static_cast<double>(ticks),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_tick"] = static_cast<double>(allocated) / static_cast<double>(ticks);
}

// Plays rounds of kTicksPerRound ticks, each tick being `tick(game)`, timing only the ticks, and
// reports the time and allocations per tick; gives the allocation count.
template <typename Tick>
long TimeRounds(benchmark::State& state, Bed& bed, Tick tick) {
  long ticks = 0, allocated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SetUpRound(bed.game);
    state.ResumeTiming();
    const long before = allocations;
    for (int i = 0; i < kTicksPerRound; ++i) tick(bed.game);
    allocated += allocations - before;
    ticks += kTicksPerRound;
  }
  benchmark::DoNotOptimize(bed.game.Red.Crashed);
  Report(state, ticks, allocated);
  return allocated;
}

void BM_RiderWorkOfOneTick(benchmark::State& state) {
  Bed bed;
  const long allocated = TimeRounds(state, bed, [](GameState& game) {
    PauseMs(0);  // no pause; as in the tick, it ends the keyboard's idle count
    SteerFromKeys(game);
    StepRider(game.Red);
    StepRider(game.Green);
    DrawTrailColumn(game.Red, RiderId::Red);
    DrawTrailColumn(game.Green, RiderId::Green);
  });
  if (allocated != 0) state.SkipWithError("a tick allocated memory");
}
BENCHMARK(BM_RiderWorkOfOneTick);

// The whole tick, cash board and money bag included. The headless host logs every speaker call
// (each tick silences the speaker once), so its log's growth shows here as a handful of
// allocations over a million ticks; the game's own steps make none.
void BM_WholeTickOnTheHeadlessHost(benchmark::State& state) {
  Bed bed;
  TimeRounds(state, bed, [](GameState& game) { PlayTick(game); });
  state.counters["tone_log"] = static_cast<double>(bed.host.Tones().size());
}
BENCHMARK(BM_WholeTickOnTheHeadlessHost);

}  // namespace
}  // namespace zb
