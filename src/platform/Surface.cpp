// Raster primitives of the graphics surface. Every primitive clips to the surface; arithmetic is
// done in 64 bits so that no argument, however far outside, can overflow or reach past the pixels.
#include "platform/Surface.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>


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

__extension__ typedef __int128 Int128;  // products of two far-off coordinates need 128 bits

int ClampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// Radii are limited to 2^20 so that the exact integer tests of the shapes stay within 128 bits.
std::int64_t ClampRadius(int radius) {
  const std::int64_t r = radius < 0 ? -std::int64_t{radius} : std::int64_t{radius};
  return std::min<std::int64_t>(r, std::int64_t{1} << 20);
}

}  // namespace

Surface::Surface() : StrokeSink(kWidth, kHeight) { Reset(); }

void Surface::Reset() {
  pixels_.fill(0);
  std::copy(kDefaultPalette.begin(), kDefaultPalette.end(), palette_.begin());
  for (int n = 0; n < kDacSize; ++n) dac_[n] = DefaultDac(n);
  colour_ = 15;
  fillColour_ = 15;
  textSize_ = 1;
  dirty_ = DirtyRect{};
  Touch(0, 0, kWidth - 1, kHeight - 1);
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
  std::memset(&pixels_[Index(x1, y)], colour, static_cast<std::size_t>(x2) - static_cast<std::size_t>(x1) + 1);
  Touch(x1, y, x2, y);
}

void Surface::Line(int x1, int y1, int x2, int y2) {
  if (y1 == y2) {
    HorizontalSpan(std::min(x1, x2), std::max(x1, x2), y1, colour_);
    return;
  }
  // Step along the major axis, one pixel per column (or row); the minor coordinate at step k is
  // the ideal line's, rounded half away from the start. The line is always walked from its end
  // with the smaller major coordinate, so A to B and B to A give the same pixels. Only the steps
  // that can land on the surface are visited, so a line between far-off points costs no more
  // than one across the screen.
  const std::int64_t dx = std::int64_t{x2} - x1, dy = std::int64_t{y2} - y1;
  const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  std::int64_t majorStart = xMajor ? x1 : y1, majorEnd = xMajor ? x2 : y2;
  std::int64_t minorStart = xMajor ? y1 : x1, minorEnd = xMajor ? y2 : x2;
  if (majorStart > majorEnd) {
    std::swap(majorStart, majorEnd);
    std::swap(minorStart, minorEnd);
  }
  const std::int64_t majorSize = xMajor ? kWidth : kHeight, minorSize = xMajor ? kHeight : kWidth;
  const std::int64_t span = majorEnd - majorStart;  // > 0 here: equal ends were drawn as a span
  const std::int64_t rise = minorEnd > minorStart ? minorEnd - minorStart : minorStart - minorEnd;
  const std::int64_t step = minorEnd > minorStart ? 1 : -1;
  const std::int64_t first = std::max<std::int64_t>(0, -majorStart);
  const std::int64_t last = std::min<std::int64_t>(span, majorSize - 1 - majorStart);
  if (first > last) return;
  // minor offset at step k = floor((2 k rise + span) / (2 span)); the products need 128 bits.
  const std::int64_t denominator = 2 * span;
  const Int128 numerator = Int128{2} * first * rise + span;
  std::int64_t offset = static_cast<std::int64_t>(numerator / denominator);
  std::int64_t remainder = static_cast<std::int64_t>(numerator % denominator);
  for (std::int64_t k = first; k <= last; ++k) {
    const std::int64_t major = majorStart + k, minor = minorStart + step * offset;
    if (minor >= 0 && minor < minorSize) {
      const int px = static_cast<int>(xMajor ? major : minor), py = static_cast<int>(xMajor ? minor : major);
      pixels_[Index(px, py)] = colour_;
      Touch(px, py, px, py);
    }
    remainder += 2 * rise;
    if (remainder >= denominator) {  // rise <= span, so at most one step of the minor axis
      remainder -= denominator;
      ++offset;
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
  const std::int64_t a = 2 * ClampRadius(rx) + 1, b = 2 * ClampRadius(ry) + 1;
  const std::int64_t radiusY = (b - 1) / 2;
  // The ellipse is every pixel whose centre lies within the ellipse of radii rx + 1/2 and
  // ry + 1/2, so it reaches exactly rx and ry from its centre and its flat top and bottom rows
  // are spans, not single pixels. Half-width of row dy: the largest x with
  // (2x)^2 b^2 + (2dy)^2 a^2 <= a^2 b^2.
  auto halfWidth = [a, b, radiusY](std::int64_t dy) -> std::int64_t {
    if (dy < -radiusY || dy > radiusY) return -1;
    const Int128 room = Int128{a} * a * (Int128{b} * b - Int128{2 * dy} * (2 * dy));
    auto inside = [&](std::int64_t x) { return Int128{4} * x * x * b * b <= room; };
    const double bb = static_cast<double>(b);
    std::int64_t x = static_cast<std::int64_t>(
        static_cast<double>(a) * std::sqrt(std::max(0.0, bb * bb - 4.0 * static_cast<double>(dy) * static_cast<double>(dy))) / (2.0 * bb));
    while (x > 0 && !inside(x)) --x;
    while (inside(x + 1)) ++x;
    return x;
  };
  const std::int64_t cx64 = cx, cy64 = cy;
  const std::int64_t top = std::max(-radiusY, -cy64), bottom = std::min(radiusY, kHeight - 1 - cy64);
  for (std::int64_t dy = top; dy <= bottom; ++dy) {
    const int y = static_cast<int>(cy64 + dy);
    const std::int64_t w = halfWidth(dy);
    HorizontalSpan(ClampToInt(cx64 - w), ClampToInt(cx64 + w), y, fillColour_);
    // Outline: the pixels of the row that the next row outwards does not cover, at least the
    // two end pixels; the outline is thus closed, without gaps, and one pixel thick.
    const std::int64_t outer = halfWidth(dy < 0 ? dy - 1 : dy + 1);
    const std::int64_t inner = std::min(outer + 1, w);
    HorizontalSpan(ClampToInt(cx64 - w), ClampToInt(cx64 - inner), y, colour_);
    HorizontalSpan(ClampToInt(cx64 + inner), ClampToInt(cx64 + w), y, colour_);
  }
}

void Surface::PieSlice(int cx, int cy, int startAngle, int endAngle, int radius) {
  auto wrap = [](int angle, bool isEnd) {
    if (isEnd && angle == 360) return 360;
    const int m = angle % 360;
    return m < 0 ? m + 360 : m;
  };
  int a1 = wrap(startAngle, false), a2 = wrap(endAngle, true);
  if (a1 >= a2) std::swap(a1, a2);
  const std::int64_t r = ClampRadius(radius);
  const std::int64_t reach = (2 * r + 1) * (2 * r + 1);
  constexpr double kDegrees = 3.14159265358979323846 / 180.0;
  constexpr double kSlack = 1e-9;
  // The slice is the centre plus every pixel whose centre lies within radius r + 1/2 and whose
  // direction lies between the two angles (upwards on the screen is 90 degrees).
  auto inSlice = [&](std::int64_t dx, std::int64_t dy) {
    if (dx == 0 && dy == 0) return true;
    if (dx < -r || dx > r || dy < -r || dy > r || 4 * (dx * dx + dy * dy) > reach) return false;
    double angle = std::atan2(static_cast<double>(-dy), static_cast<double>(dx)) / kDegrees;
    if (angle < 0) angle += 360.0;
    if (angle >= a1 - kSlack && angle <= a2 + kSlack) return true;
    return a2 == 360 && angle < kSlack;  // the positive x axis is also 360 degrees
  };
  const std::int64_t cx64 = cx, cy64 = cy;
  const std::int64_t left = std::max<std::int64_t>(cx64 - r, 0), right = std::min<std::int64_t>(cx64 + r, kWidth - 1);
  const std::int64_t top = std::max<std::int64_t>(cy64 - r, 0), bottom = std::min<std::int64_t>(cy64 + r, kHeight - 1);
  if (left > right || top > bottom) return;
  // Membership of three rows at a time, one pixel of margin on each side, for the outline test.
  const int columns = static_cast<int>(right - left) + 3;
  std::array<std::array<bool, kWidth + 2>, 3> rows{};
  auto fillRow = [&](std::array<bool, kWidth + 2>& row, std::int64_t y) {
    for (int i = 0; i < columns; ++i) row[static_cast<std::size_t>(i)] = inSlice(left - 1 + i - cx64, y - cy64);
  };
  fillRow(rows[0], top - 1);
  fillRow(rows[1], top);
  for (std::int64_t y = top; y <= bottom; ++y) {
    const auto& above = rows[static_cast<std::size_t>((y - top) % 3)];
    const auto& here = rows[static_cast<std::size_t>((y - top + 1) % 3)];
    auto& below = rows[static_cast<std::size_t>((y - top + 2) % 3)];
    fillRow(below, y + 1);
    // Filled in the fill colour; the slice's own edge pixels (arc and both radii), those with a
    // neighbour outside the slice, in the current colour.
    for (int i = 1; i < columns - 1; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (!here[at]) continue;
      const bool edge = !above[at] || !below[at] || !here[at - 1] || !here[at + 1];
      pixels_[Index(static_cast<int>(left) + i - 1, static_cast<int>(y))] = edge ? colour_ : fillColour_;
    }
  }
  Touch(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}

void Surface::OutTextXY(int x, int y, std::string_view text) {
  if (font_ != nullptr && font_->Loaded()) font_->Draw(*this, x, y, text, textSize_);
}

void Surface::ClearViewPort() {
  pixels_.fill(0);
  Touch(0, 0, kWidth - 1, kHeight - 1);
}

namespace {
// Width and height of a rectangle, corners included; false when the corners are the wrong way
// round or the rectangle is too large for a saved image.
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
  // Only the part of the image that lies on the surface is visited.
  const std::int64_t x64 = x, y64 = y;
  const std::int64_t left = std::max<std::int64_t>(x64, 0), top = std::max<std::int64_t>(y64, 0);
  const std::int64_t right = std::min<std::int64_t>(x64 + w - 1, kWidth - 1);
  const std::int64_t bottom = std::min<std::int64_t>(y64 + h - 1, kHeight - 1);
  if (left > right || top > bottom) return;
  const int columns = static_cast<int>(right - left) + 1;
  for (std::int64_t py = top; py <= bottom; ++py) {
    const std::uint8_t* from = in + (py - y64) * w + (left - x64);
    std::uint8_t* to = &pixels_[Index(static_cast<int>(left), static_cast<int>(py))];
    // Index 0 XORs to no change, so every pixel may be mixed without a test.
    for (int i = 0; i < columns; ++i) to[i] = static_cast<std::uint8_t>((to[i] ^ from[i]) & 15);
  }
  Touch(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
}

}  // namespace zb
