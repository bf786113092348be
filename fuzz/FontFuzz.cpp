// Bad input for the stroked font: font images damaged at random places (bytes changed, cut
// short, lines doubled or dropped) or made of random bytes, registered through RegisterFont,
// and random text drawn with OutTextXY at random points and sizes, with whatever font was taken.
// A damaged image must be refused or drawn safely; nothing may read or write out of bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "platform/StrokeFont.h"

namespace {

std::vector<unsigned char> DamagedImage(FuzzedDataProvider& in) {
  std::vector<unsigned char> image(zb::kTriplexFontImage, zb::kTriplexFontImage + zb::kTriplexFontImageSize);
  const int damages = in.ConsumeIntegralInRange(0, 8);
  for (int d = 0; d < damages && !image.empty(); ++d) {
    const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, image.size() - 1);
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:  // one byte changed
        image[at] = in.ConsumeIntegral<unsigned char>();
        break;
      case 1:  // cut short
        image.resize(at);
        break;
      case 2: {  // a run of bytes removed
        const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(1, 64);
        image.erase(image.begin() + static_cast<std::ptrdiff_t>(at),
                    image.begin() + static_cast<std::ptrdiff_t>(std::min(image.size(), at + n)));
        break;
      }
      case 3: {  // a run of bytes inserted, copied from elsewhere in the image
        const std::size_t from = in.ConsumeIntegralInRange<std::size_t>(0, image.size() - 1);
        const std::size_t n = std::min<std::size_t>(in.ConsumeIntegralInRange<std::size_t>(1, 200), image.size() - from);
        std::vector<unsigned char> copy(image.begin() + static_cast<std::ptrdiff_t>(from),
                                        image.begin() + static_cast<std::ptrdiff_t>(from + n));
        image.insert(image.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
        break;
      }
      default:  // a digit or coordinate nudged
        image[at] = static_cast<unsigned char>(image[at] + in.ConsumeIntegralInRange(-3, 3));
        break;
    }
  }
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A fresh machine for every input, so that every finding replays on its own.
  zb::HeadlessHost host;
  auto owned = std::make_unique<zb::Machine>(host);
  zb::Machine& machine = *owned;
  FuzzedDataProvider in(data, size);

  std::vector<unsigned char> image;
  if (in.ConsumeBool()) {
    image = DamagedImage(in);
  } else {
    image = in.ConsumeBytes<unsigned char>(in.ConsumeIntegralInRange<std::size_t>(0, 12000));
  }
  const bool taken = zb::RegisterFont(image.data(), image.size()) >= 0;
  if (taken != machine.font.Loaded()) std::abort();  // refused means no font, taken means one
  zb::RegisterDriver(zb::kVgaDriverImage, zb::kVgaDriverImageSize);
  int driver = zb::kVga, mode = zb::kVgaHi;
  zb::InitGraph(driver, mode, "");
  if (zb::GraphResult() != 0) std::abort();

  for (int n = 0; n < 8 && in.remaining_bytes() > 0; ++n) {
    zb::SetColor(in.ConsumeIntegral<int>());
    zb::SetTextStyle(zb::kTriplexFont, zb::kHorizDir, in.ConsumeIntegralInRange(-2, 14));
    const int x = in.ConsumeBool() ? in.ConsumeIntegralInRange(-700, 1300) : in.ConsumeIntegral<int>();
    const int y = in.ConsumeBool() ? in.ConsumeIntegralInRange(-500, 1000) : in.ConsumeIntegral<int>();
    const std::string text = in.ConsumeRandomLengthString(200);
    zb::OutTextXY(x, y, text);
    if (taken) (void)machine.font.TextWidth(text, in.ConsumeIntegral<int>());
  }
  // Whatever was drawn is a colour index.
  const std::uint8_t* px = machine.surface.Pixels();
  for (int i = 0; i < zb::Surface::kWidth * zb::Surface::kHeight; ++i) {
    if (px[i] > 15) std::abort();
  }
  return 0;
}
