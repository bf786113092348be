// Icons made from saved images: the background transparent, the drawn part trimmed, kept in shape
// and centred inside the margin, resampled by area in the colours the surface shows (or, sharp,
// reduced by whole blocks into the image's own colours), and nothing made from a malformed image.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hosts/common/ImageIcon.h"
#include "platform/Surface.h"

namespace zb {
namespace {

// A saved image of `w` by `h` pixels, as GetImage writes it.
std::vector<std::uint8_t> Image(int w, int h, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> image = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                     static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8)};
  for (const std::uint8_t p : pixels) image.push_back(p);
  return image;
}

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};

Pixel At(const std::vector<std::uint8_t>& icon, int size, int x, int y) {
  const std::uint8_t* p = &icon[(static_cast<std::size_t>(y) * size + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

class ImageIconTest : public testing::Test {
 protected:
  void SetUp() override {
    surface.SetRGBPalette(5, 63, 0, 0);      // entry 5 shows register 5: red
    surface.SetRGBPalette(7, 0, 0, 63);      // entry 7 shows register 7: blue
    surface.SetRGBPalette(0, 63, 63, 63);    // the background's colour never shows
  }
  Surface surface;
};

TEST_F(ImageIconTest, TwoPixelsFillTheInnerSquareSideBySideOnATransparentGround) {
  // Size 16: a margin of 1, an inner square of 14; each image pixel becomes 7 by 7, and the one
  // row of them sits in the middle, from 4.5 to 11.5.
  const std::vector<std::uint8_t> icon = IconFromImage(surface, Image(2, 1, {5, 7}), 16);
  ASSERT_EQ(icon.size(), 16u * 16u * 4u);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
  for (int y = 5; y <= 10; ++y) {
    for (int x = 1; x <= 7; ++x) EXPECT_EQ(At(icon, 16, x, y), red) << x << ", " << y;
    for (int x = 8; x <= 14; ++x) EXPECT_EQ(At(icon, 16, x, y), blue) << x << ", " << y;
  }
  // Half-covered rows above and below: the colour as it is, half opaque.
  EXPECT_EQ(At(icon, 16, 3, 4), (Pixel{255, 0, 0, 128}));
  EXPECT_EQ(At(icon, 16, 12, 11), (Pixel{0, 0, 255, 128}));
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(At(icon, 16, 0, i), clear) << "left margin " << i;
    EXPECT_EQ(At(icon, 16, 15, i), clear) << "right margin " << i;
    EXPECT_EQ(At(icon, 16, i, 0), clear) << "top " << i;
    EXPECT_EQ(At(icon, 16, i, 15), clear) << "bottom " << i;
  }
}

TEST_F(ImageIconTest, BackgroundAroundTheDrawingIsTrimmedAndInsideItTransparent) {
  // The same drawing, once alone and once in a wider field of background.
  const std::vector<std::uint8_t> alone = Image(3, 2, {5, 0, 7, 7, 0, 5});
  const std::vector<std::uint8_t> framed = Image(6, 4, {0, 0, 0, 0, 0, 0,  //
                                                        0, 5, 0, 7, 0, 0,  //
                                                        0, 7, 0, 5, 0, 0,  //
                                                        0, 0, 0, 0, 0, 0});
  for (const int size : {32, 64, 128, 256}) {
    const std::vector<std::uint8_t> icon = IconFromImage(surface, alone, size);
    EXPECT_EQ(icon, IconFromImage(surface, framed, size)) << size;
    // The middle column of the drawing is background: clear in the icon.
    EXPECT_EQ(At(icon, size, size / 2, size / 2).a, 0) << size;
  }
}

TEST_F(ImageIconTest, ReducingAveragesColourAndCoverage) {
  // Four by four pixels into a 2 by 2 icon (no margin at that size): each icon pixel averages 2 by 2.
  const std::vector<std::uint8_t> image = Image(4, 4, {5, 7, 5, 0,  //
                                                       7, 5, 0, 0,  //
                                                       5, 5, 7, 7,  //
                                                       5, 5, 7, 7});
  const std::vector<std::uint8_t> icon = IconFromImage(surface, image, 2);
  ASSERT_EQ(icon.size(), 16u);
  EXPECT_EQ(At(icon, 2, 0, 0), (Pixel{128, 0, 128, 255}));  // half red, half blue
  EXPECT_EQ(At(icon, 2, 1, 0), (Pixel{255, 0, 0, 64}));     // one red pixel of four: not darkened
  EXPECT_EQ(At(icon, 2, 0, 1), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(At(icon, 2, 1, 1), (Pixel{0, 0, 255, 255}));
}

TEST_F(ImageIconTest, ColoursAreTheOnesTheSurfaceShowsNow) {
  const std::vector<std::uint8_t> image = Image(1, 1, {5});
  EXPECT_EQ(At(IconFromImage(surface, image, 4), 4, 2, 2), (Pixel{255, 0, 0, 255}));
  surface.SetRGBPalette(5, 0, 42, 21);
  EXPECT_EQ(At(IconFromImage(surface, image, 4), 4, 2, 2), (Pixel{0, 170, 85, 255}));
}

TEST_F(ImageIconTest, NothingFromAMalformedOrEmptyImageOrASizeOutOfRange) {
  using Maker = std::vector<std::uint8_t> (*)(const Surface&, const std::vector<std::uint8_t>&, int);
  for (const Maker make : {Maker{IconFromImage}, Maker{SharpIconFromImage}}) {
    const std::vector<std::uint8_t> good = Image(2, 2, {5, 5, 5, 5});
    EXPECT_FALSE(make(surface, good, 1).empty());
    EXPECT_FALSE(make(surface, good, 1024).empty());
    EXPECT_TRUE(make(surface, good, 0).empty());
    EXPECT_TRUE(make(surface, good, -32).empty());
    EXPECT_TRUE(make(surface, good, 1025).empty());
    EXPECT_TRUE(make(surface, {}, 32).empty());
    EXPECT_TRUE(make(surface, {2, 0, 2}, 32).empty());                 // header cut short
    EXPECT_TRUE(make(surface, Image(2, 2, {5, 5, 5}), 32).empty());     // pixels cut short
    EXPECT_TRUE(make(surface, Image(3, 2, {0, 0, 0, 0, 0, 0}), 32).empty());  // background only
    EXPECT_TRUE(make(surface, Image(0, 0, {}), 32).empty());
  }
}

TEST_F(ImageIconTest, SharpIconFitsTheDrawingPixelForPixelWhenItFits) {
  // Size 16: an inner square of 14 holds the trimmed 3 by 2 drawing as it is, centred at (6, 7).
  const std::vector<std::uint8_t> framed = Image(5, 4, {0, 0, 0, 0, 0,  //
                                                        0, 5, 0, 7, 0,  //
                                                        0, 7, 7, 5, 0,  //
                                                        0, 0, 0, 0, 0});
  const std::vector<std::uint8_t> icon = SharpIconFromImage(surface, framed, 16);
  ASSERT_EQ(icon.size(), 16u * 16u * 4u);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
  const Pixel drawing[2][3] = {{red, clear, blue}, {blue, blue, red}};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 6 && x < 9 && y >= 7 && y < 9;
      EXPECT_EQ(At(icon, 16, x, y), inside ? drawing[y - 7][x - 6] : clear) << x << ", " << y;
    }
  }
}

TEST_F(ImageIconTest, SharpIconKeepsThinDarkLinesAndGivesOnlyWholeColours) {
  // Nine by nine into a 3 by 3 icon (no margin at that size): blocks of 3 by 3. Blue is the darker
  // colour. Top row: a one-pixel blue line through red (kept), a one-pixel red line through blue
  // (lost), and five background pixels of nine (clear). Middle row: four background pixels of
  // nine with red (red), five blue pixels and four red (blue), one blue corner pixel (less than
  // a third: red). Bottom row: all blue, all red, then two blue pixels and two background pixels
  // in red (red).
  const std::vector<std::uint8_t> image = Image(9, 9, {5, 7, 5,  7, 5, 7,  5, 0, 0,  //
                                                       5, 7, 5,  7, 5, 7,  0, 0, 5,  //
                                                       5, 7, 5,  7, 5, 7,  0, 5, 5,  //
                                                       0, 0, 5,  5, 5, 5,  7, 5, 5,  //
                                                       0, 0, 5,  5, 7, 7,  5, 5, 5,  //
                                                       5, 5, 5,  7, 7, 7,  5, 5, 5,  //
                                                       7, 7, 7,  5, 5, 5,  7, 0, 5,  //
                                                       7, 7, 7,  5, 5, 5,  5, 5, 0,  //
                                                       7, 7, 7,  5, 5, 5,  5, 5, 7});
  const std::vector<std::uint8_t> icon = SharpIconFromImage(surface, image, 3);
  ASSERT_EQ(icon.size(), 3u * 3u * 4u);
  const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{0, 0, 0, 0};
  const Pixel expected[3][3] = {{blue, blue, clear}, {red, blue, red}, {blue, red, red}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(icon, 3, x, y), expected[y][x]) << x << ", " << y;
  }
  // Two by two into one pixel: one red, one blue, neither a third of four: the lower index.
  EXPECT_EQ(At(SharpIconFromImage(surface, Image(2, 2, {0, 7, 5, 0}), 1), 1, 0, 0), red);
}

}  // namespace
}  // namespace zb
