// What the computer rider's thinking costs per tick: whole rounds of computer against computer
// from fixed seeds on the headless host, timing only the work of Red's player at each pause
// (looking at the screen, following both heads, weighing its headings, pressing a key).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "draw/Draw.h"
#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "players/ComputerPlayers.h"

namespace zb {
namespace {

// Times the pauses of the source it wraps.
class Stopwatch final : public InputSource {
 public:
  explicit Stopwatch(InputSource& inner) : inner_(inner) {}
  void AtPause(const Surface& screen, Console& keys, std::int64_t now) override {
    const auto t0 = std::chrono::steady_clock::now();
    inner_.AtPause(screen, keys, now);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    seconds += s;
    worst = std::max(worst, s);
    ++pauses;
  }
  void AtWait(const Surface& screen, Console& keys, std::int64_t now) override { inner_.AtWait(screen, keys, now); }
  double seconds = 0, worst = 0;
  long pauses = 0;

 private:
  InputSource& inner_;
};

void BM_ComputerRiderDecision(benchmark::State& state) {
  HeadlessHost host;
  players::ComputerPlayers red(true, false);
  players::ComputerPlayers green(false, true);
  Stopwatch timed(red);
  host.AddInputSource(timed);
  host.AddInputSource(green);
  Machine machine(host);
  GameState game{};
  StartGraphics();
  ShowTitleScreen(game.BagRestImage, game.BagHopImage);
  SetBkColor(0);
  std::uint64_t seed = 1;
  long ticks = 0;
  for (auto _ : state) {
    host.SeedRandom(seed++);
    game.TickCount = 0;
    SetUpRound(game);
    const double before = timed.seconds;
    // A round to its end, or to a bound that keeps one iteration short.
    for (int tick = 0; tick < 5000; ++tick) {
      game.Red.Cash = game.Green.Cash = 0;
      PlayTick(game);
      ++ticks;
      if (RoundIsOver(game)) break;
    }
    state.SetIterationTime(timed.seconds - before);
  }
  // Per tick, as the rate counters of the other tick benchmarks give it.
  state.counters["tick"] = benchmark::Counter(static_cast<double>(ticks),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["worst_us"] = timed.worst * 1e6;
}
BENCHMARK(BM_ComputerRiderDecision)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zb
