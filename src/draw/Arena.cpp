// The arena: a parallelogram in oblique projection, its side walls slanting down to the right,
// every wall a row of posts of a white top over 10 face pixels; the tops are what riders hit.
#include "draw/Draw.h"
#include "platform/Platform.h"

namespace zb {
namespace {

constexpr int kFaceRows = 10;

// DAC registers behind the four wall faces (indices 6, 13, 5 and 14), as red, green, blue.
constexpr int kFarWallRegister = 20;
constexpr int kRightWallRegister = 61;
constexpr int kNearWallRegister = 5;
constexpr int kLeftWallRegister = 62;

// One post: its face in the current colour, then its white top.
void DrawPost(int x, int top) {
  Line(x, top, x, top + kFaceRows);
  PutPixel(x, top, kWhite);
}

}  // namespace

void DrawArena(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  SetRGBPalette(kFarWallRegister, 37, 27, 0);
  SetRGBPalette(kRightWallRegister, 40, 30, 0);
  SetRGBPalette(kNearWallRegister, 50, 50, 0);
  SetRGBPalette(kLeftWallRegister, 60, 60, 0);

  // Where walls meet, the later post replaces the earlier one; the order keeps every white top.
  const int depth = y2 - y1;
  SetColor(kFarWall);
  for (int x = x1; x <= x2; ++x) DrawPost(x, y1);
  for (int k = 0; k <= depth; ++k) {
    const int y = y1 + k;
    SetColor(kLeftWall);
    DrawPost(x1 + k, y);
    SetColor(kRightWall);
    DrawPost(x2 + k, y);
  }
  SetColor(kNearWall);
  for (int x = x1 + depth; x <= x2 + depth; ++x) DrawPost(x, y2);
}

}  // namespace zb
