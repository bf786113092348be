// The sweep for the bag's colours.
#include "players/BagSpotter.h"

#include <algorithm>

namespace zb::players {
namespace {

// Where the bag's picture can lie on the screen: it is put with its top left corner at x 200
// to 369 and y 0 to 199, and is 50 by 54 pixels.
constexpr int kZoneLeft = 200, kZoneTop = 0, kZoneRight = 418, kZoneBottom = 252;
// The sweep's spacing: the bag's coloured part is some 40 pixels across, so a sweep this fine
// meets any bag of which more than a sliver lies on the floor. Each tick sweeps every other row
// of it, the two halves in turn; a bag seen is looked at in full every tick.
constexpr int kSweep = 5;
// Around the pixels the sweep met, how far to look for the rest of the bag's pixels, and how far
// the bag's whole picture (its white pixels over trails too) can reach beyond them.
constexpr int kLook = kSweep + 1;
constexpr int kReach = 12;

}  // namespace

void BagSpotter::AddBlock(int block) {
  if (listed_[static_cast<std::size_t>(block)] || blockCount_ == kMaxBlocks) return;
  listed_[static_cast<std::size_t>(block)] = true;
  blocks_[static_cast<std::size_t>(blockCount_++)] = block;
}

void BagSpotter::ClearBlocks() {
  for (int i = 0; i < blockCount_; ++i) listed_[static_cast<std::size_t>(blocks_[static_cast<std::size_t>(i)])] = false;
  blockCount_ = 0;
}

bool BagSpotter::Look(const Sight& sight) {
  const std::uint8_t* pixels = sight.Screen().Pixels();
  auto at = [pixels](int x, int y) { return pixels[y * Surface::kWidth + x]; };  // all on the screen
  int sx1 = kZoneRight + 1, sy1 = kZoneBottom + 1, sx2 = -1, sy2 = -1;
  if (blockCount_ > 0) {  // last tick's bag: look there in full
    sx1 = x1_ + kReach;
    sy1 = y1_ + kReach;
    sx2 = x2_ - kReach;
    sy2 = y2_ - kReach;
  }
  ClearBlocks();
  half_ = 1 - half_;
  for (int y = kZoneTop + 2 + half_ * kSweep; y <= kZoneBottom; y += 2 * kSweep) {
    for (int x = kZoneLeft + 2; x <= kZoneRight; x += kSweep) {
      if (!IsBagColour(at(x, y))) continue;
      sx1 = std::min(sx1, x);
      sy1 = std::min(sy1, y);
      sx2 = std::max(sx2, x);
      sy2 = std::max(sy2, y);
    }
  }
  if (sx2 < 0) return false;
  // Every pixel around what the sweep met.
  const int x1 = std::max(sx1 - kLook, kZoneLeft), x2 = std::min(sx2 + kLook, kZoneRight);
  const int y1 = std::max(sy1 - kLook, kZoneTop), y2 = std::min(sy2 + kLook, kZoneBottom);
  x1_ = x2 + 1;
  y1_ = y2 + 1;
  x2_ = x1 - 1;
  y2_ = y1 - 1;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (!IsBagColour(at(x, y))) continue;
      const Cell c = CellAt(x, y);
      if (!Inside(c)) continue;
      AddBlock(CoarseMap::BlockOf(c));
      x1_ = std::min(x1_, x);
      y1_ = std::min(y1_, y);
      x2_ = std::max(x2_, x);
      y2_ = std::max(y2_, y);
    }
  }
  if (blockCount_ == 0) return false;
  x1_ = std::max(x1_ - kReach, 0);
  y1_ = std::max(y1_ - kReach, 0);
  x2_ = std::min(x2_ + kReach, Surface::kWidth - 1);
  y2_ = std::min(y2_ + kReach, Surface::kHeight - 1);
  return true;
}

}  // namespace zb::players
