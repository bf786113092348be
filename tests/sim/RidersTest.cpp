// Rounds played through the real match loop: straight runs into the far wall, turns and how
// their columns overlap, the gaps in the look-ahead, crossings and head-on meetings.
#include <gtest/gtest.h>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

const KeyPress kNoKey = CharKey(' ');
const KeyPress kRedUp = ExtendedKey(kScanUp);
const KeyPress kRedDown = ExtendedKey(kScanDown);
const KeyPress kRedLeft = ExtendedKey(kScanLeft);
const KeyPress kRedRight = ExtendedKey(kScanRight);

void ExpectAt(const Rider& rider, int x, int y, const char* who) {
  EXPECT_EQ(rider.X, x) << who;
  EXPECT_EQ(rider.Y, y) << who;
}

void ExpectColumn(Scenario& s, int x, int fromY, int toY, int colour) {
  for (int y = fromY; y <= toY; ++y) EXPECT_EQ(s.Pixel(x, y), colour) << "(" << x << "," << y << ")";
}

TEST(Riders, WithNoKeyBothCrashIntoTheFarWallInTick149) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);  // ends the title; does nothing in the first tick
  ASSERT_EQ(s.Run(), RunEnd::Stalled);  // at the first panel
  EXPECT_EQ(s.endTick, 149);
  EXPECT_TRUE(s.state.Red.Crashed);
  EXPECT_TRUE(s.state.Green.Crashed);
  EXPECT_FALSE(s.state.Red.GotBag || s.state.Green.GotBag);
  ExpectAt(s.state.Red, 201, 1, "Red");
  ExpectAt(s.state.Green, 151, 1, "Green");
  EXPECT_EQ(s.state.Red.Heading, Heading::Up);
  EXPECT_EQ(s.state.LastKey, ' ');
  // The last columns cover the far wall's face; the row below them stays the face.
  EXPECT_EQ(s.Pixel(201, 1), kWhite);
  ExpectColumn(s, 201, 2, 9, kRedLight);
  EXPECT_EQ(s.Pixel(201, 10), kFarWall);
  EXPECT_EQ(s.Pixel(151, 1), kWhite);
  ExpectColumn(s, 151, 2, 9, kGreenLight);
  EXPECT_EQ(s.Pixel(151, 10), kFarWall);
  EXPECT_EQ(s.Pixel(200, 0), kWhite);  // the look-ahead pixel, the wall's top, is untouched
  // The trail: a white top edge over 8 light pixels, from one step off the start pixel.
  EXPECT_EQ(s.Pixel(349, 149), kWhite);
  ExpectColumn(s, 349, 150, 157, kRedLight);
  EXPECT_EQ(s.Pixel(350, 150), kBackground);
  EXPECT_EQ(s.Pixel(240, 90), kWhite);  // Green's trail, where the panel does not reach
  ExpectColumn(s, 240, 91, 98, kGreenLight);
}

TEST(Riders, TurnsOverlapTheLastColumnsOnlyWhereTheyStandBehind) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  // Red: Up, Right at 11, Up at 21, Left at 31, Down at 41, Left at 46. Green runs straight Up.
  s.host.KeyAtTick(11, kRedRight);
  s.host.KeyAtTick(21, kRedUp);
  s.host.KeyAtTick(31, kRedLeft);
  s.host.KeyAtTick(41, kRedDown);
  s.host.KeyAtTick(46, kRedLeft);
  int checks = 0;
  s.host.OnPause([&](int tick) {
    if (tick == 13) {
      // Up then Right: the last Up columns stand in front and stay, heads included.
      ExpectAt(s.state.Red, 342, 140, "Red");
      ExpectColumn(s, 341, 140, 141, kWhite);
      ExpectColumn(s, 341, 142, 149, kRedLight);
      EXPECT_EQ(s.Pixel(342, 141), kRedDark);
      EXPECT_EQ(s.Pixel(342, 142), kWhite);
      ExpectColumn(s, 342, 143, 148, kRedLight);
      ++checks;
    } else if (tick == 22) {
      // Right then Up: the last Right column stands in front; its dark colour stays.
      ExpectAt(s.state.Red, 349, 139, "Red");
      ExpectColumn(s, 349, 139, 140, kWhite);
      ExpectColumn(s, 349, 141, 148, kRedDark);
      EXPECT_EQ(s.Pixel(349, 149), kWhite);
      ++checks;
    } else if (tick == 42) {
      // Left then Down: the new column covers the last Left column behind it.
      ExpectAt(s.state.Red, 331, 131, "Red");
      EXPECT_EQ(s.Pixel(331, 130), kWhite);
      EXPECT_EQ(s.Pixel(331, 131), kWhite);
      ExpectColumn(s, 331, 132, 139, kRedLight);
      ++checks;
    } else if (tick == 47) {
      // Down then Left: the new column covers the lower part of the last Down column.
      ExpectAt(s.state.Red, 334, 135, "Red");
      ExpectColumn(s, 334, 134, 135, kWhite);
      ExpectColumn(s, 334, 136, 143, kRedDark);
      ++checks;
    }
  });
  s.host.StopAtTick(61);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);
  EXPECT_EQ(checks, 4);
  EXPECT_FALSE(s.state.Red.Crashed);
  ExpectAt(s.state.Red, 320, 135, "Red");
  EXPECT_EQ(s.state.Red.Heading, Heading::Left);
  ExpectAt(s.state.Green, 240, 90, "Green");
  s.Dump("riders_turns");
}

TEST(Riders, ATrailIsPassedAfterComingRoundItsEndAndTurningTowardsIt) {
  // Red runs Left along row 150, doubles back below its own trail (Down, then Right) and
  // turns Up onto the trail's white top, which it never read.
  Scenario s;
  s.host.KeyWhenWaiting(kRedLeft);
  s.host.KeyAtTick(11, kRedDown);
  s.host.KeyAtTick(12, kRedRight);
  s.host.KeyAtTick(15, kRedUp);
  bool sawPass = false;
  s.host.OnPause([&](int tick) {
    if (tick == 15) {
      ExpectAt(s.state.Red, 344, 151, "Red beside its trail");
      EXPECT_EQ(s.Pixel(343, 150), kWhite);
    }
    if (tick == 16) {
      ExpectAt(s.state.Red, 343, 150, "Red on its trail's top");
      EXPECT_FALSE(s.state.Red.Crashed);
      sawPass = true;
    }
  });
  s.host.StopAtTick(31);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);
  EXPECT_TRUE(sawPass);
  EXPECT_FALSE(s.state.Red.Crashed);
  ExpectAt(s.state.Red, 328, 135, "Red beyond the trail");
}

// Red runs Left along row 150 and turns Up at tick `redUpTick`; Green runs Up and turns Right
// onto row 110 at tick 41. Red crosses row 110 at x = 309 - (redUpTick - 2), and the tick of the
// two riders' arrivals there differ by 2 * redUpTick - 52: only even differences can occur,
// since every move changes x by one, so both riders' x keep the parity of the tick count.
struct CrossCase {
  int redUpTick;
  bool redCrashes, greenCrashes;
};

class Crossing : public ::testing::TestWithParam<CrossCase> {};

TEST_P(Crossing, TheRiderThatComesSecondCrashesUnlessTheyArriveTogether) {
  const CrossCase c = GetParam();
  Scenario s;
  s.host.KeyWhenWaiting(kRedLeft);
  s.host.KeyAtTick(c.redUpTick, kRedUp);
  s.host.KeyAtTick(41, CharKey('d'));
  s.host.StopAtTick(71);
  const RunEnd end = s.Run();
  EXPECT_EQ(s.state.Red.Crashed, c.redCrashes);
  EXPECT_EQ(s.state.Green.Crashed, c.greenCrashes);
  if (c.redCrashes || c.greenCrashes) {
    EXPECT_EQ(end, RunEnd::Stalled);  // the crash panel waits
    EXPECT_EQ(s.endTick, 65);         // one tick before the second arrival
  } else {
    EXPECT_EQ(end, RunEnd::Stopped);
  }
}

INSTANTIATE_TEST_SUITE_P(Rounds, Crossing,
                         ::testing::Values(CrossCase{25, false, true},    // Red first by two ticks
                                           CrossCase{26, false, false},   // both on one pixel
                                           CrossCase{27, true, false}));  // Green first by two

TEST(Riders, BothHeadsOnOnePixelGoOnAndGreensColourWins) {
  Scenario s;
  s.host.KeyWhenWaiting(kRedLeft);
  s.host.KeyAtTick(26, kRedUp);
  s.host.KeyAtTick(41, CharKey('d'));
  int checks = 0;
  s.host.OnPause([&](int tick) {
    if (tick == 66) {
      ExpectAt(s.state.Red, 285, 110, "Red");
      ExpectAt(s.state.Green, 285, 110, "Green");
      EXPECT_EQ(s.Pixel(285, 110), kWhite);
      ExpectColumn(s, 285, 111, 118, kGreenDark);  // Green draws after Red in a tick
      ++checks;
    } else if (tick == 67) {
      // Each rider's next column paints over the other's colour, never over a head.
      EXPECT_EQ(s.Pixel(284, 109), kWhite);
      EXPECT_EQ(s.Pixel(284, 110), kWhite);  // Green's head of tick 64
      ExpectColumn(s, 284, 111, 117, kRedLight);
      EXPECT_EQ(s.Pixel(284, 118), kGreenDark);
      EXPECT_EQ(s.Pixel(286, 110), kWhite);
      EXPECT_EQ(s.Pixel(286, 111), kWhite);  // Red's head of tick 64
      ExpectColumn(s, 286, 112, 118, kGreenDark);
      EXPECT_EQ(s.Pixel(286, 119), kRedLight);
      ++checks;
    }
  });
  s.host.StopAtTick(81);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(s.state.Red.Crashed || s.state.Green.Crashed);
  s.Dump("riders_crossing");
}

TEST(Riders, HeadOnOnOneRowBothCrashOnOnePixel) {
  // Green: Left at 1, Up at 2, Right at 22; Red: Left at 21. Both run along row 130 from tick 22.
  Scenario s;
  s.host.KeyWhenWaiting(CharKey('a'));
  s.host.KeyAtTick(2, CharKey('w'));
  s.host.KeyAtTick(21, kRedLeft);
  s.host.KeyAtTick(22, CharKey('d'));
  ASSERT_EQ(s.Run(), RunEnd::Stalled);
  EXPECT_EQ(s.endTick, 46);
  EXPECT_TRUE(s.state.Red.Crashed);
  EXPECT_TRUE(s.state.Green.Crashed);
  ExpectAt(s.state.Red, 304, 130, "Red");
  ExpectAt(s.state.Green, 304, 130, "Green");
  ExpectColumn(s, 304, 131, 138, kGreenDark);
}

// Head-on meetings at the tick level, riders placed where the start points cannot bring them:
// there the x values of both riders always differ by an even number.
struct HeadOnCase {
  const char* name;
  int redX, redY;
  Heading red;
  int greenX, greenY;
  Heading green;
  int tick;  // in which both crash
  int redEndX, redEndY, greenEndX, greenEndY;
};

const HeadOnCase kHeadOn[] = {
    {"row, even", 320, 130, Heading::Left, 280, 130, Heading::Right, 20, 300, 130, 300, 130},
    {"row, odd", 320, 130, Heading::Left, 281, 130, Heading::Right, 20, 300, 130, 301, 130},
    {"slant, even", 350, 150, Heading::Up, 310, 110, Heading::Down, 20, 330, 130, 330, 130},
    {"slant, odd", 350, 150, Heading::Up, 311, 111, Heading::Down, 20, 330, 130, 331, 131},
};

TEST(Riders, HeadOnBothCrashInOneTickAtEvenAndOddDistances) {
  for (const HeadOnCase& c : kHeadOn) {
    TickBed bed;
    GameState& g = bed.s.state;
    bed.Place(g.Red, c.redX, c.redY, c.red);
    bed.Place(g.Green, c.greenX, c.greenY, c.green);
    EXPECT_EQ(bed.PlayUntilOver(100), c.tick) << c.name;
    EXPECT_TRUE(g.Red.Crashed) << c.name;
    EXPECT_TRUE(g.Green.Crashed) << c.name;
    EXPECT_EQ(g.Red.X, c.redEndX) << c.name;
    EXPECT_EQ(g.Red.Y, c.redEndY) << c.name;
    EXPECT_EQ(g.Green.X, c.greenEndX) << c.name;
    EXPECT_EQ(g.Green.Y, c.greenEndY) << c.name;
  }
}

TEST(Riders, CrossingsAtEveryTimingAtTheTickLevel) {
  // Red runs Left along row 100 and reaches (250, 100) in tick `redTicks`; Green runs Up through
  // the same pixel and reaches it in tick `greenTicks`.
  struct Timing {
    int redTicks, greenTicks;
    bool redCrashes, greenCrashes;
  };
  const Timing timings[] = {
      {20, 23, false, true},   // Red first: Green reads Red's head as its look-ahead
      {20, 22, false, true},
      {20, 21, false, false},  // Red's new head lands on Green's look-ahead pixel
      {20, 20, false, false},  // both heads on one pixel
      {21, 20, false, false},  // Green's new head lands on Red's look-ahead pixel
      {22, 20, true, false},
      {23, 20, true, false},
  };
  for (const Timing& t : timings) {
    TickBed bed;
    GameState& g = bed.s.state;
    bed.Place(g.Red, 250 + t.redTicks, 100, Heading::Left);
    bed.Place(g.Green, 250 + t.greenTicks, 100 + t.greenTicks, Heading::Up);
    const int played = bed.PlayUntilOver(40);
    const auto what = ::testing::Message() << "Red " << t.redTicks << ", Green " << t.greenTicks;
    EXPECT_EQ(g.Red.Crashed, t.redCrashes) << what;
    EXPECT_EQ(g.Green.Crashed, t.greenCrashes) << what;
    if (t.redCrashes) {
      EXPECT_EQ(played, t.redTicks - 1) << what;
    }
    if (t.greenCrashes) {
      EXPECT_EQ(played, t.greenTicks - 1) << what;
    }
    if (!t.redCrashes && !t.greenCrashes) {
      EXPECT_EQ(played, 40) << what;
      EXPECT_EQ(bed.s.Pixel(250, 100), kWhite) << what;
    }
  }
}

}  // namespace
}  // namespace zb::test
