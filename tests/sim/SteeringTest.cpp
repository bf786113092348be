// The keyboard step played through the real match loop: the key table in both cases, reverses
// refused, one key a tick in queue order, the title's key as the first command, and Alt+Q.
#include <gtest/gtest.h>

#include <vector>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

const KeyPress kNoKey = CharKey(' ');

// The riders' headings and LastKey as they stand after each tick, from the pause that follows.
struct Seen {
  Heading red, green;
  std::uint8_t lastKey;
  bool quit;
};
std::vector<Seen> WatchTicks(Scenario& s, int ticks) {
  std::vector<Seen> seen;
  s.host.OnPause([&s, &seen](int tick) {
    if (tick >= 2)
      seen.push_back(Seen{s.state.Red.Heading, s.state.Green.Heading, s.state.LastKey, s.state.QuitRequested});
  });
  // The pause that would begin tick `ticks + 1` stops the run before its callback: the last
  // tick's result is the state the run leaves.
  s.host.StopAtTick(ticks + 1);
  EXPECT_EQ(s.Run(), RunEnd::Stopped);
  seen.push_back(Seen{s.state.Red.Heading, s.state.Green.Heading, s.state.LastKey, s.state.QuitRequested});
  return seen;  // seen[n - 1]: after tick n
}

TEST(Steering, TryTurnRefusesOnlyTheReverse) {
  const Heading all[] = {Heading::Up, Heading::Down, Heading::Left, Heading::Right};
  auto reverse = [](Heading h) {
    switch (h) {
      case Heading::Up: return Heading::Down;
      case Heading::Down: return Heading::Up;
      case Heading::Left: return Heading::Right;
      case Heading::Right: return Heading::Left;
    }
    return h;
  };
  for (Heading from : all) {
    for (Heading wanted : all) {
      Rider rider{};
      rider.Heading = from;
      TryTurn(rider, wanted);
      EXPECT_EQ(rider.Heading, wanted == reverse(from) ? from : wanted)
          << static_cast<int>(from) << " asked " << static_cast<int>(wanted);
    }
  }
}

TEST(Steering, CapsLockAndShiftMakeNoDifference) {
  // Green first turns Left (tick 1) so that W and X are turns, not a reverse or no change.
  struct Case {
    char key;
    bool fromLeft;  // Green heads Left when the key comes, else Up
    Heading want;
  };
  const Case cases[] = {{'W', true, Heading::Up},     {'w', true, Heading::Up},
                        {'X', true, Heading::Down},   {'x', true, Heading::Down},
                        {'A', false, Heading::Left},  {'a', false, Heading::Left},
                        {'D', false, Heading::Right}, {'d', false, Heading::Right}};
  for (const Case& c : cases) {
    Scenario s;
    s.host.KeyWhenWaiting(c.fromLeft ? CharKey('a') : kNoKey);
    s.host.KeyAtTick(2, CharKey(c.key));
    const std::vector<Seen> seen = WatchTicks(s, 3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].green, c.want) << c.key;
    EXPECT_EQ(seen[2].green, c.want) << c.key << ", applied again";
    EXPECT_EQ(seen[2].lastKey, static_cast<std::uint8_t>(c.key));
    EXPECT_EQ(seen[2].red, Heading::Up) << c.key;
  }
}

TEST(Steering, AReverseIsRefusedAlsoWhileLastKeyRepeatsIt) {
  Scenario s;
  s.host.KeyWhenWaiting(CharKey('a'));                 // Green Left in tick 1
  s.host.KeyAtTick(3, CharKey('d'));                   // its reverse
  s.host.KeyAtTick(4, ExtendedKey(kScanDown));         // Red's reverse
  const std::vector<Seen> seen = WatchTicks(s, 8);
  for (int tick = 3; tick <= 8; ++tick) {
    EXPECT_EQ(seen[tick - 1].green, Heading::Left) << tick;
    EXPECT_EQ(seen[tick - 1].red, Heading::Up) << tick;
  }
  EXPECT_EQ(seen[2].lastKey, 'd');
  EXPECT_EQ(seen[7].lastKey, kScanDown);  // an arrow leaves its scan code, which steers nobody
  EXPECT_EQ(s.state.Green.X, 300 - 8);
  EXPECT_EQ(s.state.Green.Y, 150);
  EXPECT_FALSE(s.state.Red.Crashed || s.state.Green.Crashed);
}

TEST(Steering, KeysPressedTogetherAreAppliedOneATickInQueueOrder) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyAtTick(5, ExtendedKey(kScanLeft));
  s.host.KeyAtTick(5, CharKey('d'));
  s.host.KeyAtTick(5, ExtendedKey(kScanUp));
  const std::vector<Seen> seen = WatchTicks(s, 8);
  EXPECT_EQ(seen[3].red, Heading::Up);  // tick 4
  EXPECT_EQ(seen[4].red, Heading::Left);
  EXPECT_EQ(seen[4].green, Heading::Up);
  EXPECT_EQ(seen[5].green, Heading::Right);
  EXPECT_EQ(seen[5].red, Heading::Left);
  EXPECT_EQ(seen[6].red, Heading::Up);
  EXPECT_EQ(seen[6].green, Heading::Right);
  // Positions: Red turned Left in tick 5 and Up in tick 7, Green Right in tick 6.
  EXPECT_EQ(s.state.Red.X, 350 - 8);
  EXPECT_EQ(s.state.Red.Y, 150 - 6);
  EXPECT_EQ(s.state.Green.X, 300 - 5 + 3);
  EXPECT_EQ(s.state.Green.Y, 150 - 5);
}

TEST(Steering, TheKeyThatEndsTheTitleSteersTheFirstTick) {
  struct Case {
    const char* name;
    KeyPress key;
    Heading red, green;
  };
  const Case cases[] = {
      {"A", CharKey('A'), Heading::Up, Heading::Left},
      {"d", CharKey('d'), Heading::Up, Heading::Right},
      {"left", ExtendedKey(kScanLeft), Heading::Left, Heading::Up},
      {"right", ExtendedKey(kScanRight), Heading::Right, Heading::Up},
      {"W", CharKey('W'), Heading::Up, Heading::Up},
      {"x", CharKey('x'), Heading::Up, Heading::Up},  // Down is Up's reverse
      {"up", ExtendedKey(kScanUp), Heading::Up, Heading::Up},
      {"down", ExtendedKey(kScanDown), Heading::Up, Heading::Up},
      {"Q without Alt", CharKey('q'), Heading::Up, Heading::Up},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.host.KeyWhenWaiting(c.key);
    const std::vector<Seen> seen = WatchTicks(s, 1);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].red, c.red) << c.name;
    EXPECT_EQ(seen[0].green, c.green) << c.name;
    EXPECT_FALSE(seen[0].quit) << c.name;
    // The first move already follows the new heading.
    const int redDx = c.red == Heading::Left ? -1 : c.red == Heading::Right ? 1 : -1;
    const int redDy = c.red == Heading::Up ? -1 : 0;
    EXPECT_EQ(s.state.Red.X, 350 + redDx) << c.name;
    EXPECT_EQ(s.state.Red.Y, 150 + redDy) << c.name;
  }
}

TEST(Steering, AltQAtTheTitleEndsTheProgramAfterOneTickWithNoPanel) {
  Scenario s;
  s.host.KeyWhenWaiting(ExtendedKey(kScanAltQ));
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.host.Ticks(), 1);
  EXPECT_EQ(s.host.ScreenCloses(), 1);
  EXPECT_EQ(s.host.TextClears(), 1);
  EXPECT_TRUE(s.state.QuitRequested);
  // Both riders still moved and drew in that tick.
  EXPECT_EQ(s.state.Red.X, 349);
  EXPECT_EQ(s.Pixel(349, 149), kWhite);
  EXPECT_EQ(s.Pixel(299, 149), kWhite);
  // No panel: the panels' blue appears nowhere, and the arena's floor is untouched there.
  for (int y = 0; y < Surface::kHeight; ++y)
    for (int x = 0; x < Surface::kWidth; ++x) ASSERT_NE(s.Pixel(x, y), kBlue) << x << "," << y;
  EXPECT_EQ(s.Pixel(200, 150), kBackground);
}

TEST(Steering, AltQDuringPlayEndsTheRoundAfterThatTick) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyAtTick(30, ExtendedKey(kScanAltQ));
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.host.Ticks(), 30);
  EXPECT_EQ(s.state.Red.X, 350 - 30);
  EXPECT_EQ(s.Pixel(320, 120), kWhite);  // the tick's columns were drawn
  EXPECT_EQ(s.Pixel(270, 120), kWhite);
  const Clock clock = ClockAfter(30);
  EXPECT_EQ(s.state.Red.Cash, clock.pay);  // no panel, no change of cash
  EXPECT_EQ(s.state.Green.Cash, clock.pay);
}

}  // namespace
}  // namespace zb::test
