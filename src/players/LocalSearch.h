// The near view, point by point on the screen: how much room a move leads into (a flood fill
// over the points that are not white, cut off after a limit), how far the bag is within that
// room, and whether a rider can live on for a few ticks by the exact rule of the game: each tick
// it moves one step and reads the point one step further on, and white there is a crash.
#pragma once

#include <array>
#include <cstdint>

#include "players/Field.h"

namespace zb::players {

class LocalSearch {
 public:
  static constexpr int kMaxFill = 4096;

  struct Room {
    int cells = 0;         // points reached, at most the limit
    int bagSteps = -1;     // steps from the start to the nearest bag pixel; -1: none reached
    bool Capped(int limit) const { return cells >= limit; }
  };

  // Breadth first from `from`, where a rider stands (white or not), over points inside the
  // outline that are not white and not among `blocked`, stepping only where a rider could (the
  // point beyond a step, along it, is not white), until `limit` (at most kMaxFill) points are
  // reached. The steps to the bag count from `from`.
  Room Fill(const Sight& sight, Cell from, const Cell* blocked, int blockedCount, int limit);
  LocalSearch();

  // Points that may turn white while a rider plays on: `soon` from the next tick, `later` from
  // the one after (the other rider's next heads, and those after them).
  struct Threats {
    const Cell* soon = nullptr;
    int soonCount = 0;
    const Cell* later = nullptr;
    int laterCount = 0;
  };
  // True when a rider that has just moved to `at` heading `dir` can play `depth` more ticks
  // without reading white, or takes the bag on the way. Gives up (true) after `budget` moves tried.
  bool Survives(const Sight& sight, Cell at, Heading dir, int depth, const Threats& threats, int budget);

 private:
  // Points are numbered as their pixels are: row d of the field starts d + 1 pixels further on
  // in each screen row, so the pixel of point (a, d) is d * kRowStep + a, and so is its stamp.
  static constexpr int kRowStep = Surface::kWidth + 1;
  static constexpr std::uint16_t kWall = 0xFFFF;  // the stamp of the outline, never a generation
  static std::size_t Index(Cell c) { return static_cast<std::size_t>(c.d) * kRowStep + static_cast<std::size_t>(c.a); }

  bool SurvivesFrom(const Sight& sight, Cell at, Heading dir, int depth, int tick);
  bool Threatened(Cell c, int tick) const;

  void StampWalls();

  std::array<std::uint16_t, kFieldDepth * kRowStep> stamp_{};
  std::uint16_t generation_ = 0;
  std::array<std::int32_t, kMaxFill> queue_{};
  // The search of Survives: its path so far and what may turn white.
  std::array<Cell, 16> path_{};
  Threats threats_{};
  int budget_ = 0;
};

}  // namespace zb::players
