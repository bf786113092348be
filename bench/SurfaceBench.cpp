// What the game pays for its commonest drawing calls, through the game-facing calls on a bound
// headless machine: a pixel read and write (each rider probes and draws every tick), the XOR put
// of a bag image, and clearing the screen at each round set-up.
#include <benchmark/benchmark.h>

#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"

namespace zb {
namespace {

void BM_GetPixelPutPixel(benchmark::State& state) {
  HeadlessHost host;
  Machine machine(host);
  int x = 0, y = 0;
  for (auto _ : state) {
    const int c = GetPixel(x, y);
    PutPixel(x + 1, y, c ^ 5);
    x = (x + 7) & 511;
    y = (y + 3) & 255;
  }
  benchmark::DoNotOptimize(machine.surface.Pixels());
}
BENCHMARK(BM_GetPixelPutPixel);

void BM_PutImageXor50x54(benchmark::State& state) {
  HeadlessHost host;
  Machine machine(host);
  SetFillStyle(kSolidFill, 11);
  SetColor(11);
  FillEllipse(125, 130, 17, 15);
  std::vector<std::uint8_t> image(ImageSize(100, 97, 149, 150));
  GetImage(100, 97, 149, 150, image.data());
  for (auto _ : state) PutImage(300, 150, image.data(), kXorPut);
  benchmark::DoNotOptimize(machine.surface.Pixels());
}
BENCHMARK(BM_PutImageXor50x54);

void BM_ClearViewPort(benchmark::State& state) {
  HeadlessHost host;
  Machine machine(host);
  for (auto _ : state) {
    ClearViewPort();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ClearViewPort);

}  // namespace
}  // namespace zb
