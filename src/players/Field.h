// The arena as a player sees it on the screen: its field points and their pixels, what kills,
// what pays, how the riders move and where they start, and how a fresh round looks. Everything
// here is what a player learns by watching the game; nothing reads the game's own state.
#pragma once

#include <cstdint>

#include "platform/KeyCodes.h"
#include "platform/Surface.h"

namespace zb::players {

// The two riders, as the keyboard knows them: Red on the arrows, Green on W, X, A and D.
enum class Side : std::uint8_t { Red, Green };
constexpr Side Other(Side side) { return side == Side::Red ? Side::Green : Side::Red; }

// A direction of travel, in the sense of the arrows: Up is away from the viewer.
enum class Dir : std::uint8_t { Up, Down, Left, Right };
constexpr Dir kDirs[] = {Dir::Up, Dir::Down, Dir::Left, Dir::Right};
constexpr Dir Reverse(Dir d) {
  switch (d) {
    case Dir::Up: return Dir::Down;
    case Dir::Down: return Dir::Up;
    case Dir::Left: return Dir::Right;
    case Dir::Right: return Dir::Left;
  }
  return d;
}
// The two right-angle turns from `d`.
constexpr Dir TurnA(Dir d) { return d == Dir::Up || d == Dir::Down ? Dir::Left : Dir::Up; }
constexpr Dir TurnB(Dir d) { return d == Dir::Up || d == Dir::Down ? Dir::Right : Dir::Down; }

// A field point: `a` pixels from the arena's left side, `d` from its far side. The arena is seen
// in an oblique projection, so the point shows at screen pixel (a + d, d), and every move of a
// rider is one step along a or d: Up and Down change d, Left and Right change a.
struct Cell {
  int a = 0, d = 0;
  bool operator==(const Cell&) const = default;
};
constexpr Cell Move(Cell c, Dir dir, int n = 1) {
  switch (dir) {
    case Dir::Up: return Cell{c.a, c.d - n};
    case Dir::Down: return Cell{c.a, c.d + n};
    case Dir::Left: return Cell{c.a - n, c.d};
    case Dir::Right: return Cell{c.a + n, c.d};
  }
  return c;
}
constexpr int ScreenX(Cell c) { return c.a + c.d; }
constexpr int ScreenY(Cell c) { return c.d; }
constexpr Cell CellAt(int x, int y) { return Cell{x - y, y}; }

// The arena's white outline: the far wall on d = 0, the near wall on d = kNearD, the side walls
// on a = 0 and a = kRightA. Riders ride on the points inside it.
constexpr int kRightA = 380, kNearD = 250;
constexpr int kFieldWidth = kRightA + 1, kFieldDepth = kNearD + 1;
constexpr bool Inside(Cell c) { return c.a >= 1 && c.a < kRightA && c.d >= 1 && c.d < kNearD; }

// Colours a player tells apart: white tops kill, the bag's own two colours pay, and each rider's
// trail has a light colour (laid going Up or Down) and a dark one (Left or Right).
constexpr int kWhite = 15;
constexpr int kBagDark = 3, kBagLight = 11;
constexpr bool IsBagColour(int c) { return c == kBagDark || c == kBagLight; }
constexpr int TrailColour(Side side, Dir dir) {
  const bool light = dir == Dir::Up || dir == Dir::Down;
  if (side == Side::Red) return light ? 12 : 4;
  return light ? 10 : 2;
}

// Where each round starts: both riders heading Up from these points.
constexpr Cell StartCell(Side side) { return side == Side::Red ? CellAt(350, 150) : CellAt(300, 150); }

// The key a player presses to ask its rider for `dir`.
constexpr KeyPress KeyFor(Side side, Dir dir) {
  if (side == Side::Red) {
    switch (dir) {
      case Dir::Up: return ExtendedKey(kScanUp);
      case Dir::Down: return ExtendedKey(kScanDown);
      case Dir::Left: return ExtendedKey(kScanLeft);
      case Dir::Right: return ExtendedKey(kScanRight);
    }
  }
  switch (dir) {
    case Dir::Up: return CharKey('w');
    case Dir::Down: return CharKey('x');
    case Dir::Left: return CharKey('a');
    case Dir::Right: return CharKey('d');
  }
  return CharKey(' ');
}

// The screen read as the field: one pixel per field point.
class Sight {
 public:
  explicit Sight(const Surface& screen) : screen_(&screen), pixels_(screen.Pixels()) {}
  const Surface& Screen() const { return *screen_; }
  // The colour of field point `c`, 0 off the screen.
  int At(Cell c) const { return screen_->GetPixel(ScreenX(c), ScreenY(c)); }
  // The same for a point inside the arena, without the bounds test.
  int Inner(int a, int d) const { return pixels_[d * Surface::kWidth + a + d]; }
  // Field row `d` (0 .. kNearD) as screen bytes, from a = 0 on; kFieldWidth of them and a few
  // more are on the screen.
  const std::uint8_t* Row(int d) const { return pixels_ + d * Surface::kWidth + d; }
  // A rider crashes when the pixel it reads ahead is white. Outside the outline counts as solid
  // too: a wall top that the bag hides for a while is no way out worth taking.
  bool Solid(Cell c) const { return !Inside(c) || Inner(c.a, c.d) == kWhite; }

 private:
  const Surface* screen_;
  const std::uint8_t* pixels_;
};

// True on the screen of a round that has not played its first tick: the arena's corners stand
// and every pixel that either rider's first move could draw is still bare floor. From the first
// tick on, each rider's first head leaves a pixel there that never goes back to floor.
bool LooksLikeFreshRound(const Sight& sight);

}  // namespace zb::players
