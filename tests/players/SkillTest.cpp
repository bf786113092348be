// The computer rider's skills, each on a hand-built field drawn over the arena before the first
// tick: a wall thrown across its way, a corridor that closes ahead, a choice between a small and
// a large room, a bag within reach, and cutting off a rider that rides across its way.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerBed.h"
#include "players/Field.h"

namespace zb {
namespace {

using players::Cell;
using test::PaintField;
using test::PlayerBed;
using test::RunEnd;

constexpr int kWhite = 15;

// Where Red stood after each tick, in field points, as the referee sees it.
struct RedPath {
  explicit RedPath(PlayerBed& bed) {
    bed.onPause = [this, &bed](int) {
      cells.push_back(players::CellAt(bed.s.state.Red.X, bed.s.state.Red.Y));
    };
  }
  bool Entered(int a1, int d1, int a2, int d2) const {
    for (const Cell& c : cells) {
      if (c.a >= a1 && c.a <= a2 && c.d >= d1 && c.d <= d2) return true;
    }
    return false;
  }
  std::vector<Cell> cells;
};

TEST(Skill, TurnsAtOnceWhenAWallIsThrownAcrossItsWayAtTheLastMoment) {
  // The pixel Red would read next, straight on, turns white just before the tick: only a turn
  // in that very tick avoids the crash.
  for (int tick : {10, 40, 77}) {
    SCOPED_TRACE(tick);
    PlayerBed bed(true, false);
    bed.onPause = [&bed, tick](int t) {
      if (t != tick) return;
      const Cell head = players::CellAt(bed.s.state.Red.X, bed.s.state.Red.Y);
      const Heading heading = bed.s.state.Red.Heading;
      const Cell read = players::Move(head, heading, 2);
      if (heading == Heading::Up || heading == Heading::Down) {
        PaintField(bed.s.screen(), read.a - 20, read.d, read.a + 20, read.d, kWhite);
      } else {
        PaintField(bed.s.screen(), read.a, read.d - 20, read.a, read.d + 20, kWhite);
      }
    };
    bed.s.host.KeyWhenWaiting(CharKey(' '));
    bed.s.host.StopAtTick(tick + 30);
    ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
    EXPECT_FALSE(bed.s.state.Red.Crashed);
    ASSERT_FALSE(bed.log.pressed.empty());
    bool pressed = false;
    for (const auto& entry : bed.log.pressed) pressed = pressed || entry.pause == tick;
    EXPECT_TRUE(pressed) << "no key in the tick the wall appeared";
  }
}

TEST(Skill, RidesOutOfACorridorThatClosesAhead) {
  // Red starts at the mouth of a corridor seven points wide between two trails, and rides up it;
  // after 10 ticks the far end is closed. It has to turn round inside and come back out.
  PlayerBed bed(true, false);
  bed.draw = [](Surface& screen) {
    PaintField(screen, 196, 90, 196, 149, kWhite);
    PaintField(screen, 204, 90, 204, 149, kWhite);
    PaintField(screen, 198, 150, 198, 150, kWhite);  // no turn off the corridor at the start
    PaintField(screen, 202, 150, 202, 150, kWhite);
  };
  RedPath path(bed);
  const auto watch = bed.onPause;
  bed.onPause = [&bed, watch](int tick) {
    watch(tick);
    if (tick == 10) PaintField(bed.s.screen(), 196, 90, 204, 90, kWhite);
  };
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(148);  // Green, whom nobody steers, reaches the far wall in tick 149
  ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_TRUE(path.Entered(197, 91, 203, 110)) << "did not ride far up the corridor";
  const Cell end = path.cells.back();
  EXPECT_FALSE(end.a >= 197 && end.a <= 203 && end.d <= 149) << "still in the corridor";
}

TEST(Skill, KeepsOutOfADeadEndTooNarrowToTurnIn) {
  // Straight ahead, a pocket two points wide between double walls, closed at its end: once in,
  // no turn is possible. Either side of it the field is open.
  PlayerBed bed(true, false);
  bed.draw = [](Surface& screen) {
    PaintField(screen, 197, 60, 198, 146, kWhite);
    PaintField(screen, 201, 60, 202, 146, kWhite);
    PaintField(screen, 197, 58, 202, 59, kWhite);
  };
  RedPath path(bed);
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(148);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_FALSE(path.Entered(199, 60, 200, 140)) << "rode into the dead end";
}

TEST(Skill, ChoosesTheLargeRoomOverTheSmallOne) {
  // Double walls hold Red to one lane up to a ceiling, where the way forks: to the left a tunnel
  // two rows high and closed at its end, in which no turn is possible; to the right open field.
  PlayerBed bed(true, false);
  bed.draw = [](Surface& screen) {
    PaintField(screen, 197, 150, 198, 151, kWhite);  // no turn off the lane at the start
    PaintField(screen, 202, 150, 203, 151, kWhite);
    PaintField(screen, 198, 61, 199, 149, kWhite);   // the lane
    PaintField(screen, 201, 61, 202, 149, kWhite);
    PaintField(screen, 152, 57, 260, 58, kWhite);    // the ceiling
    PaintField(screen, 152, 61, 199, 62, kWhite);    // the tunnel's floor
    PaintField(screen, 152, 57, 153, 62, kWhite);    // and its end
  };
  RedPath path(bed);
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(148);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_TRUE(path.Entered(200, 59, 200, 60)) << "never reached the fork";
  EXPECT_FALSE(path.Entered(154, 59, 199, 60)) << "went into the small room";
}

TEST(Skill, TakesABagWithinReachBeforeTheOtherRider) {
  PlayerBed bed(true, false);
  // A patch of the bag's colours up and to the right of Red, far from Green.
  bed.draw = [](Surface& screen) {
    PaintField(screen, 225, 120, 234, 124, 11);
    PaintField(screen, 225, 125, 234, 129, 3);
  };
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(148);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stalled);  // the bag panel waits for a person
  EXPECT_TRUE(bed.s.state.Red.GotBag);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_LT(bed.s.endTick, 80);
}

TEST(Skill, LeavesABagTheOtherRiderIsNearerTo) {
  PlayerBed bed(true, false);
  bed.draw = [](Surface& screen) { PaintField(screen, 140, 120, 149, 129, 11); };
  bool chased = false;
  bed.onPause = [&](int tick) {
    if (tick > 2 && tick < 20) chased = chased || bed.computer.Brain(RiderId::Red)->ChasingBag();
  };
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(20);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
  EXPECT_FALSE(chased);
}

TEST(Skill, CutsOffARiderThatRidesAcrossItsWay) {
  // The key that ends the title turns Green to the right, along the row of both start points,
  // and nobody steers it again: it would reach the right wall in tick 229. Red crosses that row
  // ahead of it, so that it crashes into Red's trail much sooner.
  PlayerBed bed(true, false);
  bed.s.host.KeyWhenWaiting(CharKey('d'));
  bed.s.host.StopAtTick(300);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stalled);
  EXPECT_TRUE(bed.s.state.Green.Crashed);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_LT(bed.s.endTick, 150);
}

}  // namespace
}  // namespace zb
