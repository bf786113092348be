// How the computer rider reads the screen and picks its heading each tick.
#include "players/ComputerRider.h"

#include <algorithm>
#include <cstdlib>

namespace zb::players {
namespace {

// Room counted point by point around a move; more than this is open field, and the coarse map
// judges it. The fill that counts it is the bulk of a tick's thinking.
constexpr int kRoomLimit = 600;
// Ticks looked ahead by the exact rule, and the most moves that look may try.
constexpr int kSurviveDepth = 6;
constexpr int kSurviveBudget = 160;
// A bag this few steps away is worth riding into a small room for: the round ends when it is taken.
constexpr int kBagNearSteps = 31;
// A turn for territory must gain this many blocks over going on straight, give or take the dice,
// which weigh as much as this many parts of a block.
constexpr long kTurnMargin = 2;
constexpr int kTerritoryDice = 3;
// Costs for a bag beyond the fill's reach, so that a bag met by the fill always comes first.
constexpr long kBeyondFill = 100000;
constexpr long kNoWay = 10000000;
// Cutting off: the farthest along the other rider's way to look for a point to cross, and how
// many ticks before it this rider must be there (so that it crosses ahead, not into its head).
constexpr int kCutLookAhead = 24;
constexpr int kCutMargin = 4;
// Ticks a search of the coarse map stays good after the map has changed.
constexpr long kLongViewTicks = 4;
// Ticks a pressed key may stay unseen (behind other keys in the queue) before it counts as lost.
constexpr int kPendingTicks = 2;

// What the bag's light colour shows over Red's light trail, and its dark one over Red's dark trail.
constexpr int kBagGrey = 7;

int Manhattan(Cell p, Cell q) { return std::abs(p.a - q.a) + std::abs(p.d - q.d); }

}  // namespace

ComputerRider::ComputerRider(RiderId side, std::uint64_t seed) : dice_(seed), own_(side), opponent_(Other(side)) {}

int ComputerRider::Roll(int below) {
  // splitmix64
  std::uint64_t z = (dice_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<int>(z % static_cast<std::uint64_t>(below));
}

bool ComputerRider::Observe(const Sight& sight) {
  if (LooksLikeFreshRound(sight)) {
    own_.StartRound(sight);
    opponent_.StartRound(sight);
    map_.Rebuild(sight);
    bag_.Forget();
    pending_ = false;
    scrubRow_ = 0;
    bagWasSeen_ = false;
    // Nothing the long view knew of the last round holds now.
    scoresTick_ = toBagTick_ = tick_ - kLongViewTicks;
    scoresVersion_ = toBagVersion_ = map_.Version() - 1;
    return true;
  }
  if (!own_.Known()) return false;  // no round seen from its start: nothing to follow
  own_.FollowTick(sight, pending_ ? pendingDir_ : own_.Heading());
  if (pending_) {
    if (own_.Heading() == pendingDir_ || ++pendingAge_ > kPendingTicks) pending_ = false;
  }
  opponent_.FollowTick(sight, opponent_.Heading());
  if (own_.Known()) map_.MarkSolid(own_.Head());
  if (opponent_.Known()) map_.MarkSolid(opponent_.Head());
  // A band of the map read afresh each tick catches what the heads alone do not show: white
  // pixels that the bag's picture hides or makes.
  map_.RescanRows(sight, scrubRow_, 1);
  scrubRow_ = (scrubRow_ + 1) % CoarseMap::kRows;
  const bool seen = bag_.Look(sight);
  const bool moved = !seen || bag_.Left() != bagX1_ || bag_.Top() != bagY1_ || bag_.Right() != bagX2_ ||
                     bag_.Bottom() != bagY2_;
  if (bagWasSeen_ && moved) map_.RescanScreenRect(sight, bagX1_, bagY1_, bagX2_, bagY2_);
  if (seen) {
    bagX1_ = bag_.Left();
    bagY1_ = bag_.Top();
    bagX2_ = bag_.Right();
    bagY2_ = bag_.Bottom();
    map_.RescanScreenRect(sight, bagX1_, bagY1_, bagX2_, bagY2_);
  }
  bagWasSeen_ = seen;
  ++tick_;
  return false;
}

void ComputerRider::Pressed(Heading dir) {
  pending_ = true;
  pendingDir_ = dir;
  pendingAge_ = 0;
}

int ComputerRider::FreeRun(const Sight& sight, Cell from, Heading dir, int most) const {
  int n = 0;
  while (n < most && !sight.Solid(Move(from, dir, n + 1))) ++n;
  return n;
}

bool ComputerRider::BagMayWhiten(const Sight& sight, Cell c) const {
  // Where the bag lies over Red's trail, its pixels show white or grey, and when it hops, any
  // of them, or of the trail's pixels around it, may turn white.
  if (!bag_.Seen()) return false;
  const int x = ScreenX(c), y = ScreenY(c);
  if (x < bag_.Left() || x > bag_.Right() || y < bag_.Top() || y > bag_.Bottom()) return false;
  const int colour = sight.At(c);
  return colour == TrailColour(RiderId::Red, Heading::Up) || colour == TrailColour(RiderId::Red, Heading::Left) || colour == kBagGrey;
}

bool ComputerRider::InOpenField() const {
  // Nothing white in the blocks around: every heading has at least a block's run of floor, so
  // the coarse map alone can weigh them. The bag and the other rider close by need the near view.
  const int b = CoarseMap::BlockOf(own_.Head());
  for (const int n : {b - CoarseMap::kStride - 1, b - CoarseMap::kStride, b - CoarseMap::kStride + 1, b - 1, b,
                      b + 1, b + CoarseMap::kStride - 1, b + CoarseMap::kStride, b + CoarseMap::kStride + 1}) {
    if (!map_.Open(n)) return false;
    for (int i = 0; i < bag_.BlockCount(); ++i) {
      if (bag_.Blocks()[i] == n) return false;
    }
  }
  if (opponent_.Known() && Manhattan(opponent_.Head(), own_.Head()) < 3 * CoarseMap::kBlock) return false;
  return true;
}

void ComputerRider::Evaluate(const Sight& sight, Option& option, bool open) {
  const Cell at = own_.Head();
  option.step = Move(at, option.dir);
  option.ahead = Move(option.step, option.dir);
  option.tier = 0;
  option.room = {};
  option.score = 0;
  option.ontoWhite = sight.At(option.step) == kWhite;
  option.spare = !sight.Solid(Move(option.ahead, option.dir));
  if (sight.Solid(option.ahead)) return;
  if (IsBagColour(sight.Inner(option.ahead.a, option.ahead.d))) {
    option.tier = 3;
    option.room = LocalSearch::Room{kRoomLimit, 0};
    return;
  }
  if (open) {
    option.tier = 3;
    option.room = LocalSearch::Room{kRoomLimit, -1};
    return;
  }
  const LocalSearch::Threats threats{soon_.data(), soonCount_, later_.data(), laterCount_};
  option.tier = 1;
  if (BagMayWhiten(sight, option.ahead)) return;
  if (!search_.Survives(sight, option.step, option.dir, kSurviveDepth, threats, kSurviveBudget)) return;
  // The room it can reach from the point it moves to. The point it leaves is white, and the
  // other rider's next heads may be.
  std::array<Cell, 4> blocked{at};
  int blockedCount = 1;
  for (int i = 0; i < soonCount_; ++i) blocked[static_cast<std::size_t>(blockedCount++)] = soon_[static_cast<std::size_t>(i)];
  option.room = search_.Fill(sight, option.step, blocked.data(), blockedCount, kRoomLimit);

  if (option.room.Capped(kRoomLimit) || (option.room.bagSteps >= 0 && option.room.bagSteps <= kBagNearSteps)) {
    option.tier = 3;
  } else {
    option.tier = 2;
  }
}

long ComputerRider::BagCost(Cell at) const {
  // Blocks from the bag on the coarse map, turned into steps and eased between block centres.
  const int b = CoarseMap::BlockOf(at);
  long best = kNoWay;
  for (const int n : {b, b - 1, b + 1, b - CoarseMap::kStride, b + CoarseMap::kStride}) {
    if (toBag_[static_cast<std::size_t>(n)] >= CoarseMap::kClosed) continue;  // not reached
    const long cost = long{CoarseMap::kBlock} * toBag_[static_cast<std::size_t>(n)] + Manhattan(at, CoarseMap::CentreOf(n));
    best = std::min(best, cost);
  }
  return best;
}

void ComputerRider::ScoreForBag(Option* options, int count) {
  for (int i = 0; i < count; ++i) {
    Option& o = options[i];
    const long cost = o.room.bagSteps >= 0 ? o.room.bagSteps : kBeyondFill + BagCost(o.ahead);
    o.score = -cost;
  }
}

bool ComputerRider::Stale(std::uint32_t version, long since) const {
  // The long view may lag the screen by a few ticks: the near view watches what is close.
  return version != map_.Version() && tick_ - since >= kLongViewTicks;
}

void ComputerRider::RefreshTheirs() {
  // The other rider's search, and the scores made with it, stay good while the map and its
  // block stay as they were.
  const int theirBlock = opponent_.Known() ? CoarseMap::BlockOf(opponent_.Head()) : -1;
  if (!Stale(scoresVersion_, scoresTick_) && scoresTheirBlock_ == theirBlock) return;
  scoresVersion_ = map_.Version();
  scoresTick_ = tick_;
  scoresTheirBlock_ = theirBlock;
  scoreCount_ = 0;
  theirsReached_ = 0;
  if (theirBlock >= 0) {
    theirsReached_ = map_.Distance(&theirBlock, 1, 0, theirs_);
  } else {
    theirs_.fill(CoarseMap::kFar);
  }
}

int ComputerRider::TerritoryFrom(int lead) {
  RefreshTheirs();
  for (int i = 0; i < scoreCount_; ++i) {
    if (scores_[static_cast<std::size_t>(i)].lead == lead) return scores_[static_cast<std::size_t>(i)].score;
  }
  // Alone in its room, a rider can only make the most of the room itself.
  const CoarseMap::Split split = map_.Contest(lead, 1, theirs_, theirsReached_, mine_);
  const int score = split.shared > 0 ? split.territory : split.reached;
  if (scoreCount_ == static_cast<int>(scores_.size())) scoreCount_ = 0;
  scores_[static_cast<std::size_t>(scoreCount_++)] = LeadScore{lead, score};
  return score;
}

namespace {

// True when the straight run from `from` (not included) to `to` along one axis reads no white.
bool RunClear(const Sight& sight, Cell from, Cell to) {
  const int da = to.a > from.a ? 1 : (to.a < from.a ? -1 : 0);
  const int dd = to.d > from.d ? 1 : (to.d < from.d ? -1 : 0);
  for (Cell c = from; !(c == to);) {
    c = Cell{c.a + da, c.d + dd};
    if (sight.Solid(c)) return false;
  }
  return true;
}

// True when one of the two right-angled ways from `from` to `to` reads no white.
bool WayClear(const Sight& sight, Cell from, Cell to) {
  const Cell corner1{to.a, from.d}, corner2{from.a, to.d};
  return (RunClear(sight, from, corner1) && RunClear(sight, corner1, to)) ||
         (RunClear(sight, from, corner2) && RunClear(sight, corner2, to));
}

}  // namespace

bool ComputerRider::FindCut(const Sight& sight, Cell& target) const {
  // The nearest point on the other rider's way straight ahead that this rider can reach first,
  // by a clear way. Across its way, this rider's trail makes it turn or crash.
  if (!opponent_.Known()) return false;
  const Cell me = own_.Head();
  const Cell them = opponent_.Head();
  const Heading way = opponent_.Heading();
  for (int j = 2; j <= kCutLookAhead; ++j) {
    const Cell p = Move(them, way, j);
    if (sight.Solid(p)) return false;  // it turns before then anyway
    if (Manhattan(me, p) + kCutMargin <= j && WayClear(sight, me, p)) {
      target = p;
      return true;
    }
  }
  return false;
}

void ComputerRider::ScoreForTarget(Option* options, int count, Cell target) {
  for (int i = 0; i < count; ++i) options[i].score = -Manhattan(options[i].step, target);
}

void ComputerRider::ScoreForTerritory(const Sight& sight, Option* options, int count, Heading heading) {
  const Cell at = own_.Head();
  for (int i = 0; i < count; ++i) {
    Option& o = options[i];
    // Where this heading leads in the long view: as far along it as the way is free, up to a block.
    const int run = FreeRun(sight, at, o.dir, CoarseMap::kBlock);
    o.score = TerritoryFrom(CoarseMap::BlockOf(Move(at, o.dir, std::max(run, 1))));
    // Scores a few blocks apart are as good as equal: the dice choose, so that no two rounds
    // need go alike.
    o.score = o.score * kTerritoryDice + Roll(kTerritoryDice);
    if (o.dir != heading) o.score -= kTurnMargin * kTerritoryDice;
  }
}

ComputerRider::Wish ComputerRider::Decide(const Sight& sight) {
  chasingBag_ = false;
  cutting_ = false;
  weighed_ = {};
  if (!own_.Known() || pending_) return {};
  const Heading heading = own_.Heading();

  soonCount_ = laterCount_ = 0;
  if (opponent_.Known()) {
    const Cell o = opponent_.Head();
    const Heading oh = opponent_.Heading();
    for (Heading d : {oh, TurnA(oh), TurnB(oh)}) {
      const Cell s = Move(o, d);
      soon_[static_cast<std::size_t>(soonCount_++)] = s;
      for (Heading e : {d, TurnA(d), TurnB(d)}) later_[static_cast<std::size_t>(laterCount_++)] = Move(s, e);
    }
  }

  // Straight on first: among equals it is kept, and keeping it needs no key.
  Option options[3];
  options[0].dir = heading;
  options[1].dir = TurnA(heading);
  options[2].dir = TurnB(heading);
  int bestTier = 0;
  const bool open = InOpenField();
  for (Option& o : options) {
    Evaluate(sight, o, open);
    bestTier = std::max(bestTier, o.tier);
  }
  // Only the options of the best tier are weighed further.
  Option pool[3];
  int count = 0;
  for (const Option& o : options) {
    if (o.tier == bestTier) pool[count++] = o;
  }

  if (bestTier == 3) {
    bool chase = false;
    if (bag_.Seen()) {
      // The way to the bag stays good while the map and the bag's blocks stay as they were.
      std::uint32_t bagKey = 2166136261u;
      for (int i = 0; i < bag_.BlockCount(); ++i) bagKey = (bagKey ^ static_cast<std::uint32_t>(bag_.Blocks()[i])) * 16777619u;
      if (bagKey != toBagKey_ || Stale(toBagVersion_, toBagTick_)) {
        map_.Distance(bag_.Blocks(), bag_.BlockCount(), 0, toBag_);
        toBagKey_ = bagKey;
        toBagVersion_ = map_.Version();
        toBagTick_ = tick_;
      }
      long mine = kNoWay * 2;
      for (int i = 0; i < count; ++i) {
        const long cost = pool[i].room.bagSteps >= 0 ? pool[i].room.bagSteps : BagCost(pool[i].ahead);
        mine = std::min(mine, cost);
      }
      const long theirs = opponent_.Known() ? BagCost(opponent_.Head()) : kNoWay * 2;
      chase = mine < kNoWay && mine <= theirs;
    }
    Cell cut{};
    if (chase) {
      chasingBag_ = true;
      ScoreForBag(pool, count);
    } else if (FindCut(sight, cut)) {
      cutting_ = true;
      ScoreForTarget(pool, count, cut);
    } else {
      ScoreForTerritory(sight, pool, count, heading);
    }
  } else if (bestTier == 2) {
    for (int i = 0; i < count; ++i) pool[i].score = pool[i].room.cells;
  }

  for (int i = 0; i < 3; ++i) {
    weighed_[static_cast<std::size_t>(i)] = Weighed{options[i].dir, options[i].tier, options[i].room.cells, options[i].score};
    for (int j = 0; j < count; ++j) {
      if (pool[j].dir == options[i].dir) weighed_[static_cast<std::size_t>(i)].score = pool[j].score;
    }
  }
  // A tick to spare comes first; crossing a trail by turning onto it is kept for when it is worth
  // more than staying clear.
  auto better = [](const Option& o, const Option& than) {
    if (o.spare != than.spare) return o.spare;
    if (o.ontoWhite != than.ontoWhite) return !o.ontoWhite;
    return o.score > than.score;
  };
  const Option* chosen = &pool[0];
  for (int i = 1; i < count; ++i) {
    if (better(pool[i], *chosen)) chosen = &pool[i];
  }
  if (chosen->dir == heading) return {};
  Wish wish;
  wish.press = true;
  wish.dir = chosen->dir;
  wish.urgency = chosen->tier > options[0].tier ? 2 + chosen->tier - options[0].tier : 1;
  return wish;
}

}  // namespace zb::players
