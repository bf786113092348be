// The computer on both riders plays a whole match by itself, ending the title and each panel
// after two seconds; on one rider it leaves every wait to a person; and a person at the keyboard
// can still quit or interrupt the game at any moment.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerBed.h"
#include "platform/Console.h"
#include "players/PanelDismisser.h"

namespace zb {
namespace {

using test::PlayerBed;
using test::RunEnd;

// How long each wait for a key lasted until the source it wraps pressed one, by the host's clock.
class WaitTimer final : public InputSource {
 public:
  explicit WaitTimer(InputSource& inner) : inner_(inner) {}
  void AtPause(const Surface& screen, Console& keys, std::int64_t now) override {
    since_ = -1;
    inner_.AtPause(screen, keys, now);
  }
  void AtWait(const Surface& screen, Console& keys, std::int64_t now) override {
    if (since_ < 0) since_ = now;
    const int before = keys.QueuedKeys();
    inner_.AtWait(screen, keys, now);
    if (keys.QueuedKeys() > before) {
      shown.push_back(now - since_);
      since_ = -1;
    }
  }
  std::vector<std::int64_t> shown;  // microseconds each wait lasted before its key

 private:
  InputSource& inner_;
  std::int64_t since_ = -1;
};

struct Demonstration : PlayerBed {
  explicit Demonstration(std::uint64_t seed) : PlayerBed(true, true), timer(dismisser) {
    s.host.AddInputSource(timer);
    s.host.RandomFallback(std::nullopt);  // the game's own random numbers: bags come and go
    s.host.SetTimeOfDaySeed(seed);
  }
  players::PanelDismisser dismisser;
  WaitTimer timer;
};

TEST(Demonstration, BothRidersPlayAWholeMatchToItsWinPanelByThemselves) {
  for (std::uint64_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    Demonstration demo(seed);
    int rounds = 0;
    demo.onPause = [&](int) {
      if (players::LooksLikeFreshRound(players::Sight(demo.s.screen()))) ++rounds;
    };
    ASSERT_EQ(demo.s.Run(), RunEnd::Exited);
    EXPECT_EQ(demo.s.exitCode, 0);
    EXPECT_TRUE(demo.s.state.Red.Wins || demo.s.state.Green.Wins);
    EXPECT_GT(rounds, 3);
    // The title, then every panel of every round, the win panel last, each shown two seconds.
    ASSERT_GE(demo.timer.shown.size(), static_cast<std::size_t>(rounds) + 1);
    for (std::int64_t micros : demo.timer.shown) {
      EXPECT_GE(micros, players::PanelDismisser::kShowMicros);
      EXPECT_LT(micros, players::PanelDismisser::kShowMicros + 100000);
    }
    EXPECT_EQ(demo.dismisser.KeysPressed(), static_cast<long>(demo.timer.shown.size()));
  }
}

TEST(Demonstration, APersonCanStillEndAWaitSooner) {
  // A person ends the title at once; the panels after it are timed afresh.
  Demonstration demo(3);
  std::int64_t firstTick = -1;
  demo.onPause = [&](int tick) {
    if (tick == 1) firstTick = demo.s.host.NowMicros();
  };
  demo.s.host.KeyWhenWaiting(CharKey(' '));
  demo.s.host.StopAtTick(3000);
  demo.s.Run();
  EXPECT_GE(firstTick, 0);
  EXPECT_LT(firstTick, 100000);
  ASSERT_FALSE(demo.timer.shown.empty()) << "no panel in 3000 ticks";
  for (std::int64_t micros : demo.timer.shown) EXPECT_GE(micros, players::PanelDismisser::kShowMicros);
}

TEST(Demonstration, APersonCanStillQuitOrInterrupt) {
  {
    SCOPED_TRACE("Alt+Q in play");
    Demonstration demo(4);
    demo.s.host.KeyAtTick(300, ExtendedKey(kScanAltQ));
    ASSERT_EQ(demo.s.Run(), RunEnd::Exited);
    EXPECT_EQ(demo.s.exitCode, 0);
    EXPECT_LE(demo.s.host.Ticks(), 303);
  }
  {
    SCOPED_TRACE("Ctrl-Break at the first panel");
    Demonstration demo(5);
    demo.s.host.KeyWhenWaiting(CharKey(' '));  // the title
    demo.s.host.BreakWhenWaiting();             // the first panel, before the computer ends it
    ASSERT_EQ(demo.s.Run(), RunEnd::Exited);
    EXPECT_EQ(demo.s.exitCode, 255);
    EXPECT_TRUE(demo.timer.shown.empty());
  }
}

TEST(Demonstration, WithOneRiderTheTitleAndThePanelsWaitForAPerson) {
  {
    SCOPED_TRACE("the title");
    PlayerBed bed(true, false);
    ASSERT_EQ(bed.s.Run(), RunEnd::Stalled);
    EXPECT_EQ(bed.s.host.Ticks(), 0);
    EXPECT_GE(bed.s.host.NowMicros(), HeadlessHost::kIdleWaitLimitMicros);
  }
  {
    SCOPED_TRACE("a panel");
    // Nobody steers Red, which crashes into the far wall in tick 149; its panel then waits.
    PlayerBed bed(false, true);
    bed.s.host.KeyWhenWaiting(CharKey(' '));  // the title
    ASSERT_EQ(bed.s.Run(), RunEnd::Stalled);
    EXPECT_TRUE(bed.s.state.Red.Crashed);
    EXPECT_EQ(bed.log.waitKeys, 0);
    EXPECT_EQ(bed.s.machine.console.QueuedKeys(), 0);
  }
}

}  // namespace
}  // namespace zb
