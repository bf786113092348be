// The icon of a saved image: trim, fit and area resampling, in integers so that the icon files
// made from it are the same on every machine.
#include "hosts/common/ImageIcon.h"

#include <algorithm>
#include <cstddef>

#include "platform/Surface.h"

namespace zb {

std::vector<std::uint8_t> IconFromImage(const Surface& surface, const std::vector<std::uint8_t>& image, int size) {
  constexpr int kMaxSize = 1024;
  if (size < 1 || size > kMaxSize || image.size() < static_cast<std::size_t>(Surface::kImageHeader)) return {};
  const int w = image[0] | (image[1] << 8), h = image[2] | (image[3] << 8);
  if (image.size() < Surface::kImageHeader + static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return {};
  const std::uint8_t* pixels = image.data() + Surface::kImageHeader;
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 15; };

  // The drawn part: the bounding box of every pixel that is not background.
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (at(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  const int drawnW = right - left + 1, drawnH = bottom - top + 1;

  // Both grids in one unit: an image pixel is `inner` units wide, an icon pixel `side` units, so
  // that the longer side of the drawn part spans exactly the icon's inner square.
  const int margin = size / 16;
  const std::int64_t inner = size - 2 * margin;
  const std::int64_t side = std::max(drawnW, drawnH);
  const std::int64_t offsetX = (size * side - drawnW * inner) / 2;  // where the drawn part starts
  const std::int64_t offsetY = (size * side - drawnH * inner) / 2;

  std::uint8_t colours[16][3];
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = surface.ShownColour(i);
    colours[i][0] = Scale6To8(c.r);
    colours[i][1] = Scale6To8(c.g);
    colours[i][2] = Scale6To8(c.b);
  }

  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  const std::int64_t cell = side * side;  // the area of one icon pixel
  for (int oy = 0; oy < size; ++oy) {
    const std::int64_t y0 = oy * side - offsetY, y1 = y0 + side;  // the icon pixel's extent
    for (int ox = 0; ox < size; ++ox) {
      const std::int64_t x0 = ox * side - offsetX, x1 = x0 + side;
      if (y1 <= 0 || x1 <= 0) continue;  // wholly in the margin before the drawn part
      // The image pixels that this icon pixel overlaps.
      const std::int64_t firstY = std::max<std::int64_t>(0, y0 / inner);
      const std::int64_t lastY = std::min<std::int64_t>(drawnH - 1, (y1 - 1) / inner);
      const std::int64_t firstX = std::max<std::int64_t>(0, x0 / inner);
      const std::int64_t lastX = std::min<std::int64_t>(drawnW - 1, (x1 - 1) / inner);
      std::int64_t covered = 0, red = 0, green = 0, blue = 0;
      for (std::int64_t sy = firstY; sy <= lastY; ++sy) {
        const std::int64_t spanY = std::min(y1, (sy + 1) * inner) - std::max(y0, sy * inner);
        if (spanY <= 0) continue;
        for (std::int64_t sx = firstX; sx <= lastX; ++sx) {
          const std::int64_t spanX = std::min(x1, (sx + 1) * inner) - std::max(x0, sx * inner);
          const int index = at(left + static_cast<int>(sx), top + static_cast<int>(sy));
          if (spanX <= 0 || index == 0) continue;
          const std::int64_t area = spanX * spanY;
          covered += area;
          red += area * colours[index][0];
          green += area * colours[index][1];
          blue += area * colours[index][2];
        }
      }
      if (covered == 0) continue;
      std::uint8_t* out = &icon[(static_cast<std::size_t>(oy) * static_cast<std::size_t>(size) + static_cast<std::size_t>(ox)) * 4];
      out[0] = static_cast<std::uint8_t>((red + covered / 2) / covered);
      out[1] = static_cast<std::uint8_t>((green + covered / 2) / covered);
      out[2] = static_cast<std::uint8_t>((blue + covered / 2) / covered);
      out[3] = static_cast<std::uint8_t>((covered * 255 + cell / 2) / cell);
    }
  }
  return icon;
}

}  // namespace zb
