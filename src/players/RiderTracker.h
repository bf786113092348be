// Follows one rider across the screen, as a player's eye does: from its start point at a fresh
// round, each tick's new white head one step on, straight ahead or to a side.
#pragma once

#include <array>

#include "players/Field.h"

namespace zb::players {

class RiderTracker {
 public:
  explicit RiderTracker(RiderId side) : side_(side) {}

  // The rider stands at its start point heading Up, before the round's first tick.
  void StartRound(const Sight& sight);
  // Finds the head that the last tick drew. `expected` is the heading the rider most likely took
  // (the one its player asked for); it decides between two heads that both fit. Gives false,
  // and knows nothing more until the next round, when no head fits.
  bool FollowTick(const Sight& sight, zb::Heading expected);

  bool Known() const { return known_; }
  Cell Head() const { return head_; }
  zb::Heading Heading() const { return heading_; }
  RiderId Rider() const { return side_; }
  // Ticks played in this round so far, as counted from the heads seen.
  int Ticks() const { return ticks_; }

 private:
  void NoteCandidates(const Sight& sight);

  RiderId side_;
  bool known_ = false;
  Cell head_{};
  zb::Heading heading_ = zb::Heading::Up;
  int ticks_ = 0;
  // The colours of the points the next head can land on, and of the pixel under each, as they
  // were before that tick.
  std::array<int, kHeadingCount> before_{};
  std::array<int, kHeadingCount> beforeBelow_{};
};

}  // namespace zb::players
