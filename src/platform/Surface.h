// The graphics surface: a 640 by 480 framebuffer of colour indices, the palette entries and DAC
// registers behind them, the raster primitives and stroked text. Every read outside the surface
// gives 0 and every write outside it is dropped, whatever the coordinates.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/StrokeFont.h"

namespace zb {


struct Rgb6 {
  std::uint8_t r, g, b;  // 0 .. 63 each
  bool operator==(const Rgb6&) const = default;
};

// A 6-bit DAC level as an 8-bit display level, exactly: 0 gives 0 and 63 gives 255.
constexpr std::uint8_t Scale6To8(std::uint8_t level) {
  return static_cast<std::uint8_t>((level * 255 + 31) / 63);
}

// The rectangle of pixels changed since the host last showed the frame (empty when x1 > x2).
struct DirtyRect {
  // Empty is kept as an inverted rectangle, so that growing it to take a pixel needs no test.
  int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
  bool Empty() const { return x1 > x2; }
};

// The changed columns of one row, x1 to x2 (none when x1 > x2).
struct RowSpan {
  std::int16_t x1 = INT16_MAX, x2 = -1;
  bool Empty() const { return x1 > x2; }
  bool operator==(const RowSpan&) const = default;
};

class Surface : public StrokeSink {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kPaletteSize = 16;
  static constexpr int kDacSize = 64;
  // Bytes of a saved image ahead of its pixels: width and height, 16 bits each, low byte first;
  // then one colour index per pixel, row by row.
  static constexpr int kImageHeader = 4;

  Surface();

  // Back to the state right after the mode is set: every pixel 0, default palette and DAC,
  // colour 15, solid fill in 15, default text style.
  void Reset();

  // --- Settings ---
  void SetBkColor(int colour);                   // palette entry 0 takes entry `colour`'s register
  void SetRGBPalette(int reg, int r, int g, int b);
  void SetColor(int colour) { colour_ = static_cast<std::uint8_t>(colour & 15); }
  void SetFillStyle(int pattern, int colour);    // only pattern 1 (solid) is used
  void SetTextStyle(int font, int direction, int size);
  void SetFont(const StrokeFont* font) { font_ = font; }
  int Colour() const { return colour_; }
  int FillColour() const { return fillColour_; }
  int TextSize() const { return textSize_; }

  // --- Drawing; all clipped to the surface ---
  void PutPixel(int x, int y, int colour) {
    if (Inside(x, y)) {
      pixels_[Index(x, y)] = static_cast<std::uint8_t>(colour & 15);
      Touch(x, y, x, y);
    }
  }
  int GetPixel(int x, int y) const { return Inside(x, y) ? pixels_[Index(x, y)] : 0; }
  void Line(int x1, int y1, int x2, int y2);        // current colour, both ends included
  // The font's strokes: lines in the current colour.
  void Stroke(int x1, int y1, int x2, int y2) override { Line(x1, y1, x2, y2); }
  void Bar(int x1, int y1, int x2, int y2);         // fill colour, no outline, corners included
  void Rectangle(int x1, int y1, int x2, int y2);   // four edges in the current colour
  void FillEllipse(int x, int y, int rx, int ry);   // filled, then outlined
  void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
  void OutTextXY(int x, int y, std::string_view text);  // top left at (x, y)
  void ClearViewPort();

  // --- Saved images ---
  static std::size_t ImageSize(int x1, int y1, int x2, int y2);
  // Writes ImageSize(x1, y1, x2, y2) bytes into `buffer`; pixels outside the surface read 0.
  void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer) const;
  // Exclusive-or of the saved indices onto the screen, top left at (x, y).
  void PutImageXor(int x, int y, const std::uint8_t* buffer);

  // --- For the host: what is shown ---
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  int PaletteEntry(int index) const { return palette_[index & 15]; }
  Rgb6 DacRegister(int reg) const { return dac_[reg & 63]; }
  // The colour that index `index` shows now.
  Rgb6 ShownColour(int index) const { return dac_[palette_[index & 15]]; }
  // What changed since the last TakeChanges: pixels in `dirty`, and whether the colours changed.
  DirtyRect TakeDirty() {
    DirtyRect d = dirty_;
    for (int y = d.y1; y <= d.y2; ++y) rows_[static_cast<std::size_t>(y)] = RowSpan{};
    dirty_ = DirtyRect{};
    return d;
  }
  // TakeDirty, and the changed columns of each row of the rectangle into `rows` (rows outside
  // it are left as they were): a tick's trail columns and a cash board far below them share a
  // rectangle that is mostly unchanged.
  DirtyRect TakeDirtyRows(std::array<RowSpan, kHeight>& rows) {
    for (int y = dirty_.y1; y <= dirty_.y2; ++y) rows[static_cast<std::size_t>(y)] = rows_[static_cast<std::size_t>(y)];
    return TakeDirty();
  }
  bool TakeColoursChanged() {
    bool changed = coloursChanged_;
    coloursChanged_ = false;
    return changed;
  }
  bool Changed() const { return !dirty_.Empty() || coloursChanged_; }

  static bool Inside(int x, int y) {
    return static_cast<unsigned>(x) < kWidth && static_cast<unsigned>(y) < kHeight;
  }

 private:
  static std::size_t Index(int x, int y) { return static_cast<std::size_t>(y) * kWidth + x; }
  // Marks (x1, y1) .. (x2, y2), corners included and on the surface, as changed.
  void Touch(int x1, int y1, int x2, int y2) {
    dirty_.x1 = x1 < dirty_.x1 ? x1 : dirty_.x1;
    dirty_.y1 = y1 < dirty_.y1 ? y1 : dirty_.y1;
    dirty_.x2 = x2 > dirty_.x2 ? x2 : dirty_.x2;
    dirty_.y2 = y2 > dirty_.y2 ? y2 : dirty_.y2;
    for (int y = y1; y <= y2; ++y) {
      RowSpan& row = rows_[static_cast<std::size_t>(y)];
      if (x1 < row.x1) row.x1 = static_cast<std::int16_t>(x1);
      if (x2 > row.x2) row.x2 = static_cast<std::int16_t>(x2);
    }
  }
  void HorizontalSpan(int x1, int x2, int y, std::uint8_t colour);

  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
  std::array<std::uint8_t, kPaletteSize> palette_{};
  std::array<Rgb6, kDacSize> dac_{};
  std::uint8_t colour_ = 15;
  std::uint8_t fillColour_ = 15;
  int textSize_ = 1;
  const StrokeFont* font_ = nullptr;
  DirtyRect dirty_{};
  std::array<RowSpan, kHeight> rows_{};  // the changed columns of each row within dirty_
  bool coloursChanged_ = true;
};

}  // namespace zb
