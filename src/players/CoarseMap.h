// The field in blocks of 8 by 8 points, for the long view: which blocks hold anything white,
// rebuilt from the screen a band at a time and marked at once where a head is drawn, and the
// breadth-first distances over the open blocks that measure territory and the way to the bag.
#pragma once

#include <array>
#include <cstdint>

#include "players/Field.h"

namespace zb::players {

class CoarseMap {
 public:
  static constexpr int kBlock = 8;
  static constexpr int kColumns = (kFieldWidth + kBlock - 1) / kBlock;  // 48
  static constexpr int kRows = (kFieldDepth + kBlock - 1) / kBlock;     // 32
  // Blocks are numbered over a grid with a border of closed blocks all round, so that a search
  // needs no edge tests: block (column, row) is (row + 1) * kStride + column + 1.
  static constexpr int kStride = kColumns + 2;
  static constexpr int kCount = kStride * (kRows + 2);
  static constexpr std::uint16_t kFar = 0xFFFF;     // not reached
  static constexpr std::uint16_t kClosed = 0xFFFE;  // not reached, and closed to a search
  using Distances = std::array<std::uint16_t, kCount>;

  CoarseMap();

  // Reads every block from the screen.
  void Rebuild(const Sight& sight);
  // Reads the band of block rows `row` .. `row` + `count` - 1 again.
  void RescanRows(const Sight& sight, int row, int count);
  // Reads again the blocks that hold any point of the screen rectangle (x1, y1) - (x2, y2).
  void RescanScreenRect(const Sight& sight, int x1, int y1, int x2, int y2);
  // A head has been drawn at `c`.
  void MarkSolid(Cell c);
  // Counts every change of any block, so that a search over an unchanged map can be kept.
  std::uint32_t Version() const { return version_; }

  static int BlockOf(Cell c);
  static Cell CentreOf(int block);
  bool Open(int block) const { return blank_[static_cast<std::size_t>(block)] == kFar; }

  // Distances in blocks from the given sources over open blocks; a source is reached even when
  // it is not open, and the search goes on from it. `start` is the sources' own distance. Gives
  // the number of blocks reached. Unreached blocks hold kFar or kClosed.
  int Distance(const int* sources, int count, std::uint16_t start, Distances& out) const;
  // How a search from `source` (at distance `start`) shares the map with `theirs`, which reached
  // `theirsReached` blocks: `territory` counts the blocks this search reaches sooner than
  // `theirs`, less those it reaches later or not at all; `reached` the blocks it reaches;
  // `shared` those that both reach. `scratch` holds its distances afterwards.
  struct Split {
    int territory = 0, reached = 0, shared = 0;
  };
  Split Contest(int source, std::uint16_t start, const Distances& theirs, int theirsReached, Distances& scratch) const;

 private:
  void ScanBlock(const Sight& sight, int column, int row);
  void SetClosed(int block, bool closed);

  // A search's distances before it starts: kFar for an open block, kClosed for a closed one.
  std::array<std::uint16_t, kCount> blank_{};
  std::uint32_t version_ = 0;
  mutable std::array<std::uint16_t, kCount> queue_{};
};

}  // namespace zb::players
