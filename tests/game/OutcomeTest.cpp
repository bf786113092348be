// The panels that close a round: their order when several flags are set, the key each one takes
// or leaves, the changes of cash, and what a key left in the queue does afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

const KeyPress kNoKey = CharKey(' ');

// The rows of the outcome table: every panel spans (100, 100) to (right, 200), filled in `fill`
// and outlined in white (15); line 1 stands at (125, 125), line 2 at (120, 150), both in white.
struct Panel {
  int right;
  int fill;  // 1 blue, 4 red, 2 green
  int textSize;
  std::string line1, line2;
};

Panel RedCrash() { return {300, 1, 2, "RED CRASHED!", "Red Cash -100"}; }
Panel GreenCrash() { return {300, 1, 2, "GREEN CRASHED!", "Green Cash -100"}; }
Panel RedBag(int reward) { return {400, 1, 2, "RED GOT MONEYBAG!", "Red Cash +" + std::to_string(reward)}; }
Panel GreenBag(int reward) {
  return {400, 1, 2, "GREEN GOT MONEYBAG!", "Green Cash +" + std::to_string(reward)};
}
Panel RedWin() { return {400, 4, 4, "Red WINS!", ""}; }
Panel GreenWin() { return {400, 2, 4, "Green WINS!", ""}; }

using Pixels = std::vector<std::uint8_t>;

Pixels Copy(Scenario& s) {
  const std::uint8_t* p = s.screen().Pixels();
  return Pixels(p, p + Surface::kWidth * Surface::kHeight);
}

// A blank screen with `panels` drawn on it one over the other, each with its text, from the
// table's values alone, with the surface's own primitives.
Pixels Expected(const std::vector<Panel>& panels) {
  Scenario scratch;
  StartGraphics();
  for (const Panel& p : panels) {
    SetFillStyle(kSolidFill, p.fill);
    Bar(100, 100, p.right, 200);
    SetColor(15);
    Rectangle(100, 100, p.right, 200);
    SetTextStyle(kTriplexFont, kHorizDir, p.textSize);
    OutTextXY(125, 125, p.line1);
    if (!p.line2.empty()) OutTextXY(120, 150, p.line2);
  }
  return Copy(scratch);
}

// Compares the rectangle (100, 100) to (right, 200) of two screens.
::testing::AssertionResult SamePanelArea(const Pixels& got, const Pixels& want, int right) {
  for (int y = 100; y <= 200; ++y) {
    for (int x = 100; x <= right; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * Surface::kWidth + x;
      if (got[i] != want[i])
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << int{got[i]} << ", want "
                                             << int{want[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// RoundOutcome on a blank screen with `keys` keys for the waits; ends at the first wait that
// finds no key (a stall) or when it returns.
struct OutcomeRun {
  bool returned = false;
  Pixels screen;
  GameState state;
  int keysLeft = 0;
  std::vector<int> randomBounds;
};
OutcomeRun PlayOutcome(const GameState& start, int keys, const std::vector<int>& randoms) {
  Scenario s;
  StartGraphics();
  s.state = start;
  for (int i = 0; i < keys; ++i) s.host.KeyWhenWaiting(kNoKey);
  s.host.ScriptRandom(randoms);
  OutcomeRun run;
  try {
    RoundOutcome(s.state);
    run.returned = true;
  } catch (const HeadlessStall&) {
  }
  run.screen = Copy(s);
  run.state = s.state;
  run.keysLeft = s.machine.console.QueuedKeys();
  run.randomBounds = s.host.RandomBounds();
  return run;
}

struct Stop {
  int keys;  // keys scripted for the waits
  bool returned;
  std::vector<Panel> shown;  // bottom to top
  int redCash, greenCash;
  bool quit;
  int keysLeft;
};

struct OutcomeCase {
  const char* name;
  bool redCrashed, greenCrashed, redGotBag, greenGotBag, redWins, greenWins;
  int redCash, greenCash;
  std::vector<int> randoms;
  std::vector<Stop> stops;
};

TEST(Outcome, PanelsFollowInTheirOrderEachOverTheLastWithItsOwnKey) {
  const OutcomeCase cases[] = {
      {"both crash", true, true, false, false, false, false, 0, 0, {},
       {{0, false, {RedCrash()}, -100, 0, false, 0},
        {1, false, {RedCrash(), GreenCrash()}, -100, -100, false, 0},
        {2, true, {RedCrash(), GreenCrash()}, -100, -100, false, 0}}},
      {"crash and bag", true, false, false, true, false, false, 40, 7, {23},
       {{0, false, {RedCrash()}, -60, 7, false, 0},
        {1, false, {RedCrash(), GreenBag(73)}, -60, 80, false, 0},
        {2, true, {RedCrash(), GreenBag(73)}, -60, 80, false, 0}}},
      {"both bags, each its own reward", false, false, true, true, false, false, 0, 0, {10, 99},
       {{0, false, {RedBag(60)}, 60, 0, false, 0},
        {1, false, {RedBag(60), GreenBag(149)}, 60, 149, false, 0},
        {2, true, {RedBag(60), GreenBag(149)}, 60, 149, false, 0}}},
      {"crash and win: the win stands", true, false, false, false, true, false, 1001, 5, {},
       {{0, false, {RedCrash()}, 901, 5, false, 0},
        {1, false, {RedCrash(), RedWin()}, 901, 5, true, 0},
        {2, true, {RedCrash(), RedWin()}, 901, 5, true, 1}}},
      {"both win", false, false, false, false, true, true, 1001, 1001, {},
       {{0, false, {RedWin()}, 1001, 1001, true, 0},
        {1, true, {RedWin(), GreenWin()}, 1001, 1001, true, 1}}},
      {"every kind at once", true, false, false, true, true, true, 1001, -2001, {0},
       {{0, false, {RedCrash()}, 901, -2001, false, 0},
        {1, false, {RedCrash(), GreenBag(50)}, 901, -1951, false, 0},
        {2, false, {RedCrash(), GreenBag(50), RedWin()}, 901, -1951, true, 0},
        {3, true, {RedCrash(), GreenBag(50), RedWin(), GreenWin()}, 901, -1951, true, 1}}},
      {"no flag", false, false, false, false, false, false, 3, 4, {}, {{0, true, {}, 3, 4, false, 0}}},
  };
  ASSERT_TRUE(FontDraws()) << "the panels' texts need the embedded font";
  for (const OutcomeCase& c : cases) {
    GameState start{};
    start.Red.Crashed = c.redCrashed;
    start.Green.Crashed = c.greenCrashed;
    start.Red.GotBag = c.redGotBag;
    start.Green.GotBag = c.greenGotBag;
    start.Red.Wins = c.redWins;
    start.Green.Wins = c.greenWins;
    start.Red.Cash = static_cast<std::int16_t>(c.redCash);
    start.Green.Cash = static_cast<std::int16_t>(c.greenCash);
    for (const Stop& stop : c.stops) {
      const OutcomeRun run = PlayOutcome(start, stop.keys, c.randoms);
      const auto what = ::testing::Message() << c.name << " with " << stop.keys << " keys";
      EXPECT_EQ(run.returned, stop.returned) << what;
      EXPECT_EQ(run.screen, Expected(stop.shown)) << what;
      EXPECT_EQ(run.state.Red.Cash, stop.redCash) << what;
      EXPECT_EQ(run.state.Green.Cash, stop.greenCash) << what;
      EXPECT_EQ(run.state.QuitRequested, stop.quit) << what;
      EXPECT_EQ(run.keysLeft, stop.keysLeft) << what;
      // No flag is cleared here; the next round's set-up does that.
      EXPECT_EQ(run.state.Red.Crashed, c.redCrashed) << what;
      EXPECT_EQ(run.state.Green.GotBag, c.greenGotBag) << what;

      // The text stays inside its panel; crash panels reach no farther right than x = 300.
      int right = 99;
      for (const Panel& p : stop.shown) right = std::max(right, p.right);
      int inside = 0;
      for (int y = 0; y < Surface::kHeight; ++y) {
        for (int x = 0; x < Surface::kWidth; ++x) {
          const int v = run.screen[static_cast<std::size_t>(y) * Surface::kWidth + x];
          const bool inPanel = x >= 100 && x <= right && y >= 100 && y <= 200;
          if (!inPanel) {
            ASSERT_EQ(v, 0) << what << " at " << x << "," << y;
          }
          if (x > 100 && x < right && y > 100 && y < 200 && v == 15) ++inside;
        }
      }
      // White inside the outline is text, and there is some exactly when a panel is shown.
      EXPECT_EQ(inside > 0, !stop.shown.empty()) << what << ": the panel's text";
    }
  }
}

// The headless host that notes, for every change of the speaker, whether the first panel had
// already been drawn: (290, 190) lies inside every panel, clear of its text, on open floor.
struct SpeakerWatch : HeadlessHost {
  void SetTone(int hz) override {
    HeadlessHost::SetTone(hz);
    panelDrawn.push_back(surface_->GetPixel(290, 190) != 0);
  }
  std::vector<bool> panelDrawn;  // one for each entry of Tones()
};

TEST(Outcome, AClickInTheRoundsLastTickIsSilencedBeforeTheFirstPanel) {
  // A bag placed in tick 1 far from both paths is raised in tick 10 and lands in tick 20, which
  // clicks; Red crashes into a white pixel put in its way in that same tick.
  SpeakerWatch host;
  host.RandomFallback(0);
  host.ScriptRandom({1, 169, 199});
  host.KeyWhenWaiting(kNoKey);  // the title's key; the crash panel then waits for ever
  Machine machine{host};
  GameState state{};
  std::int64_t landing = -1;
  host.OnPause([&](int tick) {
    if (tick == 20) {
      PutPixel(state.Red.X - 2, state.Red.Y - 2, 15);
      landing = host.NowMicros() + 15000;  // when the tick's work runs, after its pause
    }
  });
  std::vector<ToneEvent> atPanelWait;
  host.OnWait([&] {
    if (host.Ticks() > 0 && atPanelWait.empty()) atPanelWait = host.Tones();
  });
  EXPECT_THROW(RunGame(state), HeadlessStall);
  ASSERT_EQ(host.Ticks(), 20);
  ASSERT_TRUE(state.Red.Crashed);
  ASSERT_EQ(state.Bag.Phase, BagPhase::Resting) << "the bag landed in the last tick";

  const std::vector<ToneEvent>& tones = host.Tones();
  ASSERT_GE(tones.size(), 2u);
  // The landing's click, then the outcome's silence at the same moment, before any panel.
  EXPECT_EQ(tones[tones.size() - 2], (ToneEvent{landing, 100}));
  EXPECT_EQ(tones.back(), (ToneEvent{landing, 0}));
  EXPECT_FALSE(host.panelDrawn.back()) << "silenced only after the panel was drawn";
  EXPECT_EQ(atPanelWait, tones) << "the panel waits for its key in silence";
  EXPECT_EQ(machine.surface.GetPixel(290, 190), 1) << "the crash panel is shown";
}

TEST(Outcome, EachBagRowDrawsItsOwnReward) {
  GameState start{};
  start.Red.GotBag = true;
  start.Green.GotBag = true;
  const OutcomeRun run = PlayOutcome(start, 2, {49, 0});
  EXPECT_EQ(run.randomBounds, (std::vector<int>{100, 100}));
  EXPECT_EQ(run.state.Red.Cash, 99);
  EXPECT_EQ(run.state.Green.Cash, 50);
}

TEST(Outcome, OnlyTheWaitsOfCrashAndBagPanelsTakeAKey) {
  // One key for a win panel: it is still in the queue afterwards, and the match is over.
  GameState start{};
  start.Green.Wins = true;
  const OutcomeRun run = PlayOutcome(start, 1, {});
  EXPECT_TRUE(run.returned);
  EXPECT_TRUE(run.state.QuitRequested);
  EXPECT_EQ(run.keysLeft, 1);
  EXPECT_EQ(run.state.Green.Cash, 0);
}

TEST(Outcome, CrashPanelsWaitForTheirOwnKeysThenANewRoundBegins) {
  const Clock clock = ClockAfter(149);
  const Pixels red = Expected({RedCrash()});
  const Pixels both = Expected({RedCrash(), GreenCrash()});
  {
    Scenario s;  // no key for the first panel
    s.host.KeyWhenWaiting(kNoKey);
    ASSERT_EQ(s.Run(), RunEnd::Stalled);
    EXPECT_EQ(s.endTick, 149);
    EXPECT_TRUE(SamePanelArea(Copy(s), red, 300));
    EXPECT_EQ(s.state.Red.Cash, clock.pay - 100);
    EXPECT_EQ(s.state.Green.Cash, clock.pay);
    EXPECT_EQ(s.Pixel(301, 150), kBackground);  // the field around the panel stays
    EXPECT_EQ(s.Pixel(201, 1), kWhite);
    s.Dump("outcome_red_crashed");
  }
  {
    Scenario s;  // the first key dismisses Red's panel; Green's then waits
    s.host.KeyWhenWaiting(kNoKey);
    s.host.KeyWhenWaiting(kNoKey);
    ASSERT_EQ(s.Run(), RunEnd::Stalled);
    EXPECT_EQ(s.endTick, 149);
    EXPECT_TRUE(SamePanelArea(Copy(s), both, 300));
    EXPECT_EQ(s.state.Red.Cash, clock.pay - 100);
    EXPECT_EQ(s.state.Green.Cash, clock.pay - 100);
  }
  {
    Scenario s;  // both dismissed: the next round
    s.host.KeyWhenWaiting(kNoKey);
    s.host.KeyWhenWaiting(kNoKey);
    s.host.KeyWhenWaiting(kNoKey);
    bool seen = false;
    s.host.OnPause([&](int tick) {
      if (tick != 150) return;
      seen = true;
      const GameState& g = s.state;
      EXPECT_EQ(g.Red.X, 350);
      EXPECT_EQ(g.Red.Y, 150);
      EXPECT_EQ(g.Green.X, 300);
      EXPECT_EQ(g.Green.Y, 150);
      EXPECT_EQ(g.Red.Heading, Heading::Up);
      EXPECT_EQ(g.Green.Heading, Heading::Up);
      EXPECT_FALSE(g.Red.Crashed || g.Green.Crashed || g.QuitRequested);
      EXPECT_EQ(g.LastKey, ' ');
      EXPECT_EQ(g.Bag.Phase, BagPhase::Absent);
      EXPECT_EQ(g.TickCount, clock.tickCount);  // carried over, not restarted
      EXPECT_EQ(g.Red.Cash, clock.pay - 100);
      EXPECT_EQ(g.Green.Cash, clock.pay - 100);
      EXPECT_EQ(s.Pixel(201, 1), kFarWall);     // the old trail is gone
      EXPECT_EQ(s.Pixel(201, 2), kFarWall);
      EXPECT_EQ(s.Pixel(200, 150), kBackground);  // and so is the panel
    });
    s.host.StopAtTick(152);
    ASSERT_EQ(s.Run(), RunEnd::Stopped);
    EXPECT_TRUE(seen);
    EXPECT_EQ(s.state.Red.X, 348);  // two ticks into the new round
  }
}

// Red turns Right at once and runs along row 150; Green runs Up and crashes alone in tick 149.
Scenario& GreenAloneCrashes(Scenario& s, KeyPress atPanel) {
  s.host.KeyWhenWaiting(ExtendedKey(kScanRight));
  s.host.KeyWhenWaiting(atPanel);
  return s;
}

TEST(Outcome, AScanCodeLeftAtAPanelIsTheNextRoundsFirstCommand) {
  Scenario s;
  GreenAloneCrashes(s, ExtendedKey(kScanF10));  // 0, then 68: the character D
  s.host.StopAtTick(151);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);
  EXPECT_EQ(s.state.LastKey, 'D');
  EXPECT_EQ(s.state.Green.Heading, Heading::Right);
  EXPECT_EQ(s.state.Green.X, 301);
  EXPECT_EQ(s.state.Green.Y, 150);
  EXPECT_EQ(s.state.Red.Heading, Heading::Up);
  EXPECT_EQ(s.state.Red.X, 349);
}

TEST(Outcome, AnyPlayersKeyEndsAPanelAndOnlyTheSecondCodeOfAnExtendedKeyIsLeft) {
  // Green crashes alone; at its panel a key of either player, or Alt+Q, ends the panel, and the
  // next round is played. A character is taken whole: nobody steers with it afterwards.
  struct Case {
    const char* what;
    KeyPress key;
    std::uint8_t leftOver;  // the next round's first command: space when nothing was left
  };
  const Case cases[] = {
      {"Green's own key", CharKey('d'), ' '},
      {"Green's other key", CharKey('w'), ' '},
      {"Red's arrow", ExtendedKey(kScanLeft), kScanLeft},
      {"Alt+Q", ExtendedKey(kScanAltQ), kScanAltQ},
  };
  for (const Case& c : cases) {
    Scenario s;
    GreenAloneCrashes(s, c.key);
    s.host.StopAtTick(155);
    ASSERT_EQ(s.Run(), RunEnd::Stopped) << c.what;
    EXPECT_FALSE(s.state.QuitRequested) << c.what;
    EXPECT_EQ(s.state.LastKey, c.leftOver) << c.what;
    EXPECT_EQ(s.state.Green.Heading, Heading::Up) << c.what;
    EXPECT_EQ(s.state.Red.Heading, Heading::Up) << c.what;
    EXPECT_EQ(s.state.Green.X, 300 - 5) << c.what;  // five ticks into the second round
  }
}

TEST(Outcome, AltQAtACrashPanelDoesNotQuit) {
  Scenario s;
  GreenAloneCrashes(s, ExtendedKey(kScanAltQ));
  s.host.StopAtTick(161);
  ASSERT_EQ(s.Run(), RunEnd::Stopped);  // the second round plays on
  EXPECT_FALSE(s.state.QuitRequested);
  EXPECT_EQ(s.state.LastKey, kScanAltQ);
  EXPECT_EQ(s.state.Green.Heading, Heading::Up);
  EXPECT_EQ(s.state.Red.Heading, Heading::Up);
}

TEST(Outcome, AScanCodeLeftAtAPanelEndsTheNextPanelAtOnce) {
  // Both crash in tick 149: F10 at Red's panel also ends Green's. Round two crashes in tick 298.
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyWhenWaiting(ExtendedKey(kScanF10));
  ASSERT_EQ(s.Run(), RunEnd::Stalled);
  EXPECT_EQ(s.endTick, 298);
  const Clock clock = ClockAfter(298);
  EXPECT_EQ(s.state.Red.Cash, clock.pay - 200);
  EXPECT_EQ(s.state.Green.Cash, clock.pay - 100);  // the stall is at Red's second panel
}

TEST(Outcome, AltQInTheTickOfACrashShowsThePanelsThenEnds) {
  const Clock clock = ClockAfter(149);
  {
    Scenario s;
    s.host.KeyWhenWaiting(kNoKey);
    s.host.KeyAtTick(149, ExtendedKey(kScanAltQ));
    s.host.KeyWhenWaiting(kNoKey);
    ASSERT_EQ(s.Run(), RunEnd::Stalled);  // Green's panel still wants its key
    EXPECT_EQ(s.state.Green.Cash, clock.pay - 100);
  }
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyAtTick(149, ExtendedKey(kScanAltQ));
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyWhenWaiting(kNoKey);
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.host.Ticks(), 149);
  EXPECT_EQ(s.host.ScreenCloses(), 1);
  EXPECT_EQ(s.state.Red.Cash, clock.pay - 100);
  EXPECT_EQ(s.state.Green.Cash, clock.pay - 100);
}

TEST(Outcome, CtrlBreakAtACrashPanelEndsTheProgramWith255) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.BreakWhenWaiting();
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 255);
  EXPECT_EQ(s.host.Ticks(), 149);
  EXPECT_EQ(s.host.ScreenCloses(), 0);  // no shutdown: the screen stays in graphics mode
  EXPECT_EQ(s.host.TextClears(), 0);
  EXPECT_EQ(s.Pixel(200, 150), kBlue);  // the panel is still on the screen
}

}  // namespace
}  // namespace zb::test
