// Spots the money bag: the pixels in its own two colours, which only the bag shows and only
// where it lies on bare floor, searched where the bag can appear (a coarse sweep, then the
// neighbourhood of what the sweep found).
#pragma once

#include <array>

#include "players/CoarseMap.h"
#include "players/Field.h"

namespace zb::players {

class BagSpotter {
 public:
  static constexpr int kMaxBlocks = 64;

  // Looks at the screen; true when any bag pixel shows inside the arena.
  bool Look(const Sight& sight);
  // A new round: no bag, and the sweep starts over.
  void Forget() {
    ClearBlocks();
    half_ = 0;
  }
  bool Seen() const { return blockCount_ > 0; }
  // The blocks of the coarse map that hold bag pixels.
  const int* Blocks() const { return blocks_.data(); }
  int BlockCount() const { return blockCount_; }
  // The screen rectangle of the bag pixels seen, grown by a margin (the bag's whole picture
  // lies within it, white pixels over trails included). Valid while Seen().
  int Left() const { return x1_; }
  int Top() const { return y1_; }
  int Right() const { return x2_; }
  int Bottom() const { return y2_; }

 private:
  void AddBlock(int block);
  void ClearBlocks();

  std::array<int, kMaxBlocks> blocks_{};
  int blockCount_ = 0;
  std::array<bool, CoarseMap::kCount> listed_{};  // the blocks in blocks_
  int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int half_ = 0;  // which half of the sweep's rows this tick looks at
};

}  // namespace zb::players
