// The cost of stroked text: the cash board redraws its numbers every twentieth tick and the round
// set-up draws its labels, so one label must stay far inside a 15 ms tick.
#include <benchmark/benchmark.h>

#include "platform/Platform.h"
#include "platform/StrokeFont.h"
#include "platform/Surface.h"

namespace {

void BM_OutTextCashLabel(benchmark::State& state) {
  zb::StrokeFont font;
  if (!font.Load(zb::kTriplexFontImage, zb::kTriplexFontImageSize)) {
    state.SkipWithError("font image refused");
    return;
  }
  zb::Surface surface;
  surface.SetFont(&font);
  surface.SetTextStyle(zb::kTriplexFont, zb::kHorizDir, 2);
  for (auto _ : state) {
    surface.OutTextXY(120, 320, "Red`s Cash:   $");
    benchmark::DoNotOptimize(surface.Pixels());
  }
}
BENCHMARK(BM_OutTextCashLabel);

void BM_OutTextTitle(benchmark::State& state) {
  zb::StrokeFont font;
  if (!font.Load(zb::kTriplexFontImage, zb::kTriplexFontImageSize)) {
    state.SkipWithError("font image refused");
    return;
  }
  zb::Surface surface;
  surface.SetFont(&font);
  surface.SetTextStyle(zb::kTriplexFont, zb::kHorizDir, 4);
  for (auto _ : state) {
    surface.OutTextXY(190, 110, "Zelbarrovantine");
    benchmark::DoNotOptimize(surface.Pixels());
  }
}
BENCHMARK(BM_OutTextTitle);

void BM_LoadFont(benchmark::State& state) {
  for (auto _ : state) {
    zb::StrokeFont font;
    benchmark::DoNotOptimize(font.Load(zb::kTriplexFontImage, zb::kTriplexFontImageSize));
  }
}
BENCHMARK(BM_LoadFont);

}  // namespace
