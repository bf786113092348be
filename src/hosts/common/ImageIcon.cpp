// The icon of a saved image: trim, fit and area resampling (or whole-block reduction for the sharp
// form), in integers so that the icon files made from it are the same on every machine.
#include "hosts/common/ImageIcon.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/Surface.h"

namespace zb {

namespace {

constexpr int kMaxSize = 1024;

// The drawn part of a saved image: the bounding box of every pixel that is not background.
struct Drawn {
  const std::uint8_t* pixels = nullptr;
  int w = 0, left = 0, top = 0, width = 0, height = 0;
  // The colour index of the drawn part's pixel (x, y), counted from its top left corner.
  int At(int x, int y) const {
    return pixels[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(left + x)] & 15;
  }
};

// False when the size is out of range, the image is malformed or holds only background.
bool FindDrawn(const std::vector<std::uint8_t>& image, int size, Drawn& drawn) {
  if (size < 1 || size > kMaxSize || image.size() < static_cast<std::size_t>(Surface::kImageHeader)) return false;
  const int w = image[0] | (image[1] << 8), h = image[2] | (image[3] << 8);
  if (image.size() < Surface::kImageHeader + static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return false;
  drawn.pixels = image.data() + Surface::kImageHeader;
  drawn.w = w;
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((drawn.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 15) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return false;
  drawn.left = left;
  drawn.top = top;
  drawn.width = right - left + 1;
  drawn.height = bottom - top + 1;
  return true;
}

using Colours = std::array<std::array<std::uint8_t, 3>, 16>;

// Each colour index as the surface shows it now, in 8-bit levels.
Colours ShownColours(const Surface& surface) {
  Colours colours{};
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = surface.ShownColour(i);
    colours[static_cast<std::size_t>(i)] = {Scale6To8(c.r), Scale6To8(c.g), Scale6To8(c.b)};
  }
  return colours;
}

}  // namespace

std::vector<std::uint8_t> IconFromImage(const Surface& surface, const std::vector<std::uint8_t>& image, int size) {
  Drawn drawn;
  if (!FindDrawn(image, size, drawn)) return {};
  const int drawnW = drawn.width, drawnH = drawn.height;
  auto at = [&](int x, int y) { return drawn.At(x, y); };

  // Both grids in one unit: an image pixel is `inner` units wide, an icon pixel `side` units, so
  // that the longer side of the drawn part spans exactly the icon's inner square.
  const int margin = size / 16;
  const std::int64_t inner = size - 2 * margin;
  const std::int64_t side = std::max(drawnW, drawnH);
  const std::int64_t offsetX = (size * side - drawnW * inner) / 2;  // where the drawn part starts
  const std::int64_t offsetY = (size * side - drawnH * inner) / 2;

  const Colours colours = ShownColours(surface);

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
          const auto index = static_cast<std::size_t>(at(static_cast<int>(sx), static_cast<int>(sy)));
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

std::vector<std::uint8_t> SharpIconFromImage(const Surface& surface, const std::vector<std::uint8_t>& image,
                                             int size) {
  Drawn drawn;
  if (!FindDrawn(image, size, drawn)) return {};
  const int inner = size - 2 * (size / 16);
  const int longer = std::max(drawn.width, drawn.height);
  const int n = (longer + inner - 1) / inner;  // image pixels a side of one icon pixel
  const int cellsW = (drawn.width + n - 1) / n, cellsH = (drawn.height + n - 1) / n;
  // The block grid is centred on the drawn part, and the blocks centred in the icon.
  const int padX = (cellsW * n - drawn.width) / 2, padY = (cellsH * n - drawn.height) / 2;
  const int startX = (size - cellsW) / 2, startY = (size - cellsH) / 2;
  const Colours colours = ShownColours(surface);
  auto brightness = [&](int index) {
    const auto& c = colours[static_cast<std::size_t>(index)];
    return 299 * c[0] + 587 * c[1] + 114 * c[2];
  };

  std::vector<std::uint8_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4, 0);
  for (int cy = 0; cy < cellsH; ++cy) {
    for (int cx = 0; cx < cellsW; ++cx) {
      std::array<int, 16> count{};
      for (int y = cy * n - padY; y < (cy + 1) * n - padY; ++y) {
        for (int x = cx * n - padX; x < (cx + 1) * n - padX; ++x) {
          const bool inside = x >= 0 && y >= 0 && x < drawn.width && y < drawn.height;
          ++count[static_cast<std::size_t>(inside ? drawn.At(x, y) : 0)];
        }
      }
      if (count[0] * 2 > n * n) continue;
      int chosen = -1;
      for (int i = 1; i < 16; ++i) {  // the darkest colour of a third or more
        const auto c = static_cast<std::size_t>(i);
        if (count[c] * 3 >= n * n && (chosen < 0 || brightness(i) < brightness(chosen))) chosen = i;
      }
      if (chosen < 0) {  // else the colour that covers most
        for (int i = 1; i < 16; ++i) {
          if (chosen < 0 || count[static_cast<std::size_t>(i)] > count[static_cast<std::size_t>(chosen)]) chosen = i;
        }
      }
      const auto& colour = colours[static_cast<std::size_t>(chosen)];
      std::uint8_t* out = &icon[(static_cast<std::size_t>(startY + cy) * static_cast<std::size_t>(size) +
                                 static_cast<std::size_t>(startX + cx)) * 4];
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out[3] = 255;
    }
  }
  return icon;
}

}  // namespace zb
