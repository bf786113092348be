// The block map: built from the screen's white pixels, searched breadth first.
#include "players/CoarseMap.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zb::players {
namespace {

// Eight screen bytes are read as one word, the first byte lowest.
static_assert(std::endian::native == std::endian::little, "byte order of the block scan");

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The high bit of each byte of `bytes` that is white, and of no other byte.
std::uint64_t WhiteBytes(std::uint64_t bytes) {
  const std::uint64_t x = bytes ^ (kOnes * kWhite);  // white bytes become 0
  return ~(((x & kLows) + kLows) | x | kLows);
}

}  // namespace

CoarseMap::CoarseMap() {
  // The border stays closed for good.
  blank_.fill(kClosed);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      blank_[static_cast<std::size_t>(row + 1) * kStride + static_cast<std::size_t>(column + 1)] = kFar;
    }
  }
}

int CoarseMap::BlockOf(Cell c) {
  const int column = std::clamp(c.a, 0, kFieldWidth - 1) / kBlock;
  const int row = std::clamp(c.d, 0, kFieldDepth - 1) / kBlock;
  return (row + 1) * kStride + column + 1;
}

Cell CoarseMap::CentreOf(int block) {
  const Cell c{(block % kStride - 1) * kBlock + kBlock / 2, (block / kStride - 1) * kBlock + kBlock / 2};
  return Cell{std::clamp(c.a, 1, kRightA - 1), std::clamp(c.d, 1, kNearD - 1)};
}

void CoarseMap::SetClosed(int block, bool closed) {
  std::uint16_t& slot = blank_[static_cast<std::size_t>(block)];
  const std::uint16_t value = closed ? kClosed : kFar;
  if (slot == value) return;
  slot = value;
  ++version_;
}

void CoarseMap::ScanBlock(const Sight& sight, int column, int row) {
  // Only the points inside the outline count: the walls themselves bound every search anyway.
  const int a0 = column * kBlock;
  std::uint64_t keep = kHighs;
  if (a0 == 0) keep &= ~std::uint64_t{0x80};  // a = 0, the left wall
  for (int j = 0; j < kBlock; ++j) {
    if (a0 + j >= kRightA) keep &= ~(std::uint64_t{0x80} << (8 * j));
  }
  const int d0 = std::max(row * kBlock, 1);
  const int d1 = std::min(row * kBlock + kBlock, kNearD);
  bool solid = false;
  for (int d = d0; d < d1 && !solid; ++d) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, sight.Row(d) + a0, sizeof bytes);
    solid = (WhiteBytes(bytes) & keep) != 0;
  }
  SetClosed((row + 1) * kStride + column + 1, solid);
}

void CoarseMap::Rebuild(const Sight& sight) { RescanRows(sight, 0, kRows); }

void CoarseMap::RescanRows(const Sight& sight, int row, int count) {
  for (int r = std::max(row, 0); r < std::min(row + count, kRows); ++r) {
    for (int column = 0; column < kColumns; ++column) ScanBlock(sight, column, r);
  }
}

void CoarseMap::RescanScreenRect(const Sight& sight, int x1, int y1, int x2, int y2) {
  // A screen rectangle covers, on each of its rows d, the field points a = x - d.
  const int d0 = std::clamp(y1, 0, kFieldDepth - 1), d1 = std::clamp(y2, 0, kFieldDepth - 1);
  const int r0 = d0 / kBlock, r1 = d1 / kBlock;
  for (int r = r0; r <= r1; ++r) {
    const int top = std::max(r * kBlock, d0), bottom = std::min(r * kBlock + kBlock - 1, d1);
    const int a0 = std::clamp(x1 - bottom, 0, kFieldWidth - 1);
    const int a1 = std::clamp(x2 - top, 0, kFieldWidth - 1);
    for (int column = a0 / kBlock; column <= a1 / kBlock; ++column) ScanBlock(sight, column, r);
  }
}

void CoarseMap::MarkSolid(Cell c) {
  if (Inside(c)) SetClosed(BlockOf(c), true);
}

int CoarseMap::Distance(const int* sources, int count, std::uint16_t start, Distances& out) const {
  out = blank_;
  int head = 0, tail = 0;
  for (int i = 0; i < count; ++i) {
    const int s = sources[i];
    if (s < 0 || s >= kCount || out[static_cast<std::size_t>(s)] < kClosed) continue;
    out[static_cast<std::size_t>(s)] = start;
    queue_[static_cast<std::size_t>(tail++)] = static_cast<std::uint16_t>(s);
  }
  // The border is closed, so a block's four neighbours are always on the grid; a closed block
  // holds kClosed, which no search takes for unreached.
  while (head < tail) {
    const int b = queue_[static_cast<std::size_t>(head++)];
    const std::uint16_t next = static_cast<std::uint16_t>(out[static_cast<std::size_t>(b)] + 1);
    for (const int n : {b - 1, b + 1, b - kStride, b + kStride}) {
      std::uint16_t& d = out[static_cast<std::size_t>(n)];
      if (d == kFar) {
        d = next;
        queue_[static_cast<std::size_t>(tail++)] = static_cast<std::uint16_t>(n);
      }
    }
  }
  return tail;
}

CoarseMap::Split CoarseMap::Contest(int source, std::uint16_t start, const Distances& theirs, int theirsReached,
                                    Distances& scratch) const {
  // The same search, scoring each block as it is reached; the blocks only `theirs` reaches are
  // counted off at the end.
  Split split;
  scratch = blank_;
  auto reach = [&](int block, std::uint16_t d) {
    const std::uint16_t t = theirs[static_cast<std::size_t>(block)];
    split.territory += (d < t) - (t < d);
    split.shared += t < kClosed;
    queue_[static_cast<std::size_t>(split.reached++)] = static_cast<std::uint16_t>(block);
  };
  if (source < 0 || source >= kCount) return split;
  scratch[static_cast<std::size_t>(source)] = start;
  reach(source, start);
  for (int head = 0; head < split.reached; ++head) {
    const int b = queue_[static_cast<std::size_t>(head)];
    const std::uint16_t next = static_cast<std::uint16_t>(scratch[static_cast<std::size_t>(b)] + 1);
    for (const int n : {b - 1, b + 1, b - kStride, b + kStride}) {
      std::uint16_t& d = scratch[static_cast<std::size_t>(n)];
      if (d == kFar) {
        d = next;
        reach(n, next);
      }
    }
  }
  split.territory -= theirsReached - split.shared;
  return split;
}

}  // namespace zb::players
