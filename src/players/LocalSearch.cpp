// The flood fill and the few-ticks look ahead over the screen's points.
#include "players/LocalSearch.h"

#include <algorithm>

namespace zb::players {

LocalSearch::LocalSearch() { StampWalls(); }

void LocalSearch::StampWalls() {
  stamp_.fill(0);
  // The outline, and everything right of it in each row: no fill ever enters them.
  for (int d = 0; d < kFieldDepth; ++d) {
    for (int a = 0; a < kRowStep; ++a) {
      if (!Inside(Cell{a, d})) stamp_[Index(Cell{a, d})] = kWall;
    }
  }
}

LocalSearch::Room LocalSearch::Fill(const Sight& sight, Cell from, const Cell* blocked, int blockedCount,
                                    int limit) {
  limit = std::clamp(limit, 1, kMaxFill);
  if (++generation_ == kWall) {  // the stamps wrapped round: start them afresh
    StampWalls();
    generation_ = 1;
  }
  Room room;
  for (int i = 0; i < blockedCount; ++i) {
    if (Inside(blocked[i])) stamp_[Index(blocked[i])] = generation_;
  }
  if (!Inside(from) || stamp_[Index(from)] == generation_) return room;  // blocked
  // The point (0, 0) is on the screen, and every point a fill reads lies within the outline.
  const std::uint8_t* pixels = sight.Row(0);
  std::uint16_t* stamps = stamp_.data();
  const std::uint16_t generation = generation_;
  int head = 0, tail = 0;
  stamps[Index(from)] = generation;
  queue_[static_cast<std::size_t>(tail++)] = static_cast<std::int32_t>(Index(from));
  // Level by level, so that the step count of the first bag pixel met is its distance. A point
  // is entered with the heading of the step into it, and the rider then reads the point beyond:
  // a point boxed in along that heading cannot be entered from that side.
  constexpr int kSteps[4] = {-1, 1, -kRowStep, kRowStep};
  for (int steps = 0; head < tail; ++steps) {
    const int levelEnd = tail;
    for (; head < levelEnd; ++head) {
      const int k = queue_[static_cast<std::size_t>(head)];
      if (room.bagSteps < 0 && IsBagColour(pixels[k])) room.bagSteps = steps;
      for (const int step : kSteps) {
        const int n = k + step;
        if (stamps[n] == generation || stamps[n] == kWall || pixels[n] == kWhite) continue;
        const int beyond = n + step;
        if (stamps[beyond] == kWall || pixels[beyond] == kWhite) continue;
        if (tail == limit) break;
        stamps[n] = generation;
        queue_[static_cast<std::size_t>(tail++)] = n;
      }
    }
  }
  room.cells = tail;
  return room;
}

bool LocalSearch::Threatened(Cell c, int tick) const {
  for (int i = 0; i < threats_.soonCount; ++i) {
    if (threats_.soon[i] == c) return true;
  }
  if (tick >= 2) {
    for (int i = 0; i < threats_.laterCount; ++i) {
      if (threats_.later[i] == c) return true;
    }
  }
  return false;
}

bool LocalSearch::Survives(const Sight& sight, Cell at, Heading dir, int depth, const Threats& threats,
                           int budget) {
  threats_ = threats;
  budget_ = budget;
  depth = std::clamp(depth, 0, static_cast<int>(path_.size()) - 1);
  path_[0] = at;
  return SurvivesFrom(sight, at, dir, depth, 1);
}

bool LocalSearch::SurvivesFrom(const Sight& sight, Cell at, Heading dir, int depth, int tick) {
  if (tick > depth) return true;
  // Straight on first: it is the move most often open, and the search stops at the first way out.
  const Heading order[3] = {dir, TurnA(dir), TurnB(dir)};
  for (Heading next : order) {
    if (--budget_ < 0) return true;
    const Cell step = Move(at, next);
    const Cell ahead = Move(step, next);
    if (sight.Solid(ahead) || Threatened(ahead, tick)) continue;
    // The rider's own heads of this search are white by then too.
    bool own = false;
    for (int i = 0; i < tick && !own; ++i) own = path_[static_cast<std::size_t>(i)] == ahead;
    if (own) continue;
    if (IsBagColour(sight.Inner(ahead.a, ahead.d))) return true;
    path_[static_cast<std::size_t>(tick)] = step;
    if (SurvivesFrom(sight, step, next, depth, tick + 1)) return true;
  }
  return false;
}

}  // namespace zb::players
