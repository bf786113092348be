// The Triplex stroked font: glyphs made of line strokes, parsed from an image held in the
// program (Hershey Roman Triplex data, embedded at build time) and drawn with the surface's lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zb {

class Surface;

extern const unsigned char kTriplexFontImage[];
extern const std::size_t kTriplexFontImageSize;

class StrokeFont {
 public:
  // Parses a font image. False, leaving the font empty, when the image is damaged.
  bool Load(const unsigned char* image, std::size_t size);
  bool Loaded() const { return loaded_; }
  // Draws `text` at character size `size` in `colour`, its top left at (x, y).
  void Draw(Surface& surface, int x, int y, std::string_view text, int size, int colour) const;
  // Pixels from the text's left edge to the end of its advance at `size`.
  int TextWidth(std::string_view text, int size) const;

 private:
  bool loaded_ = false;
  // Filled by Load; the font helper owns the layout of the glyph data.
  struct Glyph {
    std::int8_t left = 0, right = 0;
    std::uint32_t firstPoint = 0, pointCount = 0;
  };
  std::array<Glyph, 96> glyphs_{};
  std::vector<std::array<std::int8_t, 2>> points_;
};

}  // namespace zb
