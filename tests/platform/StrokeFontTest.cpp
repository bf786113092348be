// The Triplex font on the real surface: every text of the game stands where the game puts it,
// damaged font images are refused, text takes the current colour, and no coordinate can make
// the font draw off the surface or overflow.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "platform/StrokeFont.h"
#include "platform/Surface.h"

namespace zb {
namespace {

const StrokeFont& Triplex() {
  static const StrokeFont font = [] {
    StrokeFont f;
    f.Load(kTriplexFontImage, kTriplexFontImageSize);
    return f;
  }();
  return font;
}

// Text in `colour`, drawn through the font straight into the surface; the surface's colour stays.
void DrawText(Surface& s, int x, int y, std::string_view text, int size, int colour) {
  const int saved = s.Colour();
  s.SetColor(colour);
  Triplex().Draw(s, x, y, text, size);
  s.SetColor(saved);
}

std::vector<unsigned char> ImageCopy() {
  return std::vector<unsigned char>(kTriplexFontImage, kTriplexFontImage + kTriplexFontImageSize);
}

// The box of lit pixels drawn since the surface last reported its changes; empty when nothing was.
struct LitBox {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  bool Empty() const { return minX > maxX; }
};

LitBox TakeLitBox(Surface& s) {
  LitBox box;
  const DirtyRect d = s.TakeDirty();
  for (int y = d.y1; y <= d.y2; ++y) {
    for (int x = d.x1; x <= d.x2; ++x) {
      if (s.GetPixel(x, y) == 0) continue;
      box.minX = std::min(box.minX, x);
      box.maxX = std::max(box.maxX, x);
      box.minY = std::min(box.minY, y);
      box.maxY = std::max(box.maxY, y);
    }
  }
  return box;
}

// A blank surface with the font set, its changes taken.
struct BlankSurface {
  BlankSurface() {
    s.SetFont(&Triplex());
    s.TakeDirty();
  }
  LitBox Draw(int x, int y, const std::string& text, int size) {
    s.SetTextStyle(kTriplexFont, kHorizDir, size);
    s.OutTextXY(x, y, text);
    const LitBox box = TakeLitBox(s);
    s.ClearViewPort();
    s.TakeDirty();
    return box;
  }
  Surface s;
};

TEST(StrokeFont, LoadsTheEmbeddedTriplexImage) {
  StrokeFont font;
  EXPECT_TRUE(font.Load(kTriplexFontImage, kTriplexFontImageSize));
  EXPECT_TRUE(font.Loaded());
  // 266 font units at 0.58 pixels per unit.
  EXPECT_EQ(font.TextWidth("Red`s Cash:   $", 2), 154);
  EXPECT_EQ(font.TextWidth("", 2), 0);
}

TEST(StrokeFont, EveryGlyphStaysWithinItsOwnAdvance) {
  // The data set's J has no width of its own; it is widened to its strokes so that no letter
  // runs into the next.
  BlankSurface blank;
  for (int c = StrokeFont::kFirstChar; c <= StrokeFont::kLastDrawnChar; ++c) {
    const std::string text(1, static_cast<char>(c));
    const LitBox b = blank.Draw(100, 100, text, 4);
    if (b.Empty()) continue;
    SCOPED_TRACE(text);
    EXPECT_GE(b.minX, 100);
    EXPECT_LE(b.maxX, 100 + Triplex().TextWidth(text, 4));
  }
  EXPECT_GT(Triplex().TextWidth("J", 4), 10);
}

// Where the game puts each text, and the pixels it may light there.
struct Placement {
  std::string text;
  int x, y, size;
  int minX, minY, maxX, maxY;  // every lit pixel within, corners included
  int endsAtLeast = INT_MIN;   // the last lit column is at least this
};

std::vector<Placement> GameTexts() {
  std::vector<Placement> rows = {
      // Crash panels, outline (100,100)-(300,200): inside, not touching it.
      {"RED CRASHED!", 125, 125, 2, 101, 101, 299, 199},
      {"GREEN CRASHED!", 125, 125, 2, 101, 101, 299, 199},
      {"Red Cash -100", 120, 150, 2, 101, 101, 299, 199},
      {"Green Cash -100", 120, 150, 2, 101, 101, 299, 199},
      // Bag panels, (100,100)-(400,200).
      {"RED GOT MONEYBAG!", 125, 125, 2, 101, 101, 399, 199},
      {"GREEN GOT MONEYBAG!", 125, 125, 2, 101, 101, 399, 199},
      // Win panels, (100,100)-(400,200).
      {"Red WINS!", 125, 125, 4, 101, 101, 399, 199},
      {"Green WINS!", 125, 125, 4, 101, 101, 399, 199},
      // Title panel (150,100)-(490,200), both copies of each text.
      {"Zelbarrovantine", 190, 110, 4, 151, 101, 489, 199},
      {"Zelbarrovantine", 192, 112, 4, 151, 101, 489, 199},
      {"Version 1.0", 250, 150, 2, 151, 101, 489, 199},
      {"Version 1.0", 252, 152, 2, 151, 101, 489, 199},
      // Below the title panel, on screen, each line clear of the next.
      {"by", 300, 225, 2, 0, 201, 639, 264},
      {"by", 302, 227, 2, 0, 201, 639, 264},
      {"Pomvilderanthus", 225, 265, 2, 0, 230, 639, 299},
      {"Pomvilderanthus", 227, 267, 2, 0, 230, 639, 299},
      {"Quellstaduno", 240, 300, 2, 0, 270, 639, 479},
      {"Quellstaduno", 242, 302, 2, 0, 270, 639, 479},
      // Cash board labels: each ends at most at x 279, where its number starts, and no more
      // than 12 pixels short of it; Red's stays above Green's row.
      {"Red`s Cash:   $", 120, 320, 2, 101, 301, 279, 349, 268},
      {"Green`s Cash: $", 120, 350, 2, 101, 301, 279, 439, 268},
  };
  // Every reward line.
  for (int reward = 50; reward <= 149; ++reward) {
    rows.push_back({"Red Cash +" + std::to_string(reward), 120, 150, 2, 101, 101, 399, 199});
    rows.push_back({"Green Cash +" + std::to_string(reward), 120, 150, 2, 101, 101, 399, 199});
  }
  // Every cash value the board can show, from a crash at -2000 to a bag taken at 1000, inside
  // the number box (280,320)-(350,370); Red's number stays above Green's row.
  for (int cash = -2100; cash <= 1149; ++cash) {
    rows.push_back({std::to_string(cash), 280, 320, 2, 280, 320, 350, 349});
    rows.push_back({std::to_string(cash), 280, 350, 2, 280, 350, 350, 370});
  }
  return rows;
}

TEST(StrokeFont, EveryTextOfTheGameStandsInsideItsPlace) {
  BlankSurface blank;
  for (const Placement& p : GameTexts()) {
    const LitBox b = blank.Draw(p.x, p.y, p.text, p.size);
    SCOPED_TRACE("\"" + p.text + "\" at (" + std::to_string(p.x) + "," + std::to_string(p.y) +
                 ") size " + std::to_string(p.size));
    ASSERT_FALSE(b.Empty());
    EXPECT_GE(b.minX, p.minX);
    EXPECT_GE(b.minY, p.minY);
    EXPECT_LE(b.maxX, p.maxX);
    EXPECT_LE(b.maxY, p.maxY);
    EXPECT_GE(b.maxX, p.endsAtLeast);
    // Top left: nothing lies left of or above the given point, and capitals start near it.
    EXPECT_GE(b.minX, p.x);
    EXPECT_GE(b.minY, p.y);
    EXPECT_LE(b.minY - p.y, 2 * p.size);
    EXPECT_LE(b.maxX, p.x + Triplex().TextWidth(p.text, p.size));
  }
}

TEST(StrokeFont, DollarSignsLieInsideTheBagBodies) {
  struct Bag {
    int signX, signY, bodyX, bodyY;
  };
  for (const Bag bag : {Bag{120, 117, 125, 130}, Bag{510, 108, 515, 121}}) {
    Surface body;
    body.FillEllipse(bag.bodyX, bag.bodyY, 17, 15);
    BlankSurface sign;
    sign.s.SetTextStyle(kTriplexFont, kHorizDir, 3);
    sign.s.OutTextXY(bag.signX, bag.signY, "$");
    int lit = 0;
    for (int y = 0; y < Surface::kHeight; ++y) {
      for (int x = 0; x < Surface::kWidth; ++x) {
        if (sign.s.GetPixel(x, y) == 0) continue;
        ++lit;
        EXPECT_NE(body.GetPixel(x, y), 0)
            << "sign pixel (" << x << "," << y << ") outside the body";
      }
    }
    EXPECT_GT(lit, 20);
  }
}

TEST(StrokeFont, TextTakesTheColourItIsDrawnIn) {
  BlankSurface blank;
  blank.s.SetColor(4);
  blank.s.SetTextStyle(kTriplexFont, kHorizDir, 2);
  blank.s.OutTextXY(120, 320, "Red`s Cash:   $");
  DrawText(blank.s, 120, 350, "Green`s Cash: $", 2, 9);
  EXPECT_EQ(blank.s.Colour(), 4);  // drawing in another colour leaves the current one alone
  int red = 0, other = 0;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      const int c = blank.s.GetPixel(x, y);
      if (c == 0) continue;
      if (y < 345) {
        red += c == 4;
        other += c != 4;
      } else {
        other += c != 9;
      }
    }
  }
  EXPECT_GT(red, 100);
  EXPECT_EQ(other, 0);
}

TEST(StrokeFont, CharactersWithoutGlyphDrawNothingAndTakeNoRoom) {
  const std::string plain = "AB C";
  const std::string mixed = std::string("A\x01") + "B\x7f \x80\xff" + "C\n";
  Surface a, b;
  DrawText(a, 100, 100, plain, 3, 15);
  DrawText(b, 100, 100, mixed, 3, 15);
  EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + Surface::kWidth * Surface::kHeight, b.Pixels()));
  EXPECT_EQ(Triplex().TextWidth(mixed, 3), Triplex().TextWidth(plain, 3));
}

TEST(StrokeFont, ClipsAtTheEdgesExactlyAsIfTheSurfaceWereLarger) {
  // A text pushed over an edge shows exactly the part of the same text drawn further in: text
  // moves by whole pixels, and clipping cuts, never bends, its strokes.
  const std::string text = "Zelbarrovantine $";
  for (const bool topLeft : {true, false}) {
    for (int size : {2, 4, 10}) {
      // The cut copy straddles the top left or bottom right corner by half its width and height.
      const int w = Triplex().TextWidth(text, size), h = 8 * size;
      const int cutX = topLeft ? -w / 2 : Surface::kWidth - w / 2;
      const int cutY = topLeft ? -h / 2 : Surface::kHeight - h / 2;
      const int wholeX = 20, wholeY = topLeft ? 10 : 250;
      const int dx = cutX - wholeX, dy = cutY - wholeY;
      SCOPED_TRACE("size " + std::to_string(size) + (topLeft ? " top left" : " bottom right"));
      Surface whole, cut;
      DrawText(whole, wholeX, wholeY, text, size, 15);
      DrawText(cut, cutX, cutY, text, size, 15);
      int lit = 0;
      for (int y = 0; y < Surface::kHeight; ++y) {
        for (int x = 0; x < Surface::kWidth; ++x) {
          const int wx = x - dx, wy = y - dy;
          if (!Surface::Inside(wx, wy)) continue;
          lit += cut.GetPixel(x, y) != 0;
          ASSERT_EQ(cut.GetPixel(x, y), whole.GetPixel(wx, wy)) << "at (" << x << "," << y << ")";
        }
      }
      EXPECT_GT(lit, 0);
    }
  }
}

TEST(StrokeFont, ExtremeCoordinatesDrawNothingAndDoNotOverflow) {
  const std::string longText(20000, 'W');
  const int points[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX},
                           {INT_MAX, INT_MIN}, {INT_MAX, 100},     {INT_MIN, 100},
                           {100, INT_MAX},     {100, INT_MIN},     {INT_MAX - 10, 0},
                           {640, 0},           {0, 480},           {-100000, -100000}};
  for (const auto& p : points) {
    for (int size : {1, 2, 10}) {
      BlankSurface blank;
      DrawText(blank.s, p[0], p[1], "Zelbarrovantine $", size, 15);
      DrawText(blank.s, p[0], p[1], longText, size, 15);
      EXPECT_TRUE(TakeLitBox(blank.s).Empty()) << p[0] << "," << p[1] << " size " << size;
    }
  }
  // Sizes out of range are clamped, not trusted.
  for (int size : {INT_MIN, -1, 0, 11, INT_MAX}) {
    BlankSurface blank;
    DrawText(blank.s, 10, 10, "Zb", size, 15);
    const LitBox b = TakeLitBox(blank.s);
    EXPECT_FALSE(b.Empty());
    EXPECT_EQ(Triplex().TextWidth("Zb", size), Triplex().TextWidth("Zb", size < 1 ? 1 : 10));
  }
}

// --- Damaged images ---

std::size_t LineStart(const std::vector<unsigned char>& image, int line) {
  std::size_t pos = 0;
  for (int i = 0; i < line; ++i) {
    while (image.at(pos) != '\n') ++pos;
    ++pos;
  }
  return pos;
}

struct Damage {
  const char* what;
  std::function<void(std::vector<unsigned char>&)> apply;
};

std::vector<Damage> Damages() {
  return {
      {"empty", [](auto& im) { im.clear(); }},
      {"truncated in the middle", [](auto& im) { im.resize(im.size() / 2); }},
      {"truncated inside the last record", [](auto& im) { im.resize(im.size() - 10); }},
      {"last line break cut", [](auto& im) { im.pop_back(); }},
      {"vertex count raised", [](auto& im) { im.at(LineStart(im, 0) + 7) = '2'; }},
      {"vertex count lowered", [](auto& im) { im.at(LineStart(im, 1) + 7) = '3'; }},
      {"vertex count zero", [](auto& im) { im.at(LineStart(im, 0) + 7) = '0'; }},
      {"vertex count not a number", [](auto& im) { im.at(LineStart(im, 1) + 6) = 'x'; }},
      {"glyph number not a number", [](auto& im) { im.at(LineStart(im, 5) + 2) = '#'; }},
      {"control byte in a vertex", [](auto& im) { im.at(LineStart(im, 33) + 12) = 0x01; }},
      {"NUL byte in a vertex", [](auto& im) { im.at(LineStart(im, 40) + 20) = 0; }},
      {"high byte in a vertex", [](auto& im) { im.at(LineStart(im, 60) + 11) = 0xFF; }},
      {"coordinate out of range", [](auto& im) { im.at(LineStart(im, 33) + 12) = '~'; }},
      {"pen-up pair damaged",
       [](auto& im) {
         const std::size_t start = LineStart(im, 1);
         std::size_t pos = start + 8;
         while (!(im.at(pos) == ' ' && im.at(pos + 1) == 'R')) pos += 2;
         im.at(pos + 1) = 'S';
       }},
      {"bounds the wrong way round", [](auto& im) { std::swap(im.at(8), im.at(9)); }},
      {"a glyph missing",
       [](auto& im) {
         im.erase(im.begin() + static_cast<long>(LineStart(im, 10)),
                  im.begin() + static_cast<long>(LineStart(im, 11)));
       }},
      {"a glyph too many",
       [](auto& im) {
         const std::vector<unsigned char> line(im.begin() + static_cast<long>(LineStart(im, 10)),
                                               im.begin() + static_cast<long>(LineStart(im, 11)));
         im.insert(im.end(), line.begin(), line.end());
       }},
      {"text after the last glyph", [](auto& im) { im.push_back('x'); }},
      {"blank line between glyphs",
       [](auto& im) { im.insert(im.begin() + static_cast<long>(LineStart(im, 3)), '\n'); }},
      {"lone carriage return", [](auto& im) { im.at(LineStart(im, 4) - 1) = '\r'; }},
  };
}

TEST(StrokeFont, RefusesDamagedImagesAndStaysEmpty) {
  for (const Damage& d : Damages()) {
    SCOPED_TRACE(d.what);
    std::vector<unsigned char> image = ImageCopy();
    d.apply(image);
    ASSERT_NE(image, ImageCopy());

    StrokeFont font;
    ASSERT_TRUE(font.Load(kTriplexFontImage, kTriplexFontImageSize));
    EXPECT_FALSE(font.Load(image.data(), image.size()));  // a refused image empties a loaded font
    EXPECT_FALSE(font.Loaded());
    EXPECT_EQ(font.TextWidth("Red WINS!", 4), 0);
    Surface s;
    s.TakeDirty();
    font.Draw(s, 100, 100, "Red WINS!", 4);
    EXPECT_TRUE(s.TakeDirty().Empty());

    // The game's registration reports the refusal, and the surface then has no font.
    HeadlessHost host;
    Machine machine(host);
    EXPECT_LT(RegisterFont(image.data(), image.size()), 0);
    EXPECT_FALSE(machine.font.Loaded());
  }
  StrokeFont font;
  EXPECT_FALSE(font.Load(nullptr, 0));
  EXPECT_FALSE(font.Load(nullptr, 100));
  HeadlessHost host;
  Machine machine(host);
  EXPECT_GE(RegisterFont(kTriplexFontImage, kTriplexFontImageSize), 0);
}

TEST(StrokeFont, SurvivesRandomDamage) {
  // Random bytes overwritten and random cuts: the image is refused, or, where the damage happens
  // to leave well-formed records, drawn without reading or writing out of bounds.
  std::mt19937 random(20261222);
  int refused = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<unsigned char> image = ImageCopy();
    const int hits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < hits; ++i)
      image[random() % image.size()] = static_cast<unsigned char>(random());
    if (trial % 3 == 0) image.resize(random() % (image.size() + 1));
    StrokeFont font;
    if (!font.Load(image.data(), image.size())) {
      ++refused;
      EXPECT_FALSE(font.Loaded());
      continue;
    }
    Surface s;
    font.Draw(s, 0, 0, "Zelbarrovantine $1001 ~!@#", static_cast<int>(random() % 10) + 1);
  }
  EXPECT_GT(refused, 1000);
}

TEST(StrokeFont, AcceptsRecordsContinuedOnFollowingLinesAndCrLf) {
  // The same glyphs with every record wrapped at 72 columns, then with DOS line ends.
  std::vector<unsigned char> wrapped, crlf;
  int column = 0;
  for (unsigned char c : ImageCopy()) {
    if (c == '\n') {
      column = 0;
    } else if (column == 72) {
      wrapped.push_back('\n');
      column = 0;
    }
    wrapped.push_back(c);
    if (c != '\n') ++column;
  }
  for (unsigned char c : ImageCopy()) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  ASSERT_GT(wrapped.size(), kTriplexFontImageSize);
  for (const auto* image : {&wrapped, &crlf}) {
    StrokeFont font;
    ASSERT_TRUE(font.Load(image->data(), image->size()));
    Surface a, b;
    font.Draw(a, 20, 20, "Zelbarrovantine $1001", 4);
    DrawText(b, 20, 20, "Zelbarrovantine $1001", 4, 15);
    EXPECT_TRUE(
        std::equal(a.Pixels(), a.Pixels() + Surface::kWidth * Surface::kHeight, b.Pixels()));
  }
}

}  // namespace
}  // namespace zb
