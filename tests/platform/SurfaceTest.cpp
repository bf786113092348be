// The raster primitives of the graphics surface on small fixtures: end points, corners, extents,
// outlines, the wedge of a pie slice, saved images put back by XOR, and the colour model.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/Surface.h"

namespace zb {
namespace {

using Point = std::pair<int, int>;

// Collects the pixels of one colour, or every non-zero pixel when `colour` is negative. It scans
// the whole surface, so a stray pixel far from the shape also shows up in a comparison. The set is
// ordered by x and then y, which the ellipse test relies on.
std::set<Point> PixelsOf(const Surface& s, int colour = -1) {
  std::set<Point> out;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      const int c = s.GetPixel(x, y);
      if (colour < 0 ? c != 0 : c == colour) out.insert({x, y});
    }
  }
  return out;
}

// True when every pixel of `points` can be reached from every other through 8-neighbours.
bool EightConnected(const std::set<Point>& points) {
  // An empty set counts as connected, so callers check separately that something was drawn.
  if (points.empty()) return true;
  std::set<Point> seen{*points.begin()};
  std::vector<Point> todo{*points.begin()};
  while (!todo.empty()) {
    const Point p = todo.back();
    todo.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const Point q{p.first + dx, p.second + dy};
        // A point is queued only when it is in the set and was not seen before, so each is handled
        // once and the flood ends.
        if (points.count(q) && seen.insert(q).second) todo.push_back(q);
      }
    }
  }
  // The flood cannot leave `points`, so equal sizes mean that every point was reached.
  return seen.size() == points.size();
}

// A drawn shape's edge: its pixels with a 4-neighbour that is not part of it.
bool OnEdge(const Surface& s, int x, int y) {
  // Neighbours off the surface read 0, so a shape's pixels along the border count as edge too.
  return s.GetPixel(x, y) != 0 &&
         (s.GetPixel(x - 1, y) == 0 || s.GetPixel(x + 1, y) == 0 || s.GetPixel(x, y - 1) == 0 ||
          s.GetPixel(x, y + 1) == 0);
}

// Draws each line in both directions and compares the pixel sets. The offsets cover the steep and
// flat octants, a diagonal, the axes, a single step and a line of no length.
TEST(SurfaceLine, EveryOctantHitsBothEndsWithOnePixelPerStepCloseToTheIdealLine) {
  const std::vector<Point> ends = {{20, 7},   {7, 20},   {-7, 20}, {-20, 7}, {-20, -7}, {-7, -20},
                                   {7, -20},  {20, -7},  {15, 15}, {-15, 15}, {30, 0},  {0, -30},
                                   {1, 0},    {0, 0},    {13, 1},  {-1, -13}};
  for (const auto& [dx, dy] : ends) {
    SCOPED_TRACE(testing::Message() << "to (" << dx << "," << dy << ")");
    const int x1 = 100, y1 = 100, x2 = x1 + dx, y2 = y1 + dy;
    Surface forward, backward;
    forward.SetColor(9);
    backward.SetColor(9);
    forward.Line(x1, y1, x2, y2);
    backward.Line(x2, y2, x1, y1);
    const std::set<Point> pixels = PixelsOf(forward, 9);
    // Ties must fall the same way from either end. For (20,7) the ideal line at step 10 is at 3.5,
    // exactly between two rows, and both directions have to choose the same one.
    EXPECT_EQ(pixels, PixelsOf(backward, 9));
    EXPECT_TRUE(pixels.count({x1, y1}));
    EXPECT_TRUE(pixels.count({x2, y2}));
    // One pixel for each step of the longer axis plus the start: (20,7) gives 21, and (0,0) gives
    // 1.
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(std::max(std::abs(dx), std::abs(dy)) + 1));
    EXPECT_TRUE(EightConnected(pixels));
    for (const auto& [x, y] : pixels) {
      // Distance along the minor axis from the ideal line: at most half a pixel.
      if (std::abs(dx) >= std::abs(dy) && dx != 0) {
        EXPECT_LE(std::abs((y - y1) - static_cast<double>(dy) * (x - x1) / dx), 0.5);
      } else if (dy != 0) {
        // The line of no length enters neither branch, which avoids dividing by zero; its single
        // pixel is settled by the checks above.
        EXPECT_LE(std::abs((x - x1) - static_cast<double>(dx) * (y - y1) / dy), 0.5);
      }
    }
  }
}

// The four corner orders describe the same 4 by 3 block, so each must give the same 12 pixels.
TEST(SurfaceBarAndRectangle, BothCornersIncludedWhicheverWayRoundTheyAreGiven) {
  const std::vector<std::pair<Point, Point>> corners = {
      {{10, 20}, {13, 22}}, {{13, 22}, {10, 20}}, {{13, 20}, {10, 22}}, {{10, 22}, {13, 20}}};
  for (const auto& [a, b] : corners) {
    Surface bar;
    bar.SetColor(4);
    bar.SetFillStyle(1, 6);
    bar.Bar(a.first, a.second, b.first, b.second);
    std::set<Point> want;
    for (int y = 20; y <= 22; ++y)
      for (int x = 10; x <= 13; ++x) want.insert({x, y});
    EXPECT_EQ(PixelsOf(bar, 6), want);
    // Counting pixels of any colour catches an outline in the drawing colour 4, which the set of
    // colour 6 alone would miss.
    EXPECT_EQ(PixelsOf(bar).size(), want.size()) << "a bar has no outline";

    Surface rect;
    rect.SetColor(4);
    rect.Rectangle(a.first, a.second, b.first, b.second);
    // The block's only inner pixels are (11,21) and (12,21); without them the 10 pixels of the
    // outline remain.
    want.erase({11, 21});
    want.erase({12, 21});
    EXPECT_EQ(PixelsOf(rect, 4), want);
    EXPECT_EQ(PixelsOf(rect).size(), want.size());
  }
  Surface dot;
  dot.SetFillStyle(1, 2);
  dot.Bar(5, 5, 5, 5);
  EXPECT_EQ(PixelsOf(dot), (std::set<Point>{{5, 5}}));
}

// Besides the ordinary shapes, the cases include radii of 0, where the ellipse shrinks to a line,
// and a radius of 1.
TEST(SurfaceFillEllipse, ReachesExactlyItsRadiiFilledInsideOutlinedWithoutGaps) {
  struct Case { int cx, cy, rx, ry; };
  for (const Case c : {Case{125, 130, 17, 15}, Case{125, 140, 20, 7}, Case{50, 50, 1, 1},
                       Case{50, 50, 0, 4}, Case{50, 50, 6, 0}, Case{300, 200, 90, 40}}) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " " << c.rx << "x" << c.ry);
    Surface s;
    s.SetFillStyle(1, 11);
    s.SetColor(3);
    s.FillEllipse(c.cx, c.cy, c.rx, c.ry);
    const std::set<Point> all = PixelsOf(s);
    // The extremes start outside any possible pixel, so when nothing is drawn they keep these
    // values and the radius checks below fail.
    int left = 9999, right = -1, top = 9999, bottom = -1;
    for (const auto& [x, y] : all) {
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      // Mirroring compares colours, so the outline and the filling must both be symmetric. A pixel
      // at x has its twin at 2 * cx - x: with centre 125, column 108 pairs with 142.
      EXPECT_EQ(s.GetPixel(2 * c.cx - x, y), s.GetPixel(x, y)) << "mirror left-right of " << x << "," << y;
      EXPECT_EQ(s.GetPixel(x, 2 * c.cy - y), s.GetPixel(x, y)) << "mirror up-down of " << x << "," << y;
      // The outline is exactly the set of edge pixels: no edge pixel may have the fill colour and
      // no inner pixel the drawing colour. With a radius of 0 every pixel is an edge.
      EXPECT_EQ(s.GetPixel(x, y), OnEdge(s, x, y) ? 3 : 11) << "at " << x << "," << y;
    }
    EXPECT_EQ(left, c.cx - c.rx);
    EXPECT_EQ(right, c.cx + c.rx);
    EXPECT_EQ(top, c.cy - c.ry);
    EXPECT_EQ(bottom, c.cy + c.ry);
    EXPECT_TRUE(s.GetPixel(c.cx, c.cy - c.ry) != 0 && s.GetPixel(c.cx - c.rx, c.cy) != 0);
    EXPECT_TRUE(EightConnected(PixelsOf(s, 3)));
    for (int y = top; y <= bottom; ++y) {  // every row one span: no holes
      int n = 0;
      for (int x = left; x <= right; ++x) n += s.GetPixel(x, y) != 0;
      // The set is sorted by x first, so the first point found in row y is its leftmost. The
      // mirror checks make the row symmetric, so it spans 2 * (cx - leftmost) + 1 columns, and an
      // equal count means no gap. For 17x15 the middle row starts at 108 and has 35 pixels.
      EXPECT_EQ(n, 2 * (c.cx - std::find_if(all.begin(), all.end(), [y](const Point& p) {
                          return p.second == y;
                        })->first) + 1);
    }
  }
}

// Angles run anticlockwise from the positive x axis while y grows downwards, so 70 to 110 degrees
// points up the screen. The angles are given larger first, and the slice must still be the 40
// degrees between them.
TEST(SurfacePieSlice, LargerAngleFirstGivesTheNarrowWedgeOpeningUpwards) {
  Surface s;
  s.SetFillStyle(1, 11);
  s.SetColor(3);
  s.PieSlice(125, 122, 110, 70, 15);
  EXPECT_NE(s.GetPixel(125, 122), 0) << "tip at the centre";
  EXPECT_NE(s.GetPixel(125, 107), 0) << "arc at the radius";
  EXPECT_EQ(s.GetPixel(125, 106), 0);
  EXPECT_NE(s.GetPixel(120, 108), 0);
  EXPECT_NE(s.GetPixel(130, 108), 0);
  EXPECT_EQ(s.GetPixel(125, 123), 0) << "not the 320-degree slice";
  EXPECT_EQ(s.GetPixel(112, 122), 0);
  for (const auto& [x, y] : PixelsOf(s)) {
    // `dy` is turned over so that atan2 measures angles the way PieSlice takes them.
    const int dx = x - 125, dy = 122 - y;
    // The arc may round outwards by half a pixel beyond the radius of 15.
    EXPECT_LE(dx * dx + dy * dy, 15.5 * 15.5);
    // The tip is the centre itself and has no direction, so it is left out of the angle check.
    if (dx != 0 || dy != 0) {
      const double angle = std::atan2(dy, dx) * 180.0 / 3.14159265358979;
      EXPECT_TRUE(angle >= 70 - 1e-6 && angle <= 110 + 1e-6) << x << "," << y << " at " << angle;
    }
    EXPECT_EQ(s.GetPixel(x, y), OnEdge(s, x, y) ? 3 : 11) << "at " << x << "," << y;
  }
  EXPECT_EQ(s.GetPixel(125, 112), 11) << "filled inside";
  EXPECT_TRUE(EightConnected(PixelsOf(s, 3)));

  // Where it leaves the bag's body (y 115 and above) the wedge is about 5 wide; at its arc about 10.
  int neck = 0, arc = 0;
  for (int x = 100; x < 150; ++x) {
    neck += s.GetPixel(x, 114) != 0;
    arc += s.GetPixel(x, 108) != 0;
  }
  // The half width is the height above the tip times tan 20 degrees. Row 114 is 8 up, which gives
  // 2.9 and so columns -2 to 2; row 108 is 14 up, which gives 5.1 and so columns -5 to 5.
  EXPECT_EQ(neck, 5);
  EXPECT_EQ(arc, 11);
}

TEST(SurfacePieSlice, AnglesTakenModulo360WithAnEndOf360KeptAndTheFullDiscAnEllipse) {
  // Each call draws on a fresh surface with the same colours, so two results differ only through
  // their angles.
  auto slice = [](int a1, int a2) {
    Surface s;
    s.SetFillStyle(1, 11);
    s.SetColor(3);
    s.PieSlice(200, 200, a1, a2, 30);
    return s;
  };
  const std::set<Point> wedge = PixelsOf(slice(70, 110));
  EXPECT_EQ(PixelsOf(slice(110, 70)), wedge);
  // 430 and 470 come down to 70 and 110 by taking off 360; -290 and -250 on the next line reach
  // them by adding it.
  EXPECT_EQ(PixelsOf(slice(430, 470)), wedge);
  EXPECT_EQ(PixelsOf(slice(-290, -250)), wedge);

  Surface disc;
  disc.SetFillStyle(1, 11);
  disc.SetColor(3);
  disc.FillEllipse(200, 200, 30, 30);
  const Surface full = slice(0, 360);
  // The raw pixels are compared, so a full disc may not show a drawn radius from its centre to the
  // arc.
  EXPECT_TRUE(std::equal(full.Pixels(), full.Pixels() + 640 * 480, disc.Pixels()));
  const Surface fromEnd = slice(360, 360);  // 360 as a start is 0; as an end it stays 360
  EXPECT_TRUE(std::equal(fromEnd.Pixels(), fromEnd.Pixels() + 640 * 480, disc.Pixels()));

  // A quarter ending at 360 includes the positive x axis.
  const Surface quarter = slice(270, 360);
  EXPECT_NE(quarter.GetPixel(230, 200), 0);
  EXPECT_NE(quarter.GetPixel(200, 230), 0);
  EXPECT_EQ(quarter.GetPixel(200, 170), 0);
  EXPECT_EQ(quarter.GetPixel(170, 200), 0);
}

// Saves a rectangle into a buffer of the size ImageSize reports plus 16 guard bytes. A guard byte
// that changed means GetImage wrote past that size. The guard is cut off before returning, so
// callers can compare the image's length directly.
std::vector<std::uint8_t> Take(const Surface& s, int x1, int y1, int x2, int y2) {
  std::vector<std::uint8_t> buf(Surface::ImageSize(x1, y1, x2, y2) + 16, 0xAB);
  s.GetImage(x1, y1, x2, y2, buf.data());
  for (std::size_t i = buf.size() - 16; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0xAB) << "guard byte " << i;
  buf.resize(buf.size() - 16);
  return buf;
}

// A small pattern of every colour on the surface.
void Paint(Surface& s) {
  // Only every second column of every third row is painted, and the colour index moves on by one
  // at each painted pixel, so neighbouring areas differ and a shifted image would be noticed.
  for (int y = 0; y < Surface::kHeight; y += 3)
    for (int x = 0; x < Surface::kWidth; x += 2) s.PutPixel(x, y, (x / 2 + y) % 16);
}

TEST(SurfaceImages, XorTwiceRestoresAndColoursMixAsIndices) {
  Surface s;
  Paint(s);
  s.SetFillStyle(1, 11);
  s.SetColor(3);
  s.FillEllipse(125, 130, 17, 15);
  const std::vector<std::uint8_t> image = Take(s, 100, 97, 149, 150);
  EXPECT_EQ(image.size(), Surface::ImageSize(100, 97, 149, 150));
  // 100 to 149 is 50 columns and 97 to 150 is 54 rows, both ends included, at one byte a pixel
  // after the header.
  EXPECT_EQ(image.size(), static_cast<std::size_t>(Surface::kImageHeader + 50 * 54));

  // A copy is needed because the drawing below changes the pixels behind `Pixels()`.
  const std::vector<std::uint8_t> before(s.Pixels(), s.Pixels() + 640 * 480);
  s.PutImageXor(300, 200, image.data());
  for (int j = 0; j < 54; ++j) {
    for (int i = 0; i < 50; ++i) {
      const int under = before[static_cast<std::size_t>((200 + j) * 640 + 300 + i)];
      const int saved = image[static_cast<std::size_t>(Surface::kImageHeader + j * 50 + i)];
      // Colours combine as index bits, not as shades: 11 under a saved 3 becomes 8.
      ASSERT_EQ(s.GetPixel(300 + i, 200 + j), under ^ saved) << i << "," << j;
    }
  }
  // The columns just left and right of the 50 that are drawn must keep their old values.
  EXPECT_EQ(s.GetPixel(299, 200), before[200 * 640 + 299]);
  EXPECT_EQ(s.GetPixel(350, 200), before[200 * 640 + 350]);
  // XOR with the same value undoes itself, so a second draw at the same place must bring back
  // every pixel.
  s.PutImageXor(300, 200, image.data());
  EXPECT_TRUE(std::equal(before.begin(), before.end(), s.Pixels()));
}

TEST(SurfaceImages, PartlyOrWhollyOffTheSurface) {
  Surface s;
  s.SetFillStyle(1, 7);
  s.Bar(0, 0, 639, 479);
  // Off-surface pixels read 0.
  const std::vector<std::uint8_t> corner = Take(s, -2, -3, 1, 0);
  // The header holds width 4 and height 4, each low byte first. Of the 16 pixels only (0,0) and
  // (1,0) lie on the surface, and they are the last two of the bottom row.
  const std::vector<std::uint8_t> want = {4, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 7};
  EXPECT_EQ(corner, want);
  const std::vector<std::uint8_t> farAway = Take(s, 100000, -100000, 100009, -99990);
  EXPECT_TRUE(std::all_of(farAway.begin() + Surface::kImageHeader, farAway.end(), [](int v) { return v == 0; }));

  Surface t;
  Paint(t);
  const std::vector<std::uint8_t> image = Take(t, 10, 10, 49, 39);
  const std::vector<std::uint8_t> before(t.Pixels(), t.Pixels() + 640 * 480);
  // The places cut the 40 by 30 image at different edges or miss the surface altogether. Near
  // INT32_MAX, adding an offset within the image to the position would not fit in 32 bits.
  const std::vector<Point> places = {{620, 460}, {-20, -15}, {-30, 200}, {300, 470}, {INT32_MAX, INT32_MAX},
                                     {INT32_MIN, INT32_MIN}, {INT32_MAX - 5, 0}, {-100000, 100000}};
  for (const auto& [x, y] : places) {
    t.PutImageXor(x, y, image.data());
    if (x == 620) {
      // With its corner at (620,460), the image meets the last surface pixel at its own column 19
      // and row 19, so the index is the 4 header bytes plus 19 rows of 40 plus 19.
      EXPECT_EQ(t.GetPixel(639, 479), before[479 * 640 + 639] ^ image[4 + 19 * 40 + 19]);
    }
    t.PutImageXor(x, y, image.data());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t.Pixels())) << x << "," << y;
  }
}

TEST(SurfaceImages, ImageSizeMatchesWhatGetImageWrites) {
  Surface s;
  Paint(s);
  // Includes corners given in reverse and widths beyond 65535, one of them too large for an int.
  // What matters for these is that GetImage stays within the size ImageSize gave for the same
  // corners.
  for (const auto& r : std::vector<std::vector<int>>{{0, 0, 0, 0}, {0, 0, 639, 479}, {5, 9, 2, 3},
                                                     {INT32_MIN, 0, INT32_MAX, 0}, {-70000, 0, 0, 0}}) {
    Take(s, r[0], r[1], r[2], r[3]);  // checks the guard bytes behind the reported size
  }
  EXPECT_EQ(Surface::ImageSize(0, 0, 639, 479), static_cast<std::size_t>(Surface::kImageHeader + 640 * 480));
  EXPECT_EQ(Surface::ImageSize(0, 0, 0, 0), static_cast<std::size_t>(Surface::kImageHeader + 1));
}

TEST(SurfaceColours, DefaultPaletteAndDacRegisters) {
  const Surface s;
  // A colour index goes through two tables: the palette entry names a register, and the register
  // holds the colour. Index 6 leads to register 20, and 8 to 15 lead to 56 to 63.
  const int entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.PaletteEntry(i), entries[i]);
  struct Reg { int n; Rgb6 rgb; };
  // In these registers bits 0, 1 and 2 add 42 to blue, green and red, and bits 3, 4 and 5 add 21
  // in the same order. Register 20 is 16 + 4, so red is 42 and green 21.
  for (const Reg r : {Reg{0, {0, 0, 0}}, Reg{1, {0, 0, 42}}, Reg{2, {0, 42, 0}}, Reg{4, {42, 0, 0}},
                      Reg{7, {42, 42, 42}}, Reg{20, {42, 21, 0}}, Reg{56, {21, 21, 21}},
                      Reg{59, {21, 63, 63}}, Reg{63, {63, 63, 63}}, Reg{8, {0, 0, 21}},
                      Reg{16, {0, 21, 0}}, Reg{32, {21, 0, 0}}}) {
    EXPECT_EQ(s.DacRegister(r.n), r.rgb) << "register " << r.n;
  }
  EXPECT_EQ(s.ShownColour(6), (Rgb6{42, 21, 0}));  // brown
  EXPECT_EQ(s.ShownColour(15), (Rgb6{63, 63, 63}));
}

TEST(SurfaceColours, SetBkColorAndSetRGBPaletteRecolourPixelsAlreadyDrawn) {
  Surface s;
  s.PutPixel(3, 3, 3);
  // Taken once and read again after each colour change: the stored indices stay put while the
  // colour they show changes.
  const std::uint8_t* pixels = s.Pixels();
  s.SetBkColor(1);
  EXPECT_EQ(s.PaletteEntry(0), 1);
  EXPECT_EQ(s.ShownColour(pixels[0]), (Rgb6{0, 0, 42}));
  // The background takes over the register that entry 6 shows, which is 20, not the number 6
  // itself.
  s.SetBkColor(6);
  EXPECT_EQ(s.PaletteEntry(0), 20);
  s.SetBkColor(16);
  s.SetBkColor(-1);
  EXPECT_EQ(s.PaletteEntry(0), 20) << "above 15 ignored";
  // SetRGBPalette writes a register, not a palette entry. Entry 0 points at register 20 here, so
  // the new colour of register 0 appears only once SetBkColor(0) points it back.
  s.SetRGBPalette(0, 18, 18, 18);
  EXPECT_EQ(s.ShownColour(pixels[0]), (Rgb6{42, 21, 0})) << "entry 0 still shows register 20";
  s.SetBkColor(0);
  EXPECT_EQ(s.PaletteEntry(0), 0);
  EXPECT_EQ(s.ShownColour(pixels[0]), (Rgb6{18, 18, 18}));
  s.SetRGBPalette(3, 50, 40, 30);
  EXPECT_EQ(s.ShownColour(pixels[3 * 640 + 3]), (Rgb6{50, 40, 30}));
  EXPECT_EQ(s.GetPixel(3, 3), 3) << "indices stay";
  s.ClearViewPort();
  EXPECT_EQ(s.ShownColour(0), (Rgb6{18, 18, 18})) << "clearing keeps the colours";
}

TEST(SurfaceClipping, FarOutsideCoordinatesReadZeroAndDrawOnlyWhatLiesOnTheSurface) {
  // Every pair of these values is tried. Many differences between them do not fit in 32 bits, and
  // -1, 640 and 480 lie just past an edge.
  const int far[] = {INT32_MIN, INT32_MIN + 1, -100000, -1, 640, 480, 100000, INT32_MAX - 1, INT32_MAX};
  Surface s;
  s.SetColor(15);
  s.SetFillStyle(1, 15);
  for (int a : far) {
    for (int b : far) {
      EXPECT_EQ(s.GetPixel(a, b), 0);
      s.PutPixel(a, b, 15);
      s.Line(a, b, b, a);
      s.Line(a, a, b, b);
      s.Line(a, 5, b, 5);
      s.Line(5, a, 5, b);
      s.Bar(a, a, b, b);
      s.Rectangle(a, b, b, a);
      s.FillEllipse(a, b, 100, 100);
      s.FillEllipse(a, b, INT32_MAX, INT32_MIN);
      s.PieSlice(a, b, a, b, 1000);
      s.PieSlice(a, b, 0, 360, INT32_MIN);
    }
  }
  // Every call above crossing the surface draws in 15; check a few that must have crossed it.
  EXPECT_EQ(s.GetPixel(7, 7), 15);  // Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX) is the diagonal
  // This pixel comes from the horizontal lines in row 5 and the next from the vertical lines in
  // column 5; both must reach the last pixel before the edge.
  EXPECT_EQ(s.GetPixel(639, 5), 15);
  EXPECT_EQ(s.GetPixel(5, 479), 15);

  // Lines from far away hit exactly the pixels of the same line walked on the surface.
  Surface longLine, diagonal;
  longLine.Line(-100000, -100000, 100000, 100000);
  // The same diagonal, begun and ended on the surface; it stops at 479 because the surface has no
  // further rows.
  diagonal.Line(0, 0, 479, 479);
  EXPECT_EQ(PixelsOf(longLine), PixelsOf(diagonal));
  Surface full, far2;
  full.Line(INT32_MIN, 240, INT32_MAX, 240);
  EXPECT_EQ(PixelsOf(full).size(), 640u);
  far2.Line(-1000000, 0, 1000000, 2);  // nearly flat: y 1 across the middle of the run
  EXPECT_EQ(PixelsOf(far2).size(), 640u);
  // The run climbs 2 rows over 2000000 columns, so at x 0, its midpoint, it is exactly at y 1.
  // Clipping must keep the slope of the whole line rather than start afresh at the edge.
  EXPECT_EQ(far2.GetPixel(0, 1), 15);

  Surface big;
  big.SetFillStyle(1, 9);
  // The outline lies far outside the surface, so all that shows is the fill colour 9.
  big.FillEllipse(320, 240, INT32_MAX, INT32_MAX);
  EXPECT_EQ(PixelsOf(big, 9).size(), 640u * 480u) << "a huge ellipse covers the surface";
  Surface bigSlice;
  bigSlice.SetFillStyle(1, 9);
  bigSlice.PieSlice(320, 240, 0, 360, INT32_MAX);
  EXPECT_EQ(PixelsOf(bigSlice, 9).size(), 640u * 480u);
  Surface nothing;
  // Each shape stops short of the surface: the ellipse ends at x -1000, the slice begins at x 1000
  // and the bar ends at x -1.
  nothing.FillEllipse(-100000, 240, 99000, 50);
  nothing.PieSlice(100000, 240, 0, 360, 99000);
  nothing.Bar(-100000, 0, -1, 479);
  EXPECT_TRUE(PixelsOf(nothing).empty());
}

TEST(SurfaceChanges, DirtyRectangleCoversWhatWasDrawnAndColourChangesAreFlagged) {
  Surface s;
  // A new surface reports itself changed in full, pixels and colours alike. Both have to be taken
  // before Changed() turns false, and the checks below start from that state.
  const DirtyRect all = s.TakeDirty();
  EXPECT_TRUE(all.x1 == 0 && all.y1 == 0 && all.x2 == 639 && all.y2 == 479);
  EXPECT_TRUE(s.TakeColoursChanged());
  EXPECT_FALSE(s.Changed());
  s.PutPixel(-1, 5, 3);
  s.Line(-50, -50, -10, -10);
  EXPECT_TRUE(s.TakeDirty().Empty()) << "nothing landed on the surface";
  s.PutPixel(3, 4, 1);
  s.PutPixel(10, 2, 1);
  const DirtyRect d = s.TakeDirty();
  // One box around both pixels (3,4) and (10,2), so it also covers places where nothing was drawn.
  EXPECT_TRUE(d.x1 == 3 && d.y1 == 2 && d.x2 == 10 && d.y2 == 4);
  s.SetColor(2);
  s.SetFillStyle(1, 2);
  EXPECT_FALSE(s.Changed()) << "settings alone change nothing shown";
  s.SetRGBPalette(5, 1, 2, 3);
  EXPECT_TRUE(s.Changed());
  EXPECT_TRUE(s.TakeColoursChanged());
  // Colour changes are flagged apart from pixel changes: recolouring a register leaves no dirty
  // area.
  EXPECT_TRUE(s.TakeDirty().Empty());
}

// Far-apart changes in one frame: each row keeps its own changed columns, the rows between are
// clean, and taking the changes leaves every row clean for the next frame.
TEST(SurfaceChanges, EachRowKeepsItsOwnChangedColumns) {
  Surface s;
  std::array<RowSpan, Surface::kHeight> rows;
  DirtyRect all = s.TakeDirtyRows(rows);
  EXPECT_TRUE(all.y1 == 0 && all.y2 == 479);
  for (const RowSpan& r : rows) EXPECT_TRUE(r.x1 == 0 && r.x2 == 639) << "a fresh surface is all changed";
  // Wiped so that the full-width spans of the first call cannot pass for results of the second.
  rows.fill(RowSpan{});
  s.PutPixel(350, 150, 15);  // a trail column
  s.PutPixel(300, 150, 15);
  s.SetColor(15);
  s.Line(300, 151, 300, 160);
  s.SetFillStyle(1, 7);
  s.Bar(40, 370, 90, 372);  // and a cash board far below
  const DirtyRect d = s.TakeDirtyRows(rows);
  // The returned box spans everything drawn, from the bar's left edge at 40 to the pixel at 350,
  // while the rows tell the separate parts apart.
  EXPECT_TRUE(d.x1 == 40 && d.y1 == 150 && d.x2 == 350 && d.y2 == 372);
  // A row keeps a single span, so its two pixels at 300 and 350 are joined, together with the
  // untouched columns between them.
  EXPECT_EQ(rows[150], (RowSpan{300, 350}));
  for (int y = 151; y <= 160; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], (RowSpan{300, 300})) << y;
  for (int y = 161; y < 370; ++y) EXPECT_TRUE(rows[static_cast<std::size_t>(y)].Empty()) << y;
  for (int y = 370; y <= 372; ++y) EXPECT_EQ(rows[static_cast<std::size_t>(y)], (RowSpan{40, 90})) << y;
  // Taken: the next frame starts clean, whichever way it is taken.
  s.PutPixel(5, 150, 1);
  // TakeDirty must clear the row spans as well as the box; otherwise row 150 would come out as 5
  // to 600 below.
  EXPECT_TRUE(s.TakeDirty().y1 == 150);
  s.PutPixel(600, 150, 1);
  s.TakeDirtyRows(rows);
  EXPECT_EQ(rows[150], (RowSpan{600, 600})) << "nothing left over from the frames before";
  // A clear marks every row whole.
  s.ClearViewPort();
  all = s.TakeDirtyRows(rows);
  for (const RowSpan& r : rows) EXPECT_TRUE(r.x1 == 0 && r.x2 == 639);
}

}  // namespace
}  // namespace zb
