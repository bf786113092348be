// One rider played by the computer, as a player would play it from the screen alone: it follows
// both riders' heads, keeps a coarse map of the field and an eye on the bag, and each tick picks
// the heading it wants. It never reverses, never reads white ahead when it can help it, keeps to
// the larger room, goes for the bag when it is nearer than the other rider, and otherwise rides
// to take room away from the other rider.
#pragma once

#include <array>
#include <cstdint>

#include "players/BagSpotter.h"
#include "players/CoarseMap.h"
#include "players/Field.h"
#include "players/LocalSearch.h"
#include "players/RiderTracker.h"

namespace zb::players {

class ComputerRider {
 public:
  // `seed` starts the rider's own dice, which pick among headings of nearly equal worth (they
  // are not the game's random numbers, which the computer never draws on).
  ComputerRider(RiderId side, std::uint64_t seed);
  void Reseed(std::uint64_t seed) { dice_ = seed; }

  // What the rider would like pressed this tick.
  struct Wish {
    bool press = false;  // false: go on as it goes
    Heading dir = Heading::Up;
    // How badly: 0 nothing, 1 a better course, 2 and more the present course is worse than a
    // turn at staying alive (a shared keyboard gives the key to the more urgent wish).
    int urgency = 0;
  };

  // At a pause, before deciding: a fresh round, the heads the last tick drew, the bag. True when
  // a new round has begun.
  bool Observe(const Sight& sight);
  // The heading it wants for this tick, from what Observe saw.
  Wish Decide(const Sight& sight);
  // Its key for `dir` went into the queue this tick: the rider should take it in this tick,
  // or, behind another key, in the next.
  void Pressed(Heading dir);

  RiderId Rider() const { return own_.Rider(); }
  const RiderTracker& Own() const { return own_; }
  const RiderTracker& Opponent() const { return opponent_; }
  // What the last Decide made of the bag: going for it.
  bool ChasingBag() const { return chasingBag_; }
  // Whether the last Decide rode to cross the other rider's way ahead of it.
  bool CuttingOff() const { return cutting_; }
  // A key it pressed has not yet been seen to take effect.
  bool Waiting() const { return pending_; }
  // How the last Decide weighed each heading it could take (straight on first): for tests and
  // for the measuring tool's account of a round.
  struct Weighed {
    Heading dir = Heading::Up;
    int tier = -1;  // -1: not weighed (no decision this tick)
    int room = 0;
    long score = 0;
  };
  const std::array<Weighed, 3>& LastWeighed() const { return weighed_; }

 private:
  struct Option {
    Heading dir = Heading::Up;
    Cell step, ahead;  // where the move goes and the pixel it reads there
    int tier = 0;      // 0 reads white, 1 dies within a few ticks, 2 too little room, 3 open
    bool ontoWhite = false;  // a turn onto a white pixel (legal: the pixel entered is not read)
    // It can go straight on for a tick after this one: a key delayed by a tick behind someone
    // else's in the queue then does no harm.
    bool spare = false;
    LocalSearch::Room room;
    long score = 0;  // within its tier, higher is better
  };

  bool InOpenField() const;
  bool BagMayWhiten(const Sight& sight, Cell c) const;
  void Evaluate(const Sight& sight, Option& option, bool open);
  void ScoreForBag(Option* options, int count);
  void ScoreForTerritory(const Sight& sight, Option* options, int count, Heading heading);
  bool FindCut(const Sight& sight, Cell& target) const;
  static void ScoreForTarget(Option* options, int count, Cell target);
  int TerritoryFrom(int lead);
  void RefreshTheirs();
  bool Stale(std::uint32_t version, long since) const;
  long BagCost(Cell at) const;
  int FreeRun(const Sight& sight, Cell from, Heading dir, int most) const;
  int Roll(int below);

  std::uint64_t dice_;
  RiderTracker own_;
  RiderTracker opponent_;
  CoarseMap map_;
  BagSpotter bag_;
  LocalSearch search_;
  // A key pressed but not yet seen to take effect, and for how many ticks.
  bool pending_ = false;
  Heading pendingDir_ = Heading::Up;
  int pendingAge_ = 0;
  int scrubRow_ = 0;
  // The bag's screen rectangle when last seen, read again as the bag moves or goes.
  bool bagWasSeen_ = false;
  int bagX1_ = 0, bagY1_ = 0, bagX2_ = 0, bagY2_ = 0;
  bool chasingBag_ = false;
  bool cutting_ = false;
  std::array<Weighed, 3> weighed_{};
  // The other rider's possible next heads, and the heads after those.
  std::array<Cell, 3> soon_{};
  int soonCount_ = 0;
  std::array<Cell, 9> later_{};
  int laterCount_ = 0;
  // Searches of the coarse map, kept while the map and their sources stay as they were.
  CoarseMap::Distances theirs_{};
  int theirsReached_ = 0;
  CoarseMap::Distances mine_{};
  CoarseMap::Distances toBag_{};
  long tick_ = 0;  // pauses seen, for the age of a search
  std::uint32_t toBagKey_ = 0, toBagVersion_ = 0xFFFFFFFF;
  long toBagTick_ = -100;
  struct LeadScore {
    int lead;
    int score;
  };
  std::array<LeadScore, 8> scores_{};
  int scoreCount_ = 0;
  std::uint32_t scoresVersion_ = 0xFFFFFFFF;
  long scoresTick_ = -100;
  int scoresTheirBlock_ = -2;
};

}  // namespace zb::players
