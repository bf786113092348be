// Whole matches through the headless host: the win thresholds as the match sees them, the win
// panels that end it, and the return to text mode with exit code 0.
#include <gtest/gtest.h>

#include <vector>

#include "draw/Draw.h"
#include "game/Game.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "support/Scenario.h"

namespace zb {
namespace {

using test::RunEnd;

// A scenario that notes, each time the game waits for a key, the colour at the top left inside
// the outcome panels: the background during the title wait, else the fill of the panel that waits.
struct WatchedMatch : test::Scenario {
  WatchedMatch() {
    host.OnWait([this] { waits.push_back(Pixel(101, 101)); });
  }
  void Keys(int n) {
    for (int i = 0; i < n; ++i) host.KeyWhenWaiting(CharKey(' '));
  }
  // The program ended after a win panel: back in text mode, speaker off, exit code 0.
  void ExpectShutDownAfterWin() {
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(host.ScreenOpen());
    EXPECT_EQ(host.ScreenCloses(), 1);
    EXPECT_EQ(host.TextClears(), 1);
    ASSERT_FALSE(host.Tones().empty());
    EXPECT_EQ(host.Tones().back().hz, 0);
    // A win panel takes no key: the one that ended its wait is still queued.
    EXPECT_EQ(machine.console.QueuedKeys(), 1);
  }

  std::vector<int> waits;
};

constexpr int kTitle = kBackground;  // what the title wait sees at the panels' corner

TEST(Match, CashBeyondAThresholdEndsTheMatchWithTheWinnersPanel) {
  struct Case {
    std::int16_t red, green;
    int winnerFill;  // 0: nobody wins
  };
  const Case cases[] = {
      {1000, 0, 0},       {1001, 0, kRedDark},   {0, -2000, 0},  {0, -2001, kRedDark},
      {0, 1000, 0},       {0, 1001, kGreenDark}, {-2000, 0, 0},  {-2001, 0, kGreenDark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.red << " " << c.green);
    WatchedMatch m;
    m.Keys(2);
    // Tick 5 pays nothing, so the test sees exactly these values.
    m.host.OnPause([&m, c](int tick) {
      if (tick == 5) {
        m.state.Red.Cash = c.red;
        m.state.Green.Cash = c.green;
      }
    });
    m.host.StopAtTick(8);
    if (c.winnerFill == 0) {
      EXPECT_EQ(m.Run(), RunEnd::Stopped);
      EXPECT_FALSE(m.state.Red.Wins || m.state.Green.Wins);
      continue;
    }
    ASSERT_EQ(m.Run(), RunEnd::Exited);
    EXPECT_EQ(m.endTick, 5);
    EXPECT_EQ(m.state.Red.Wins, c.winnerFill == kRedDark);
    EXPECT_EQ(m.state.Green.Wins, c.winnerFill == kGreenDark);
    EXPECT_EQ(m.waits, (std::vector<int>{kTitle, c.winnerFill}));
    EXPECT_EQ(m.machine.surface.GetPixel(101, 101), c.winnerFill);
    m.ExpectShutDownAfterWin();
  }
}

TEST(Match, BothWinFlagsInOneTickShowBothPanelsAndTheSecondEndsAtOnce) {
  WatchedMatch m;
  m.Keys(2);  // the title's key and one for Red's panel; Green's panel waits for none
  m.host.OnPause([&m](int tick) {
    if (tick == 20) m.state.Red.Cash = m.state.Green.Cash = 1000;  // this tick pays 1
  });
  ASSERT_EQ(m.Run(), RunEnd::Exited);
  EXPECT_EQ(m.endTick, 20);
  EXPECT_TRUE(m.state.Red.Wins);
  EXPECT_TRUE(m.state.Green.Wins);
  EXPECT_EQ(m.waits, (std::vector<int>{kTitle, kRedDark}));
  EXPECT_EQ(m.machine.surface.GetPixel(101, 101), kGreenDark);  // drawn over Red's
  m.ExpectShutDownAfterWin();
}

TEST(Match, AWinStandsAlthoughTheSameTicksCrashTakesTheCashBack) {
  // Tick 140 pays Red from 1000 to 1001, and Red crashes into a white pixel put in its way.
  WatchedMatch m;
  m.Keys(3);
  m.host.OnPause([&m](int tick) {
    if (tick == 140) {
      m.state.Red.Cash = 1000;
      PutPixel(m.state.Red.X - 2, m.state.Red.Y - 2, kWhite);
    }
  });
  ASSERT_EQ(m.Run(), RunEnd::Exited);
  EXPECT_EQ(m.endTick, 140);
  EXPECT_TRUE(m.state.Red.Wins);
  EXPECT_EQ(m.state.Red.Cash, 901);
  EXPECT_EQ(m.state.Green.Cash, 7);
  EXPECT_EQ(m.waits, (std::vector<int>{kTitle, kBlue, kRedDark}));
  m.ExpectShutDownAfterWin();
}

TEST(Match, APenaltyAcrossTheThresholdEndsTheMatchAfterTheNextRoundsFirstTick) {
  // Both riders crash into the far wall in tick 149; Red's penalty takes it from -1950 to -2050.
  WatchedMatch m;
  m.Keys(4);
  m.host.OnPause([&m](int tick) {
    if (tick == 149) m.state.Red.Cash = -1950;
  });
  ASSERT_EQ(m.Run(), RunEnd::Exited);
  EXPECT_EQ(m.endTick, 150);
  EXPECT_TRUE(m.state.Green.Wins);
  EXPECT_FALSE(m.state.Red.Wins);
  EXPECT_EQ(m.state.Red.Cash, -2050);
  EXPECT_EQ(m.waits, (std::vector<int>{kTitle, kBlue, kBlue, kGreenDark}));
  // The win panel stands over the fresh field: the arena is there, the last round's trails
  // (outside the panel) are not.
  const Surface& s = m.machine.surface;
  EXPECT_EQ(s.GetPixel(101, 101), kGreenDark);
  EXPECT_EQ(s.GetPixel(250, 0), kWhite);         // the far wall
  EXPECT_EQ(s.GetPixel(250, 50), kBackground);   // Red's last trail ran here
  EXPECT_EQ(s.GetPixel(180, 30), kBackground);   // and Green's here
  EXPECT_EQ(s.GetPixel(101, 301), kLightGrey);   // the board drawn anew
  m.ExpectShutDownAfterWin();
}

TEST(Match, CrashRoundsPlayedUntilTheCashFallsBelowTheLimit) {
  // Every round both riders ride Up into the far wall in its 149th tick and lose 100 each,
  // while the clock pays 1 every 20 ticks. After 22 rounds both stand at -2037, so the 23rd
  // round's first tick finds both below -2000: both win panels, and the match is over.
  WatchedMatch m;
  m.Keys(1 + 2 * 22 + 1);
  int rounds = 0;
  m.host.OnPause([&m, &rounds](int) {
    if (m.state.Red.X == 350 && m.state.Red.Y == 150) ++rounds;
  });
  ASSERT_EQ(m.Run(), RunEnd::Exited);
  EXPECT_EQ(rounds, 23);
  EXPECT_EQ(m.endTick, 22 * 149 + 1);
  EXPECT_EQ(m.state.Red.Cash, -2037);
  EXPECT_EQ(m.state.Green.Cash, -2037);
  EXPECT_TRUE(m.state.Red.Wins);
  EXPECT_TRUE(m.state.Green.Wins);
  ASSERT_EQ(m.waits.size(), 1u + 44u + 1u);
  EXPECT_EQ(m.waits.back(), kRedDark);
  EXPECT_EQ(m.machine.surface.GetPixel(101, 101), kGreenDark);
  m.ExpectShutDownAfterWin();
}

}  // namespace
}  // namespace zb
