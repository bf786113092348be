// The arena as a player sees it on the screen: its field points and their pixels, what kills,
// what pays, how the riders move and where they start, and how a fresh round looks. Everything
// here is what a player learns by watching the game; nothing reads the game's own state.
#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "riders/Riders.h"

namespace zb::players {

// The riders (RiderId) and their directions of travel (Heading, Up away from the viewer) are the
// rider table's, which also gives the key a player presses to ask a rider for a heading (KeyFor).

// The two right-angle turns from `d`.
constexpr Heading TurnA(Heading d) { return d == Heading::Up || d == Heading::Down ? Heading::Left : Heading::Up; }
constexpr Heading TurnB(Heading d) { return d == Heading::Up || d == Heading::Down ? Heading::Right : Heading::Down; }

// A field point: `a` pixels from the arena's left side, `d` from its far side. The arena is seen
// in an oblique projection, so the point shows at screen pixel (a + d, d), and every move of a
// rider is one step along a or d: Up and Down change d, Left and Right change a.
struct Cell {
  int a = 0, d = 0;
  bool operator==(const Cell&) const = default;
};
constexpr Cell Move(Cell c, Heading dir, int n = 1) {
  switch (dir) {
    case Heading::Up: return Cell{c.a, c.d - n};
    case Heading::Down: return Cell{c.a, c.d + n};
    case Heading::Left: return Cell{c.a - n, c.d};
    case Heading::Right: return Cell{c.a + n, c.d};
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
constexpr int TrailColour(RiderId side, Heading dir) {
  const bool light = dir == Heading::Up || dir == Heading::Down;
  if (side == RiderId::Red) return light ? 12 : 4;
  return light ? 10 : 2;
}

// Where each round starts: both riders heading Up from these points.
constexpr Cell StartCell(RiderId side) { return side == RiderId::Red ? CellAt(350, 150) : CellAt(300, 150); }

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
