// Finding a rider's new head among the three points one move can reach.
#include "players/RiderTracker.h"

namespace zb::players {

void RiderTracker::StartRound(const Sight& sight) {
  known_ = true;
  head_ = StartCell(side_);
  heading_ = zb::Heading::Up;
  ticks_ = 0;
  NoteCandidates(sight);
}

void RiderTracker::NoteCandidates(const Sight& sight) {
  for (zb::Heading dir : kHeadings) {
    const Cell c = Move(head_, dir);
    before_[HeadingIndex(dir)] = sight.At(c);
    beforeBelow_[HeadingIndex(dir)] = sight.Screen().GetPixel(ScreenX(c), ScreenY(c) + 1);
  }
}

bool RiderTracker::FollowTick(const Sight& sight, zb::Heading expected) {
  if (!known_) return false;
  // A head is drawn white over whatever was there. A point that has just turned white is the
  // best sign; the pixel under it newly painted in this rider's colour for that heading tells
  // it from the other rider's head; the heading asked for, then straight on, break a tie (a
  // rider that turns onto an old trail leaves no new white at all).
  int bestScore = 0;
  zb::Heading best = heading_;
  for (zb::Heading dir : kHeadings) {
    if (dir == Reverse(heading_)) continue;
    const Cell c = Move(head_, dir);
    if (sight.At(c) != kWhite) continue;
    int score = 1;
    const std::size_t i = HeadingIndex(dir);
    if (before_[i] != kWhite) score += 4;
    const int below = sight.Screen().GetPixel(ScreenX(c), ScreenY(c) + 1);
    if (below == TrailColour(side_, dir) && beforeBelow_[i] != below) score += 2;
    if (dir == expected) score += 1;
    if (score > bestScore || (score == bestScore && dir == heading_)) {
      bestScore = score;
      best = dir;
    }
  }
  if (bestScore == 0) {
    known_ = false;
    return false;
  }
  head_ = Move(head_, best);
  heading_ = best;
  ++ticks_;
  NoteCandidates(sight);
  return true;
}

}  // namespace zb::players
