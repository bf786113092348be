// The cash clock, the cash board and the win test: single steps on a bench, and whole rounds
// played through the headless host where the board must follow the cash across rounds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "draw/Draw.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/StrokeFont.h"
#include "sim/Sim.h"
#include "support/Scenario.h"

namespace zb {
namespace {

using test::RunEnd;
using test::Scenario;

// A machine with the surface open and the font registered, for driving single steps.
struct OpenSurface {
  OpenSurface() {
    host.RandomFallback(0);
    StartGraphics();
  }
  HeadlessHost host;
  Machine machine{host};
  GameState state{};
};

// What the board should look like, from the board's table alone: its panel (light grey, 7,
// outlined in white, 15), its labels and the given numbers, in white at size 2, drawn with the
// primitives on a surface of its own.
std::unique_ptr<Surface> BoardPicture(std::optional<std::int16_t> red,
                                      std::optional<std::int16_t> green) {
  static StrokeFont font;
  if (!font.Loaded()) font.Load(kTriplexFontImage, kTriplexFontImageSize);
  auto s = std::make_unique<Surface>();
  s->SetFont(&font);
  s->SetFillStyle(kSolidFill, 7);
  s->SetColor(15);
  s->Bar(100, 300, 540, 440);
  s->Rectangle(100, 300, 540, 440);
  s->SetTextStyle(kTriplexFont, kHorizDir, 2);
  s->OutTextXY(120, 320, "Red`s Cash:   $");
  s->OutTextXY(120, 350, "Green`s Cash: $");
  if (red) s->OutTextXY(280, 320, IntToText(*red));
  if (green) s->OutTextXY(280, 350, IntToText(*green));
  return s;
}

// Pixels of the board's rectangle that differ between the two surfaces.
int BoardDifferences(const Surface& a, const Surface& b) {
  int n = 0;
  for (int y = 300; y <= 440; ++y) {
    for (int x = 100; x <= 540; ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
  }
  return n;
}

bool AnyWhiteIn(const Surface& s, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (s.GetPixel(x, y) == 15) return true;
    }
  }
  return false;
}

TEST(CashClock, PaysBothRidersOnEveryTwentiethTick) {
  struct Case {
    std::int16_t before, after;
    bool pays;
  };
  for (const Case c : {Case{18, 19, false}, Case{19, 0, true}, Case{0, 1, false}, Case{9, 10, false}}) {
    GameState s{};
    s.TickCount = c.before;
    s.Red.Cash = -5;
    s.Green.Cash = 40;
    AdvanceCashClock(s);
    EXPECT_EQ(s.TickCount, c.after) << c.before;
    EXPECT_EQ(s.Red.Cash, c.pays ? -4 : -5) << c.before;
    EXPECT_EQ(s.Green.Cash, c.pays ? 41 : 40) << c.before;
  }
}

TEST(CheckWins, StrictSignedThresholds) {
  struct Case {
    std::int16_t red, green;
    bool redWins, greenWins;
  };
  const Case cases[] = {
      {1000, 0, false, false},      {1001, 0, true, false},        {0, 1000, false, false},
      {0, 1001, false, true},       {0, -2000, false, false},      {0, -2001, true, false},
      {-2000, 0, false, false},     {-2001, 0, false, true},       {1001, 1001, true, true},
      {-2001, -2001, true, true},   {1001, -2001, true, false},    {32767, -32768, true, false},
      {-32768, 32767, false, true}, {-1, 999, false, false},
  };
  for (const Case& c : cases) {
    GameState s{};
    s.Red.Cash = c.red;
    s.Green.Cash = c.green;
    CheckWins(s);
    EXPECT_EQ(s.Red.Wins, c.redWins) << c.red << " " << c.green;
    EXPECT_EQ(s.Green.Wins, c.greenWins) << c.red << " " << c.green;
  }
  // The test only sets flags: one set earlier in the tick stays set.
  GameState s{};
  s.Green.Wins = true;
  CheckWins(s);
  EXPECT_TRUE(s.Green.Wins);
}

TEST(CashBoard, PanelLabelsAndTheStyleItLeaves) {
  OpenSurface b;
  DrawCashBoard(b.state);
  EXPECT_EQ(BoardDifferences(b.machine.surface, *BoardPicture(std::nullopt, std::nullopt)), 0);
  EXPECT_TRUE(AnyWhiteIn(b.machine.surface, 120, 320, 279, 345)) << "Red's label";
  EXPECT_TRUE(AnyWhiteIn(b.machine.surface, 120, 350, 279, 375)) << "Green's label";
  // The labels end left of the numbers, so nothing but the numbers is in the number box.
  EXPECT_FALSE(AnyWhiteIn(b.machine.surface, 280, 320, 350, 370));
  EXPECT_EQ(b.machine.surface.Colour(), 15);
  EXPECT_EQ(b.machine.surface.FillColour(), 7);
  EXPECT_EQ(b.machine.surface.TextSize(), 2);
}

TEST(CashBoard, RefreshErasesOnAChangedSixteenBitSumAndDrawsChangedNumbers) {
  struct Case {
    const char* what;
    std::int16_t shownRed, shownGreen, red, green;
    bool erased, redDrawn, greenDrawn;
  };
  const Case cases[] = {
      {"nothing changed", 5, 7, 5, 7, false, false, false},
      {"the clock paid both", 5, 7, 6, 8, true, true, true},
      {"only Red changed", 5, 7, -95, 7, true, true, false},
      {"only Green changed", 5, 7, 5, 112, true, false, true},
      {"crash and a reward of 100: same sum", 5, 7, -95, 107, false, true, true},
      // 30000 + 30000 wraps to -5536 in 16 bits, the sum shown before.
      {"sums equal only in 16 bits", -5536, 0, 30000, 30000, false, true, true},
  };
  for (const Case& c : cases) {
    OpenSurface b;
    DrawCashBoard(b.state);
    // A mark inside the box, clear of both numbers: only an erase removes it.
    PutPixel(349, 369, 9);
    SetColor(15);  // the mark must not change the style the board left
    b.state.Red.ShownCash = c.shownRed;
    b.state.Green.ShownCash = c.shownGreen;
    b.state.Red.Cash = c.red;
    b.state.Green.Cash = c.green;
    RefreshCashBoard(b.state);
    const Surface& s = b.machine.surface;
    EXPECT_EQ(s.GetPixel(349, 369), c.erased ? 7 : 9) << c.what;
    EXPECT_EQ(AnyWhiteIn(s, 280, 320, 350, 345), c.redDrawn) << c.what;
    EXPECT_EQ(AnyWhiteIn(s, 280, 350, 350, 370), c.greenDrawn) << c.what;
    EXPECT_EQ(b.state.Red.ShownCash, c.red) << c.what;
    EXPECT_EQ(b.state.Green.ShownCash, c.green) << c.what;
    // The refresh sets no style of its own.
    EXPECT_EQ(s.Colour(), 15) << c.what;
    EXPECT_EQ(s.FillColour(), 7) << c.what;
  }
}

// Keeps a copy of the screen and the cash after chosen ticks of a scenario: the copy for tick t
// is taken in the pause that begins tick t + 1, so the run must go on to that pause.
struct BoardWatch {
  void Attach(Scenario& sc, std::initializer_list<int> afterTicks) {
    for (int t : afterTicks) shots[t] = nullptr;
    sc.host.OnPause([this, &sc](int tick) {
      if (auto it = shots.find(tick - 1); it != shots.end()) {
        it->second = std::make_unique<Surface>(sc.machine.surface);
        cash[tick - 1] = {sc.state.Red.Cash, sc.state.Green.Cash};
      }
      if (extra) extra(tick);
    });
  }
  std::map<int, std::unique_ptr<Surface>> shots;
  std::map<int, std::pair<std::int16_t, std::int16_t>> cash;
  std::function<void(int)> extra;
};

TEST(CashBoardInPlay, ShowsNothingUntilTheFirstPayoutThenBothNumbers) {
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  BoardWatch watch;
  watch.Attach(sc, {1, 19, 20, 39, 40});
  sc.host.StopAtTick(42);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  const auto empty = BoardPicture(std::nullopt, std::nullopt);
  EXPECT_EQ(BoardDifferences(*watch.shots[1], *empty), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[19], *empty), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[20], *BoardPicture(1, 1)), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[39], *BoardPicture(1, 1)), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[40], *BoardPicture(2, 2)), 0);
  EXPECT_EQ(sc.state.TickCount, 1);
}

// Both riders head Up from the start and crash into the far wall in tick 149 unless a white
// pixel put in front of one of them ends its ride earlier. The outcome panels take a key each.
TEST(CashBoardInPlay, ClockRunsAcrossRoundsAndAChangedNumberShowsFromTheFirstTick) {
  // Green alone crashes in tick 139, which leaves TickCount at 19: the next round pays in its
  // first tick, and the board shows both numbers from it.
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  sc.host.KeyWhenWaiting(CharKey(' '));
  BoardWatch watch;
  watch.Attach(sc, {139, 140});
  watch.extra = [&sc](int tick) {
    if (tick == 139) PutPixel(sc.state.Green.X - 2, sc.state.Green.Y - 2, kWhite);
  };
  sc.host.StopAtTick(142);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  EXPECT_EQ(watch.cash[139], std::make_pair(std::int16_t{6}, std::int16_t{-94}));
  EXPECT_EQ(watch.cash[140], std::make_pair(std::int16_t{7}, std::int16_t{-93}));
  EXPECT_EQ(sc.state.TickCount, 1);
  EXPECT_EQ(sc.state.Red.X, 348);  // two ticks into the new round
  EXPECT_EQ(BoardDifferences(*watch.shots[140], *BoardPicture(7, -93)), 0);
}

TEST(CashBoardInPlay, AfterRedsCrashGreenHasNoNumberUntilTheNextPayout) {
  // Red alone crashes in tick 145 (TickCount 5). The new round's first tick draws only Red's
  // new cash; its 15th tick pays and draws both.
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  sc.host.KeyWhenWaiting(CharKey(' '));
  BoardWatch watch;
  watch.Attach(sc, {146, 159, 160});
  watch.extra = [&sc](int tick) {
    if (tick == 145) PutPixel(sc.state.Red.X - 2, sc.state.Red.Y - 2, kWhite);
  };
  sc.host.StopAtTick(162);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  EXPECT_EQ(BoardDifferences(*watch.shots[146], *BoardPicture(-93, std::nullopt)), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[159], *BoardPicture(-93, std::nullopt)), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[160], *BoardPicture(-92, 8)), 0);
}

TEST(CashBoardInPlay, AShorterNegativeNumberLeavesNoTrace) {
  // Both at -100 from tick 15; the payout of tick 20 makes them -99.
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  BoardWatch watch;
  watch.Attach(sc, {15, 20});
  watch.extra = [&sc](int tick) {
    if (tick == 15) sc.state.Red.Cash = sc.state.Green.Cash = -100;
  };
  sc.host.StopAtTick(22);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  EXPECT_EQ(BoardDifferences(*watch.shots[15], *BoardPicture(-100, -100)), 0);
  EXPECT_EQ(BoardDifferences(*watch.shots[20], *BoardPicture(-99, -99)), 0);
  // The minus sign is there: the text differs from that of 99.
  EXPECT_GT(BoardDifferences(*watch.shots[20], *BoardPicture(99, 99)), 0);
}

}  // namespace
}  // namespace zb
