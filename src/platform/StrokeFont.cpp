// The Triplex stroked font: parses the Hershey glyph records held in the program, refusing a
// damaged image, pre-scales every glyph for each character size and draws text as lines into a
// sink, safe at any coordinates.
#include "platform/StrokeFont.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zb {

namespace {

// A vertex is a pair of characters, each the coordinate plus 'R'. The Triplex glyphs stay within
// 16 units of the centre; anything beyond 40 is not a glyph of this kind of font.
constexpr int kCoordinateOrigin = 'R';
constexpr int kCoordinateLimit = 40;
// The font's top line, in its own units (y grows downwards): the tallest glyphs (brackets, the
// bars of the dollar sign) reach it, four units above the capitals. Text hangs from this line,
// so nothing of a text rises above the point it is drawn at.
constexpr int kTopLine = -16;
// Pixels per 100 font units for sizes 1 .. 10. Size 2 fits the cash board's labels ahead of
// their numbers and the panels' lines inside their frames; size 3 keeps the money bag's sign
// inside the bag's body; size 4 fits the title on its panel.
constexpr int kScalePercent[StrokeFont::kMaxSize] = {42, 58, 75, 104, 130, 156, 182, 208, 260, 312};

constexpr int ClampSize(int size) {
  return std::clamp(size, StrokeFont::kMinSize, StrokeFont::kMaxSize);
}

// units * percent / 100, rounded to the nearest pixel (halves upwards), for either sign.
constexpr std::int64_t ScaleUnits(std::int64_t units, int percent) {
  const std::int64_t scaled = units * percent + 50;
  return scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100);
}
static_assert(ScaleUnits(-1, 50) == 0 && ScaleUnits(-3, 50) == -1 && ScaleUnits(3, 50) == 2);

struct Vertex {
  int x = 0, y = 0;
  bool penUp = false;
};

// Reads the image byte by byte; every read checks the end, so no byte sequence reads past it.
class Reader {
 public:
  Reader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  bool AtEnd() const { return pos_ >= size_; }

  // A fixed-width field of decimal digits, right-aligned after blanks, at least one digit.
  bool Number(int width, int& value) {
    value = 0;
    bool digits = false;
    for (int i = 0; i < width; ++i) {
      if (AtEnd()) return false;
      const unsigned char c = data_[pos_++];
      if (c == ' ' && !digits) continue;
      if (c < '0' || c > '9') return false;
      digits = true;
      value = value * 10 + (c - '0');
    }
    return digits;
  }

  // One line break, "\n" or "\r\n"; false, reading nothing, when there is none here.
  bool LineBreak() {
    if (pos_ < size_ && data_[pos_] == '\n') {
      ++pos_;
      return true;
    }
    if (pos_ + 1 < size_ && data_[pos_] == '\r' && data_[pos_ + 1] == '\n') {
      pos_ += 2;
      return true;
    }
    return false;
  }

  // One vertex of a record. A record may continue on the next line, so one line break ahead of
  // either character is stepped over.
  bool NextVertex(Vertex& v) {
    unsigned char c[2];
    for (unsigned char& ch : c) {
      LineBreak();
      if (AtEnd()) return false;
      ch = data_[pos_++];
    }
    if (c[0] == ' ') {
      v.penUp = true;
      return c[1] == 'R';
    }
    v.penUp = false;
    return Coordinate(c[0], v.x) && Coordinate(c[1], v.y);
  }

 private:
  static bool Coordinate(unsigned char c, int& value) {
    value = static_cast<int>(c) - kCoordinateOrigin;
    return value >= -kCoordinateLimit && value <= kCoordinateLimit;
  }

  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A stroke in font units: x from the glyph's left bound, y from the top line.
struct UnitSegment {
  int x1, y1, x2, y2;
};

// A pixel offset pair packed into 32 bits, so that strokes sort and compare as plain integers.
std::uint64_t PackPoint(std::int16_t x, std::int16_t y) {
  return std::uint64_t{static_cast<std::uint16_t>(x)} << 16 | static_cast<std::uint16_t>(y);
}
std::int16_t UnpackHigh(std::uint64_t point) {
  return static_cast<std::int16_t>((point >> 16) & 0xFFFF);
}
std::int16_t UnpackLow(std::uint64_t point) { return static_cast<std::int16_t>(point & 0xFFFF); }

}  // namespace

int StrokeFont::ScalePercent(int size) { return kScalePercent[ClampSize(size) - 1]; }

void StrokeFont::Clear() {
  loaded_ = false;
  advance_ = {};
  for (SizedFont& sized : sized_) {
    sized.segments.clear();
    sized.segments.shrink_to_fit();
    sized.glyphs = {};
  }
}

bool StrokeFont::Load(const unsigned char* image, std::size_t size) {
  Clear();
  if (image == nullptr) return false;

  Reader reader(image, size);
  std::array<std::int32_t, kGlyphCount> advance{};
  // Glyph g's strokes are strokes[firstStroke[g]] up to strokes[firstStroke[g + 1]].
  std::array<std::size_t, kGlyphCount + 1> firstStroke{};
  std::vector<UnitSegment> strokes;
  std::vector<Vertex> vertices;
  std::vector<std::uint64_t> keys;
  for (int g = 0; g < kGlyphCount; ++g) {
    int number = 0, vertexCount = 0;
    if (!reader.Number(5, number) || !reader.Number(3, vertexCount) || vertexCount < 1) {
      return false;
    }
    Vertex bounds;
    if (!reader.NextVertex(bounds) || bounds.penUp || bounds.x > bounds.y) return false;
    vertices.clear();
    int minX = kCoordinateLimit, maxX = -kCoordinateLimit;
    for (int i = 1; i < vertexCount; ++i) {
      Vertex v;
      if (!reader.NextVertex(v)) return false;
      vertices.push_back(v);
      if (!v.penUp) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
      }
    }
    // Bounds that the strokes overrun are moved out to enclose them, keeping the side bearing
    // the glyph has on its other side (this data set's J has both bounds at -8), so that no
    // letter overprints its neighbour and no stroke stands left of the text's origin.
    int left = bounds.x, right = bounds.y;
    if (minX <= maxX) {
      if (maxX > right) right = maxX + std::max(0, minX - left);
      if (minX < left) left = minX - std::max(0, right - maxX);
    }
    advance[g] = right - left;
    firstStroke[g] = strokes.size();

    bool havePoint = false, strokeHasSegment = false;
    Vertex previous;
    auto endStroke = [&] {
      // A stroke of a single vertex is a dot.
      if (havePoint && !strokeHasSegment) {
        const int px = previous.x - left, py = previous.y - kTopLine;
        strokes.push_back({px, py, px, py});
      }
      havePoint = strokeHasSegment = false;
    };
    for (const Vertex& v : vertices) {
      if (v.penUp) {
        endStroke();
        continue;
      }
      if (havePoint) {
        strokes.push_back({previous.x - left, previous.y - kTopLine, v.x - left, v.y - kTopLine});
        strokeHasSegment = true;
      }
      previous = v;
      havePoint = true;
    }
    endStroke();
    if (!reader.LineBreak()) return false;
  }
  if (!reader.AtEnd()) return false;
  firstStroke[kGlyphCount] = strokes.size();

  // Scale every stroke once per size. Coordinates are within 160 units of the origin and the
  // largest scale is 3.12, so every pixel offset fits 16 bits with room to spare. The Triplex
  // glyphs are drawn with several parallel strokes that merge at small sizes; each stroke is put
  // in one direction so that copies which merge are found and kept once.
  for (int s = 0; s < kMaxSize; ++s) {
    SizedFont& sized = sized_[s];
    sized.segments.reserve(strokes.size());
    auto px = [&](int units) {
      return static_cast<std::int16_t>(ScaleUnits(units, kScalePercent[s]));
    };
    for (int g = 0; g < kGlyphCount; ++g) {
      const std::size_t first = sized.segments.size();
      keys.clear();
      for (std::size_t i = firstStroke[g]; i < firstStroke[g + 1]; ++i) {
        const UnitSegment& u = strokes[i];
        std::uint64_t a = PackPoint(px(u.x1), px(u.y1)), b = PackPoint(px(u.x2), px(u.y2));
        if (b < a) std::swap(a, b);
        keys.push_back(a << 32 | b);
      }
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      for (const std::uint64_t key : keys) {
        sized.segments.push_back(
            {UnpackHigh(key >> 32), UnpackLow(key >> 32), UnpackHigh(key), UnpackLow(key)});
      }

      SizedGlyph& glyph = sized.glyphs[g];
      glyph.firstSegment = static_cast<std::uint32_t>(first);
      glyph.segmentCount = static_cast<std::uint32_t>(sized.segments.size() - first);
      GlyphBox box{
          std::numeric_limits<std::int16_t>::max(), std::numeric_limits<std::int16_t>::max(),
          std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::min()};
      for (std::size_t i = first; i < sized.segments.size(); ++i) {
        const PixelSegment& p = sized.segments[i];
        box.minX = std::min({box.minX, p.x1, p.x2});
        box.maxX = std::max({box.maxX, p.x1, p.x2});
        box.minY = std::min({box.minY, p.y1, p.y2});
        box.maxY = std::max({box.maxY, p.y1, p.y2});
      }
      glyph.box = box;  // a glyph without strokes keeps minX > maxX and is never drawn
    }
    sized.segments.shrink_to_fit();
  }
  advance_ = advance;
  loaded_ = true;
  return true;
}

void StrokeFont::Draw(StrokeSink& sink, int x, int y, std::string_view text, int size) const {
  if (!loaded_) return;
  const int percent = ScalePercent(size);
  const SizedFont& sized = sized_[ClampSize(size) - 1];
  // The pen runs in font units and each glyph's origin is rounded from it, so spacing never
  // drifts along a text. All positions are 64-bit: a text may start anywhere an int can point.
  std::int64_t pen = 0;
  for (const char ch : text) {
    const int c = static_cast<unsigned char>(ch);
    if (c < kFirstChar || c > kLastDrawnChar) continue;
    const int g = c - kFirstChar;
    const std::int64_t ox = std::int64_t{x} + ScaleUnits(pen, percent);
    const std::int64_t oy = y;
    pen += advance_[g];
    const SizedGlyph& glyph = sized.glyphs[g];
    const GlyphBox& box = glyph.box;
    if (box.minX > box.maxX) continue;
    if (ox + box.maxX < 0 || ox + box.minX >= sink.Width() || oy + box.maxY < 0 ||
        oy + box.minY >= sink.Height()) {
      continue;
    }
    // The glyph touches the sink's area and its offsets are small, so its origin is near the
    // area and every end point fits an int.
    const int gx = static_cast<int>(ox), gy = static_cast<int>(oy);
    const PixelSegment* segment = sized.segments.data() + glyph.firstSegment;
    for (std::uint32_t i = 0; i < glyph.segmentCount; ++i, ++segment) {
      sink.Stroke(gx + segment->x1, gy + segment->y1, gx + segment->x2, gy + segment->y2);
    }
  }
}

int StrokeFont::TextWidth(std::string_view text, int size) const {
  if (!loaded_) return 0;
  std::int64_t units = 0;
  for (const char ch : text) {
    const int c = static_cast<unsigned char>(ch);
    if (c >= kFirstChar && c <= kLastDrawnChar) units += advance_[c - kFirstChar];
  }
  const std::int64_t pixels = ScaleUnits(units, ScalePercent(size));
  return static_cast<int>(std::min<std::int64_t>(pixels, std::numeric_limits<int>::max()));
}

}  // namespace zb
