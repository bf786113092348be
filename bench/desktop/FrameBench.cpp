// What showing a frame costs the desktop host: converting the changed rectangle through the
// palette, scaling it and handing it to the window, in SDL's offscreen video driver (no display
// needed, the same conversion and scaling code as in a real window).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "hosts/sdl/SdlVideo.h"
#include "sim/Sim.h"

namespace zb {
namespace {

// A round on the headless host, shown in an offscreen SDL window.
struct ShownRound {
  ShownRound() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // the benchmark's own process only
    open = window.Open();
    StartGraphics();
    SetBkColor(0);
    SetUpRound(game);
    if (open) window.Present(machine.surface);
  }
  HeadlessHost host;
  Machine machine{host};
  GameState game{};
  SdlWindow window;
  bool open = false;
};

void ReportWindow(benchmark::State& state, const ShownRound& round) {
  state.counters["window_scale"] = round.window.View().width / 640.0;
}

// A tick in play changes two trail columns (and every 20th tick the cash numbers): the frame
// shown after it converts and sends only that rectangle.
void BM_ShowFrameOfATick(benchmark::State& state) {
  ShownRound round;
  if (!round.open) {
    state.SkipWithError("no offscreen SDL window");
    return;
  }
  int ticks = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (++ticks % 140 == 0) {
      SetUpRound(round.game);
      round.window.Present(round.machine.surface);
    }
    StepRider(round.game.Red);
    StepRider(round.game.Green);
    DrawTrailColumn(round.game.Red, RiderId::Red);
    DrawTrailColumn(round.game.Green, RiderId::Green);
    state.ResumeTiming();
    round.window.Present(round.machine.surface);
  }
  ReportWindow(state, round);
}
BENCHMARK(BM_ShowFrameOfATick);

// A round's first frame: the whole screen was cleared and redrawn, so all of it is sent.
void BM_ShowWholeFrame(benchmark::State& state) {
  ShownRound round;
  if (!round.open) {
    state.SkipWithError("no offscreen SDL window");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    SetUpRound(round.game);
    state.ResumeTiming();
    round.window.Present(round.machine.surface);
  }
  ReportWindow(state, round);
}
BENCHMARK(BM_ShowWholeFrame);

}  // namespace
}  // namespace zb
