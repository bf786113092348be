// The canvas's copy of the framebuffer: 640 by 480 RGBA pixels in the program's memory, which the
// page draws into its canvas rectangle by rectangle.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Surface.h"

namespace zb {

// A rectangle of the frame to draw, in pixels (empty when width or height is 0).
struct FrameRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

class WebFrame {
 public:
  // Brings the RGBA copy up to date with `surface` and gives the rectangle that changed: the
  // surface's changed rectangle, or the whole frame after a colour change or when asked to.
  FrameRect Update(Surface& surface);
  // The next Update converts and gives the whole frame (a new canvas, a new run).
  void Invalidate() { whole_ = true; }
  // Row-major RGBA bytes, 4 per pixel, as a canvas's ImageData holds them.
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }

  // The RGBA word (red in the lowest byte, opaque) that a 6-bit DAC colour shows as.
  static std::uint32_t Rgba(Rgb6 colour);

 private:
  void Convert(const Surface& surface, int x1, int y1, int x2, int y2);

  std::array<std::uint32_t, Surface::kWidth * Surface::kHeight> pixels_{};
  std::array<std::uint32_t, Surface::kPaletteSize> colours_{};
  bool whole_ = true;
};

static_assert(sizeof(std::uint32_t) == 4, "one RGBA pixel is four bytes");

}  // namespace zb
