// The arena's walls: every pixel of the screen against the row table, the corner points where
// walls meet, the wall colours, and a fresh arena at the start of every round.
#include <gtest/gtest.h>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

// Compares rows [fromY, toY] of the screen with the arena's row table; reports the first few
// differences only.
::testing::AssertionResult MatchesArenaRows(Scenario& s, int fromY, int toY) {
  int wrong = 0;
  std::string where;
  for (int y = fromY; y <= toY; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      const int want = ArenaPixel(x, y);
      const int got = s.Pixel(x, y);
      if (got != want && ++wrong <= 5) {
        where += " (" + std::to_string(x) + "," + std::to_string(y) + ")=" + std::to_string(got) +
                 " want " + std::to_string(want);
      }
    }
  }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << wrong << " pixels differ:" << where;
}

TEST(Arena, EveryPixelOfTheScreenMatchesTheRowTable) {
  Scenario s;
  DrawArena(0, 0, 380, 250);
  EXPECT_TRUE(MatchesArenaRows(s, 0, Surface::kHeight - 1));

  // The white outline: 381 far, 251 left, 251 right, 381 near, the four corners shared.
  int white = 0;
  for (int y = 0; y < Surface::kHeight; ++y)
    for (int x = 0; x < Surface::kWidth; ++x) white += s.Pixel(x, y) == 15;
  EXPECT_EQ(white, 381 + 251 + 251 + 381 - 4);
}

// Wall indices as the arena's table gives them: far 6, left 14, right 13, near 5, tops white 15.
TEST(Arena, PointsWhereTheWallsMeet) {
  Scenario s;
  DrawArena(0, 0, 380, 250);
  EXPECT_EQ(s.Pixel(380, 5), 13);  // the right wall's face, not the far wall's
  EXPECT_EQ(s.Pixel(5, 3), 6);
  EXPECT_EQ(s.Pixel(5, 5), 15);
  EXPECT_EQ(s.Pixel(625, 245), 15);
  for (int y = 246; y <= 249; ++y) EXPECT_EQ(s.Pixel(625, y), 13) << y;
  EXPECT_EQ(s.Pixel(625, 250), 15);
  for (int y = 251; y <= 260; ++y) EXPECT_EQ(s.Pixel(625, y), 5) << y;
  EXPECT_EQ(s.Pixel(625, 261), 0);
  // Row 150: the two side walls' tops, open floor, the right wall's face inside the outline.
  EXPECT_EQ(s.Pixel(150, 150), 15);
  EXPECT_EQ(s.Pixel(530, 150), 15);
  for (int x = 151; x <= 519; ++x) ASSERT_EQ(s.Pixel(x, 150), 0) << x;
  for (int x = 520; x <= 529; ++x) EXPECT_EQ(s.Pixel(x, 150), 13) << x;
}

TEST(Arena, SetsTheFourWallColoursAndLeavesTheNearWallColour) {
  Scenario s;
  DrawArena(0, 0, 380, 250);
  EXPECT_EQ(s.screen().DacRegister(20), (Rgb6{37, 27, 0}));
  EXPECT_EQ(s.screen().DacRegister(61), (Rgb6{40, 30, 0}));
  EXPECT_EQ(s.screen().DacRegister(5), (Rgb6{50, 50, 0}));
  EXPECT_EQ(s.screen().DacRegister(62), (Rgb6{60, 60, 0}));
  // Through the default palette entries, the faces show these colours.
  EXPECT_EQ(s.screen().ShownColour(6), (Rgb6{37, 27, 0}));
  EXPECT_EQ(s.screen().ShownColour(13), (Rgb6{40, 30, 0}));
  EXPECT_EQ(s.screen().ShownColour(5), (Rgb6{50, 50, 0}));
  EXPECT_EQ(s.screen().ShownColour(14), (Rgb6{60, 60, 0}));
  EXPECT_EQ(s.screen().Colour(), 5);
}

TEST(Arena, AnEmptyRangeDrawsNoPostsOfThatWall) {
  Scenario s;
  DrawArena(10, 0, 5, 0);  // far and near walls run backwards; depth 0 gives one side post each
  for (int y = 0; y <= 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      const int want = x == 10 ? (y == 0 ? 15 : 14) : x == 5 ? (y == 0 ? 15 : 13) : 0;
      ASSERT_EQ(s.Pixel(x, y), want) << x << "," << y;
    }
  }
}

TEST(Arena, EveryRoundStartsOnAFreshArena) {
  // No key: both riders crash in the 149th tick; each panel gets a key; the second round starts.
  Scenario s;
  s.host.KeyWhenWaiting(CharKey(' '));
  s.host.KeyWhenWaiting(CharKey(' '));
  s.host.KeyWhenWaiting(CharKey(' '));
  bool firstChecked = false, secondChecked = false;
  s.host.OnPause([&](int tick) {
    if (tick == 1 || tick == 150) {
      // The cash board lies below row 299; everything above it is the arena alone.
      EXPECT_TRUE(MatchesArenaRows(s, 0, 299)) << "round starting at tick " << tick;
      (tick == 1 ? firstChecked : secondChecked) = true;
    }
  });
  s.host.StopAtTick(151);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);
  EXPECT_TRUE(firstChecked);
  EXPECT_TRUE(secondChecked);
}

}  // namespace
}  // namespace zb::test
