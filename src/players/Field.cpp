// How a fresh round looks to a player.
#include "players/Field.h"

namespace zb::players {

bool LooksLikeFreshRound(const Sight& sight) {
  const Surface& screen = sight.Screen();
  // The outline's four corners.
  if (screen.GetPixel(0, 0) != kWhite || screen.GetPixel(kRightA, 0) != kWhite ||
      screen.GetPixel(kNearD, kNearD) != kWhite || screen.GetPixel(kRightA + kNearD, kNearD) != kWhite) {
    return false;
  }
  // A first move can go Up, Left or Right (Down would reverse the start heading); its head is
  // drawn white and, whatever the bag or the other rider later puts over it, never shows floor
  // again in that round.
  for (RiderId side : {RiderId::Red, RiderId::Green}) {
    const Cell start = StartCell(side);
    for (Heading dir : {Heading::Up, Heading::Left, Heading::Right}) {
      if (sight.At(Move(start, dir)) != 0) return false;
    }
  }
  return true;
}

}  // namespace zb::players
