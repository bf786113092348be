// The cost of stroked text: the cash board redraws its numbers every twentieth tick and the round
// set-up draws its labels, so one label must stay far inside a 15 ms tick.
#include <benchmark/benchmark.h>

#include "platform/Platform.h"
#include "platform/StrokeFont.h"
#include "platform/Surface.h"

namespace {

// One text at (x, y) in the given size, drawn over and over on a surface of its own.
void OutTextBench(benchmark::State& state, int size, int x, int y, const char* text) {
  zb::StrokeFont font;
  if (!font.Load(zb::kTriplexFontImage, zb::kTriplexFontImageSize)) {
    state.SkipWithError("font image refused");
    return;
  }
  zb::Surface surface;
  surface.SetFont(&font);
  surface.SetTextStyle(zb::kTriplexFont, zb::kHorizDir, size);
  for (auto _ : state) {
    surface.OutTextXY(x, y, text);
    benchmark::DoNotOptimize(surface.Pixels());
  }
}

void BM_OutTextCashLabel(benchmark::State& state) { OutTextBench(state, 2, 120, 320, "Red`s Cash:   $"); }
BENCHMARK(BM_OutTextCashLabel);

void BM_OutTextTitle(benchmark::State& state) { OutTextBench(state, 4, 190, 110, "Zelbarrovantine"); }
BENCHMARK(BM_OutTextTitle);

void BM_LoadFont(benchmark::State& state) {
  for (auto _ : state) {
    zb::StrokeFont font;
    benchmark::DoNotOptimize(font.Load(zb::kTriplexFontImage, zb::kTriplexFontImageSize));
  }
}
BENCHMARK(BM_LoadFont);

}  // namespace
