// One rider's step and trail column on small fixtures: what each heading moves and reads, which
// colours each column paints over, and riders that have left the surface.
#include <gtest/gtest.h>

#include <initializer_list>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

// Colours here are plain palette numbers from 0 to 15. A present colour missing from covers must
// survive under the body; no row of kStyles lists its own paint colour, since the result would
// look the same either way.
struct StyleCase {
  RiderId who;
  Heading heading;
  int paint;
  std::initializer_list<int> covers;
};

// Every rider and heading: the body's paint colour and the present colours it paints over.
const StyleCase kStyles[] = {
    {RiderId::Red, Heading::Up, 12, {0, 2, 6, 10, 13}},
    {RiderId::Red, Heading::Down, 12, {0, 2, 4, 6, 10, 13}},
    {RiderId::Red, Heading::Left, 4, {0, 2, 6, 10, 12, 13}},
    {RiderId::Red, Heading::Right, 4, {0, 2, 6, 10, 13}},
    {RiderId::Green, Heading::Up, 10, {0, 4, 6, 12, 13}},
    {RiderId::Green, Heading::Down, 10, {0, 2, 4, 6, 12, 13}},
    {RiderId::Green, Heading::Left, 2, {0, 4, 6, 10, 12, 13}},
    {RiderId::Green, Heading::Right, 2, {0, 4, 6, 12, 13}},
};

// A linear search; an empty set holds nothing and gives false.
bool Holds(std::initializer_list<int> set, int c) {
  for (int v : set)
    if (v == c) return true;
  return false;
}

TEST(TrailColumn, PaintsOnlyOverItsCoverSetAndAlwaysDrawsAWhiteHead) {
  Scenario s;
  // x runs on through both loops and is never reset, so each of the 8 * 16 = 128 cases has a
  // column of its own, from x = 20 to x = 147, and none sees what an earlier one drew.
  int x = 20;
  for (const StyleCase& style : kStyles) {
    for (int present = 0; present < 16; ++present, ++x) {
      // A column of one colour from the row above the head to the row below the body.
      const int y = 100;
      // Eleven rows, 99 to 109: the head's row 100, the body's 101 to 108, and one guard row at
      // each end to show a column that starts too early or runs too long.
      for (int row = y - 1; row <= y + 9; ++row) PutPixel(x, row, present);
      Rider rider{};
      rider.X = static_cast<std::int16_t>(x);
      rider.Y = y;
      rider.Heading = style.heading;
      DrawTrailColumn(rider, style.who);

      // For example, 12 under Red Left becomes 4, while 12 under Red Right stays 12.
      const int body = Holds(style.covers, present) ? style.paint : present;
      const auto what = ::testing::Message() << (style.who == RiderId::Red ? "Red " : "Green ")
                                             << static_cast<int>(style.heading) << " over " << present;
      EXPECT_EQ(s.Pixel(x, y), kWhite) << what;
      for (int row = y + 1; row <= y + 8; ++row) EXPECT_EQ(s.Pixel(x, row), body) << what << " row " << row;
      EXPECT_EQ(s.Pixel(x, y - 1), present) << what;
      EXPECT_EQ(s.Pixel(x, y + 9), present) << what << ": row 9 is never touched";
    }
  }
}

// A column that read one pixel and treated the whole body alike would pass the single-colour test
// above, but not this one: rows 1, 7 and 8 are painted and rows 2 to 6 between them keep their
// colours.
TEST(TrailColumn, EachBodyRowIsJudgedByItsOwnColour) {
  Scenario s;
  const int colours[8] = {kBackground, kWhite, kBagShadow, kBagBody, kNearWall, kLeftWall, kGreenDark, kFarWall};
  for (int i = 0; i < 8; ++i) PutPixel(50, 61 + i, colours[i]);
  Rider red{};
  red.X = 50;
  red.Y = 60;
  red.Heading = Heading::Up;
  DrawTrailColumn(red, RiderId::Red);
  const int want[8] = {kRedLight, kWhite, kBagShadow, kBagBody, kNearWall, kLeftWall, kRedLight, kRedLight};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s.Pixel(50, 61 + i), want[i]) << "row " << i + 1;
}

// The ahead pixel is two steps from the start, because the look-ahead is taken from the position
// after the move.
struct StepCase {
  Heading heading;
  int newX, newY;    // from (100, 100)
  int aheadX, aheadY;
};

// Up and Down are diagonal: X changes under every heading, Y only under these two.
const StepCase kSteps[] = {
    {Heading::Up, 99, 99, 98, 98},
    {Heading::Down, 101, 101, 102, 102},
    {Heading::Left, 99, 100, 98, 100},
    {Heading::Right, 101, 100, 102, 100},
};

TEST(StepRider, MovesOneStepAndJudgesThePixelOneStepFurtherOn) {
  struct Verdict {
    int colour;
    bool crashed, gotBag;
  };
  // Only white crashes and only the two bag colours set GotBag; trail and wall body colours are
  // ridden over without either flag.
  const Verdict verdicts[] = {{kWhite, true, false},   {kBagShadow, false, true}, {kBagBody, false, true},
                              {kBackground, false, false}, {kRedDark, false, false}, {kLeftWall, false, false},
                              {kNearWall, false, false}, {kRedLight, false, false}};
  for (const StepCase& step : kSteps) {
    for (const Verdict& v : verdicts) {
      Scenario s;
      PutPixel(step.aheadX, step.aheadY, v.colour);
      // The pixel entered is not read: white there is no crash.
      PutPixel(step.newX, step.newY, kWhite);
      Rider rider{};
      rider.X = 100;
      rider.Y = 100;
      rider.Heading = step.heading;
      StepRider(rider);
      const auto what = ::testing::Message() << "heading " << static_cast<int>(step.heading) << ", ahead "
                                             << v.colour;
      EXPECT_EQ(rider.X, step.newX) << what;
      EXPECT_EQ(rider.Y, step.newY) << what;
      EXPECT_EQ(rider.Crashed, v.crashed) << what;
      EXPECT_EQ(rider.GotBag, v.gotBag) << what;
      EXPECT_EQ(rider.Heading, step.heading) << what;
    }
  }
}

// The surface is blank, so the pixel ahead at (98, 100) gives no cause for either flag: both stay
// true only because StepRider leaves them alone.
TEST(StepRider, NeverClearsAFlag) {
  Scenario s;
  Rider rider{};
  rider.X = 100;
  rider.Y = 100;
  rider.Heading = Heading::Left;
  rider.Crashed = true;
  rider.GotBag = true;
  StepRider(rider);
  EXPECT_TRUE(rider.Crashed);
  EXPECT_TRUE(rider.GotBag);
}

TEST(StepRider, ARiderOffTheSurfaceGoesOnAndDrawsNothingThere) {
  Scenario s;
  // The fields are ints so that starts and results can be written out in full; the start is
  // narrowed when stored in the rider. Right from 32767 would be 32768, which 16 bits hold as
  // -32768.
  struct OffCase {
    int x, y;
    Heading heading;
    int wantX, wantY;
  };
  // Positions wrap as 16-bit values do.
  const OffCase cases[] = {
      {32767, 10, Heading::Right, -32768, 10},  {-32768, 10, Heading::Left, 32767, 10},
      {10, -32768, Heading::Up, 9, 32767},      {32767, 32767, Heading::Down, -32768, -32768},
      {-1, 5, Heading::Left, -2, 5},            {700, 900, Heading::Up, 699, 899},
  };
  for (const OffCase& c : cases) {
    Rider rider{};
    rider.X = static_cast<std::int16_t>(c.x);
    rider.Y = static_cast<std::int16_t>(c.y);
    rider.Heading = c.heading;
    StepRider(rider);
    DrawTrailColumn(rider, RiderId::Green);
    EXPECT_EQ(rider.X, c.wantX);
    EXPECT_EQ(rider.Y, c.wantY);
    EXPECT_FALSE(rider.Crashed);
  }
  // One scan serves all six cases and has to come before the column below, which does paint. It
  // would also find a write that spilled into a neighbouring row: x = -2 in row 5, unchecked, is
  // the pixel at kWidth - 2 in row 4.
  for (int y = 0; y < Surface::kHeight; ++y)
    for (int x = 0; x < Surface::kWidth; ++x) ASSERT_EQ(s.Pixel(x, y), 0) << x << "," << y;

  // A column whose head is above the surface shows the rows that reach it.
  Rider high{};
  high.X = 7;
  // The head is at -5 and the body at -4 to 3, so four body rows show and the white head does not.
  high.Y = -5;
  high.Heading = Heading::Up;
  DrawTrailColumn(high, RiderId::Red);
  for (int y = 0; y <= 3; ++y) EXPECT_EQ(s.Pixel(7, y), kRedLight) << y;
  EXPECT_EQ(s.Pixel(7, 4), 0);
}

TEST(StepRider, TheFirstPixelOfARoundIsNeverRead) {
  TickBed bed;
  // Red starts at (350, 150) heading Up, so the first tick enters (349, 149) but reads (348, 148).
  // The second tick enters that pixel and reads (347, 147), so the white one is behind Red without
  // ever being judged.
  PutPixel(349, 149, kWhite);  // where Red steps in the first tick
  PlayTick(bed.s.state);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  EXPECT_EQ(bed.s.state.Red.X, 349);
  PlayTick(bed.s.state);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
}

}  // namespace
}  // namespace zb::test
