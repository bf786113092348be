// The Triplex stroked font: glyphs made of line strokes, parsed from an image held in the
// program (Hershey Roman Triplex data, embedded at build time) and drawn as lines into a sink (the
// surface), so the font knows nothing of what it draws on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zb {

// What the font draws into: a bounded area of width by height pixels that takes lines.
class StrokeSink {
 public:
  StrokeSink(int width, int height) : width_(width), height_(height) {}
  virtual ~StrokeSink() = default;
  StrokeSink(const StrokeSink&) = default;
  StrokeSink& operator=(const StrokeSink&) = default;
  // A line from (x1, y1) to (x2, y2), both ends included, in the sink's own colour.
  virtual void Stroke(int x1, int y1, int x2, int y2) = 0;
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
};

class StrokeFont {
 public:
  static constexpr int kFirstChar = 32;  // the image's glyphs stand for 32 .. 127, in order
  static constexpr int kGlyphCount = 96;
  static constexpr int kLastDrawnChar = 126;
  static constexpr int kMinSize = 1, kMaxSize = 10;

  // Parses a font image in the Hershey text format: one record per glyph, a 5-column number,
  // a 3-column vertex count (the bounds pair included), the left and right bounds, then the
  // vertices, " R" lifting the pen; a record may continue on following lines. Exactly 96
  // records, each ending in a line break. True when the image is sound; otherwise false, and
  // the font is left empty. Reads nothing outside [image, image + size).
  bool Load(const unsigned char* image, std::size_t size);
  bool Loaded() const { return loaded_; }

  // Draws `text` at character size `size` (clamped to 1 .. 10) into `sink`, horizontally, with
  // (x, y) the top left of the text: the first glyph's left bound and the font's top line, which
  // the tallest Triplex glyphs reach, so nothing of a text lies left of x or above y. Characters
  // outside 32 .. 126 have no glyph here: they draw nothing and take no room. Safe at any
  // coordinates: glyphs wholly outside the sink's area are skipped, and every stroke handed to
  // the sink has end points within an int.
  void Draw(StrokeSink& sink, int x, int y, std::string_view text, int size) const;

  // Pixels from the text's left edge to the end of its last advance at `size`, with the same
  // rounding as Draw (0 for an empty font or text; characters without a glyph count 0).
  int TextWidth(std::string_view text, int size) const;

  // Pixels per 100 font units at `size` (clamped to 1 .. 10).
  static int ScalePercent(int size);

 private:
  // A stroke in pixels, from the glyph's origin: the left bound on the text's top line. A stroke
  // of one vertex (a dot) has both ends equal.
  struct PixelSegment {
    std::int16_t x1, y1, x2, y2;
  };
  // The pixels lit by a glyph, from its origin.
  struct GlyphBox {
    std::int16_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  };
  struct SizedGlyph {
    std::uint32_t firstSegment = 0, segmentCount = 0;
    GlyphBox box;  // minX > maxX for a glyph without strokes
  };
  // The whole font pre-scaled for one character size, so drawing needs no arithmetic per stroke.
  // Strokes that fall on the same pixels at this size are kept once.
  struct SizedFont {
    std::vector<PixelSegment> segments;  // each glyph's strokes, in glyph order
    std::array<SizedGlyph, kGlyphCount> glyphs{};
  };

  void Clear();

  bool loaded_ = false;
  std::array<std::int32_t, kGlyphCount> advance_{};  // right bound minus left bound, in font units
  std::array<SizedFont, kMaxSize> sized_{};
};

}  // namespace zb
