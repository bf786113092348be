// Conversion of the changed part of the framebuffer into the canvas's RGBA pixels.
#include "hosts/web/WebFrame.h"

namespace zb {

std::uint32_t WebFrame::Rgba(Rgb6 colour) {
  // The bytes lie in memory as red, green, blue, alpha: on the little-endian machine that
  // WebAssembly is, red is the lowest byte of the word.
  return std::uint32_t{Scale6To8(colour.r)} | std::uint32_t{Scale6To8(colour.g)} << 8 |
         std::uint32_t{Scale6To8(colour.b)} << 16 | 0xFF000000u;
}

FrameRect WebFrame::Update(Surface& surface) {
  const bool coloursChanged = surface.TakeColoursChanged();
  const DirtyRect dirty = surface.TakeDirty();
  if (coloursChanged || whole_) {
    // A new palette shows on every pixel at once.
    for (int i = 0; i < Surface::kPaletteSize; ++i) colours_[i] = Rgba(surface.ShownColour(i));
    whole_ = false;
    Convert(surface, 0, 0, Surface::kWidth - 1, Surface::kHeight - 1);
    return FrameRect{0, 0, Surface::kWidth, Surface::kHeight};
  }
  if (dirty.Empty()) return FrameRect{};
  Convert(surface, dirty.x1, dirty.y1, dirty.x2, dirty.y2);
  return FrameRect{dirty.x1, dirty.y1, dirty.x2 - dirty.x1 + 1, dirty.y2 - dirty.y1 + 1};
}

void WebFrame::Convert(const Surface& surface, int x1, int y1, int x2, int y2) {
  const std::uint8_t* indices = surface.Pixels();
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* from = indices + y * Surface::kWidth;
    std::uint32_t* to = pixels_.data() + y * Surface::kWidth;
    for (int x = x1; x <= x2; ++x) to[x] = colours_[from[x] & 15];
  }
}

}  // namespace zb
