// Raster primitives of the graphics surface. Every primitive clips to the surface; arithmetic is
// done in 64 bits so that no argument, however far outside, can overflow or reach past the pixels.
#include "platform/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "platform/StrokeFont.h"

namespace zb {
namespace {

// Palette entries 0 to 15 after the mode is set: the DAC register each one shows.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};

Rgb6 DefaultDac(int n) {
  auto level = [n](int high, int low) {
    return static_cast<std::uint8_t>(((n >> high) & 1) * 42 + ((n >> low) & 1) * 21);
  };
  return Rgb6{level(2, 5), level(1, 4), level(0, 3)};
}

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

Surface::Surface() { Reset(); }

void Surface::Reset() {
  pixels_.fill(0);
  std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), palette_.begin());
  for (int n = 0; n < kDacSize; ++n) dac_[n] = DefaultDac(n);
  colour_ = 15;
  fillColour_ = 15;
  textSize_ = 1;
  dirty_ = DirtyRect{0, 0, kWidth - 1, kHeight - 1};
  coloursChanged_ = true;
}

void Surface::SetBkColor(int colour) {
  if (colour < 0 || colour > 15) return;
  palette_[0] = colour == 0 ? 0 : palette_[colour];
  coloursChanged_ = true;
}

void Surface::SetRGBPalette(int reg, int r, int g, int b) {
  if (reg < 0 || reg >= kDacSize) return;
  dac_[reg] = Rgb6{static_cast<std::uint8_t>(r & 63), static_cast<std::uint8_t>(g & 63),
                   static_cast<std::uint8_t>(b & 63)};
  coloursChanged_ = true;
}

void Surface::SetFillStyle(int /*pattern*/, int colour) {
  fillColour_ = static_cast<std::uint8_t>(colour & 15);
}

void Surface::SetTextStyle(int /*font*/, int /*direction*/, int size) {
  textSize_ = std::clamp(size, 1, 10);
}

void Surface::HorizontalSpan(int x1, int x2, int y, std::uint8_t colour) {
  if (y < 0 || y >= kHeight) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, kWidth - 1);
  if (x1 > x2) return;
  std::memset(&pixels_[Index(x1, y)], colour, static_cast<std::size_t>(x2 - x1 + 1));
  Touch(x1, y, x2, y);
}

void Surface::Line(int x1, int y1, int x2, int y2) {
  // A line wholly off the surface draws nothing; skip it before stepping along it.
  if (std::max(x1, x2) < 0 || std::min(x1, x2) >= kWidth || std::max(y1, y2) < 0 ||
      std::min(y1, y2) >= kHeight) {
    return;
  }
  if (x1 == x2) {
    const int top = std::max(std::min(y1, y2), 0);
    const int bottom = std::min(std::max(y1, y2), kHeight - 1);
    for (int y = top; y <= bottom; ++y) pixels_[Index(x1, y)] = colour_;
    Touch(x1, top, x1, bottom);
    return;
  }
  if (y1 == y2) {
    HorizontalSpan(std::min(x1, x2), std::max(x1, x2), y1, colour_);
    return;
  }
  // Bresenham over 64-bit values, from the first end point to the second.
  std::int64_t x = x1, y = y1;
  const std::int64_t dx = std::llabs(std::int64_t{x2} - x1), dy = -std::llabs(std::int64_t{y2} - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  std::int64_t err = dx + dy;
  for (;;) {
    PutPixel(static_cast<int>(x), static_cast<int>(y), colour_);
    if (x == x2 && y == y2) break;
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Surface::Bar(int x1, int y1, int x2, int y2) {
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), kHeight - 1);
  for (int y = top; y <= bottom; ++y) HorizontalSpan(std::min(x1, x2), std::max(x1, x2), y, fillColour_);
}

void Surface::Rectangle(int x1, int y1, int x2, int y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

void Surface::FillEllipse(int cx, int cy, int rx, int ry) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx > kWidth + kHeight || ry > kWidth + kHeight) {
    rx = std::min(rx, kWidth + kHeight);
    ry = std::min(ry, kWidth + kHeight);
  }
  // Half-width of every row, rounded: the ellipse's extent at that row.
  auto halfWidth = [rx, ry](int dy) {
    if (ry == 0) return rx;
    const double t = 1.0 - (static_cast<double>(dy) * dy) / (static_cast<double>(ry) * ry);
    return static_cast<int>(std::floor(rx * std::sqrt(std::max(t, 0.0)) + 0.5));
  };
  const std::int64_t cx64 = cx, cy64 = cy;
  for (int dy = -ry; dy <= ry; ++dy) {
    const std::int64_t y = cy64 + dy;
    if (y < 0 || y >= kHeight) continue;
    const int w = halfWidth(dy);
    HorizontalSpan(ClampToInt(cx64 - w), ClampToInt(cx64 + w), static_cast<int>(y), fillColour_);
  }
  // Outline: each row's two end pixels, joined to the next row's so the edge has no gaps.
  for (int dy = -ry; dy <= ry; ++dy) {
    const std::int64_t y = cy64 + dy;
    if (y < 0 || y >= kHeight) continue;
    const int w = halfWidth(dy);
    // Towards the centre row the neighbour is wider; join the ends up to it.
    const int towardsCentre = dy < 0 ? dy + 1 : dy - 1;
    int inner = w;
    if (dy != 0) inner = std::min(w, std::max(halfWidth(towardsCentre) - 1, 0));
    if (dy == -ry || dy == ry) inner = 0;
    for (int side = -1; side <= 1; side += 2) {
      const std::int64_t from = cx64 + side * inner, to = cx64 + side * w;
      HorizontalSpan(ClampToInt(std::min(from, to)), ClampToInt(std::max(from, to)), static_cast<int>(y), colour_);
    }
  }
}

void Surface::PieSlice(int cx, int cy, int startAngle, int endAngle, int radius) {
  auto wrap = [](int a, bool isEnd) {
    if (isEnd && a == 360) return 360;
    const int m = a % 360;
    return m < 0 ? m + 360 : m;
  };
  int a1 = wrap(startAngle, false), a2 = wrap(endAngle, true);
  if (a1 >= a2) std::swap(a1, a2);
  radius = std::min(std::abs(radius), kWidth + kHeight);
  constexpr double kDegrees = 3.14159265358979323846 / 180.0;
  const std::int64_t cx64 = cx, cy64 = cy;
  // Fill: every pixel whose centre lies within the circle and between the two angles.
  const double limit = (radius + 0.5) * (radius + 0.5);
  for (int dy = -radius; dy <= radius; ++dy) {
    const std::int64_t y = cy64 + dy;
    if (y < 0 || y >= kHeight) continue;
    for (int dx = -radius; dx <= radius; ++dx) {
      const std::int64_t x = cx64 + dx;
      if (x < 0 || x >= kWidth) continue;
      if (static_cast<double>(dx) * dx + static_cast<double>(dy) * dy > limit) continue;
      double angle = (dx == 0 && dy == 0) ? a1 : std::atan2(-dy, dx) / kDegrees;
      if (angle < 0) angle += 360.0;
      if (angle >= a1 - 1e-9 && angle <= a2 + 1e-9) {
        pixels_[Index(static_cast<int>(x), static_cast<int>(y))] = fillColour_;
        Touch(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x), static_cast<int>(y));
      }
    }
  }
  // Outline: the arc, then both radii, in the current colour.
  auto pointAt = [&](double degrees, std::int64_t& x, std::int64_t& y) {
    x = cx64 + static_cast<std::int64_t>(std::lround(radius * std::cos(degrees * kDegrees)));
    y = cy64 - static_cast<std::int64_t>(std::lround(radius * std::sin(degrees * kDegrees)));
  };
  const int steps = std::max(1, (a2 - a1) * std::max(radius, 1) / 20 + 1);
  std::int64_t px, py;
  pointAt(a1, px, py);
  for (int i = 1; i <= steps; ++i) {
    std::int64_t qx, qy;
    pointAt(a1 + (a2 - a1) * static_cast<double>(i) / steps, qx, qy);
    Line(ClampToInt(px), ClampToInt(py), ClampToInt(qx), ClampToInt(qy));
    px = qx;
    py = qy;
  }
  std::int64_t ex, ey;
  pointAt(a1, ex, ey);
  Line(cx, cy, ClampToInt(ex), ClampToInt(ey));
  pointAt(a2, ex, ey);
  Line(cx, cy, ClampToInt(ex), ClampToInt(ey));
}

void Surface::OutTextXY(int x, int y, std::string_view text) {
  if (font_ != nullptr && font_->Loaded()) font_->Draw(*this, x, y, text, textSize_, colour_);
}

void Surface::ClearViewPort() {
  pixels_.fill(0);
  Touch(0, 0, kWidth - 1, kHeight - 1);
}

namespace {
// Width and height of a rectangle, corners included; 0 when the corners are the wrong way round
// or the rectangle is too large for a saved image.
bool ImageExtent(int x1, int y1, int x2, int y2, int& w, int& h) {
  const std::int64_t w64 = std::int64_t{x2} - x1 + 1, h64 = std::int64_t{y2} - y1 + 1;
  if (w64 <= 0 || h64 <= 0 || w64 > 0xFFFF || h64 > 0xFFFF) return false;
  w = static_cast<int>(w64);
  h = static_cast<int>(h64);
  return true;
}
}  // namespace

std::size_t Surface::ImageSize(int x1, int y1, int x2, int y2) {
  int w = 0, h = 0;
  if (!ImageExtent(x1, y1, x2, y2, w, h)) return kImageHeader;
  return kImageHeader + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

void Surface::GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer) const {
  int w = 0, h = 0;
  if (!ImageExtent(x1, y1, x2, y2, w, h)) w = h = 0;
  buffer[0] = static_cast<std::uint8_t>(w & 0xFF);
  buffer[1] = static_cast<std::uint8_t>(w >> 8);
  buffer[2] = static_cast<std::uint8_t>(h & 0xFF);
  buffer[3] = static_cast<std::uint8_t>(h >> 8);
  std::uint8_t* out = buffer + kImageHeader;
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) *out++ = static_cast<std::uint8_t>(GetPixel(x1 + i, y1 + j));
  }
}

void Surface::PutImageXor(int x, int y, const std::uint8_t* buffer) {
  const int w = buffer[0] | (buffer[1] << 8), h = buffer[2] | (buffer[3] << 8);
  const std::uint8_t* in = buffer + kImageHeader;
  const std::int64_t x64 = x, y64 = y;
  for (int j = 0; j < h; ++j) {
    const std::int64_t py = y64 + j;
    for (int i = 0; i < w; ++i, ++in) {
      const std::int64_t px = x64 + i;
      if (*in == 0 || px < 0 || px >= kWidth || py < 0 || py >= kHeight) continue;
      std::uint8_t& pixel = pixels_[Index(static_cast<int>(px), static_cast<int>(py))];
      pixel = static_cast<std::uint8_t>((pixel ^ *in) & 15);
    }
  }
  if (w > 0 && h > 0) {
    const std::int64_t left = std::max<std::int64_t>(x64, 0), top = std::max<std::int64_t>(y64, 0);
    const std::int64_t right = std::min<std::int64_t>(x64 + w - 1, kWidth - 1);
    const std::int64_t bottom = std::min<std::int64_t>(y64 + h - 1, kHeight - 1);
    if (left <= right && top <= bottom) {
      Touch(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    }
  }
}

}  // namespace zb
