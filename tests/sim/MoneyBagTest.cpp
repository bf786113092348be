// The money bag with scripted random numbers: where and when it turns up, its hops in step with
// the cash clock, the clicks, its vanishing, the colours it mixes with the field, and the riders
// that run into it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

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

constexpr int kBagW = 50, kBagH = 54;

// A machine with the surface open, the bag images captured from the title screen, and the
// field cleared as a round would clear it.
struct FieldWithBagImages {
  FieldWithBagImages() {
    host.RandomFallback(0);
    StartGraphics();
    ShowTitleScreen(state.BagRestImage, state.BagHopImage);
    SetBkColor(0);
    ClearViewPort();
  }
  HeadlessHost host;
  Machine machine{host};
  GameState state{};
};

// The pixels of an image, read by putting it on a cleared surface of its own.
std::vector<int> ImagePixels(const std::vector<std::uint8_t>& image) {
  auto s = std::make_unique<Surface>();
  s->PutImageXor(0, 0, image.data());
  std::vector<int> px;
  for (int y = 0; y < kBagH; ++y) {
    for (int x = 0; x < kBagW; ++x) px.push_back(s->GetPixel(x, y));
  }
  return px;
}

// The phase after every tick, and the start time of every tick's work, noted in the pauses.
struct PhaseLog {
  void Attach(Scenario& sc) {
    sc.host.OnPause([this, &sc](int tick) {
      phaseAfter[tick - 1] = sc.state.Bag.Phase;
      workMicros[tick] = sc.host.NowMicros() + 15000;
      if (extra) extra(tick);
    });
  }
  std::map<int, BagPhase> phaseAfter;
  std::map<int, std::int64_t> workMicros;
  std::function<void(int)> extra;
};

TEST(MoneyBag, IsPlacedOnlyOnADrawOfOneWithXThenY) {
  for (const int draw : {0, 2, 299}) {
    FieldWithBagImages b;
    b.host.ScriptRandom({draw, 60, 80});
    StepMoneyBag(b.state);
    EXPECT_EQ(b.state.Bag.Phase, BagPhase::Absent) << draw;
    EXPECT_EQ(b.host.RandomBounds(), (std::vector<int>{300})) << draw;
  }
  struct Case {
    int x, y;
  };
  for (const Case c : {Case{60, 80}, Case{0, 0}, Case{169, 199}}) {
    FieldWithBagImages b;
    b.host.ScriptRandom({1, c.x, c.y});
    StepMoneyBag(b.state);
    EXPECT_EQ(b.host.RandomBounds(), (std::vector<int>{300, 170, 200}));
    EXPECT_EQ(b.state.Bag.Phase, BagPhase::Resting);
    EXPECT_EQ(b.state.Bag.X, c.x + 200);
    EXPECT_EQ(b.state.Bag.Y, c.y);
    // The resting picture, whole, at that point and nowhere else.
    const std::vector<int> rest = ImagePixels(b.state.BagRestImage);
    int shown = 0, expected = 0;
    for (int y = 0; y < Surface::kHeight; ++y) {
      for (int x = 0; x < Surface::kWidth; ++x) shown += b.machine.surface.GetPixel(x, y) != 0;
    }
    for (int y = 0; y < kBagH; ++y) {
      for (int x = 0; x < kBagW; ++x) {
        const int v = rest[static_cast<std::size_t>(y * kBagW + x)];
        expected += v != 0;
        ASSERT_EQ(b.machine.surface.GetPixel(b.state.Bag.X + x, b.state.Bag.Y + y), v);
      }
    }
    EXPECT_EQ(shown, expected);
    for (const ToneEvent& e : b.host.Tones()) EXPECT_EQ(e.hz, 0) << "placing makes no sound";
  }
}

TEST(MoneyBag, XorPutsOverWallsShowTheMixedColoursAndComeOffCleanly) {
  FieldWithBagImages b;
  DrawArena(0, 0, 380, 250);
  const Surface before = b.machine.surface;
  // At (369, 0) the bag lies over the far wall's end and the right wall's first posts.
  b.host.ScriptRandom({1, 169, 0, 2});
  StepMoneyBag(b.state);
  const std::vector<int> rest = ImagePixels(b.state.BagRestImage);
  std::set<std::tuple<int, int, int>> mixes;  // colour under, image colour, colour shown
  for (int y = 0; y < kBagH; ++y) {
    for (int x = 0; x < kBagW; ++x) {
      const int under = before.GetPixel(369 + x, y);
      const int v = rest[static_cast<std::size_t>(y * kBagW + x)];
      const int shown = b.machine.surface.GetPixel(369 + x, y);
      ASSERT_EQ(shown, under ^ v) << x << "," << y;
      if (v != 0) mixes.insert({under, v, shown});
    }
  }
  for (const auto& m : {std::tuple{kWhite, kBagBody, kRedDark}, std::tuple{kRightWall, kBagShadow, kLeftWall},
                        std::tuple{kRightWall, kBagBody, kFarWall}}) {
    EXPECT_EQ(mixes.count(m), 1u) << std::get<0>(m) << " under " << std::get<1>(m);
  }
  // Resting, raised, resting, and gone: each put is taken off by the next one.
  b.state.TickCount = 10;
  StepMoneyBag(b.state);
  EXPECT_EQ(b.state.Bag.Phase, BagPhase::Raised);
  b.state.TickCount = 0;
  StepMoneyBag(b.state);  // draws 2: lands
  EXPECT_EQ(b.state.Bag.Phase, BagPhase::Resting);
  b.state.TickCount = 10;
  StepMoneyBag(b.state);
  b.state.TickCount = 0;
  b.host.ScriptRandom({1});
  StepMoneyBag(b.state);  // draws 1: vanishes
  EXPECT_EQ(b.state.Bag.Phase, BagPhase::Absent);
  EXPECT_EQ(b.host.RandomBounds(), (std::vector<int>{300, 170, 200, 8, 8}));
  int changed = 0;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) changed += before.GetPixel(x, y) != b.machine.surface.GetPixel(x, y);
  }
  EXPECT_EQ(changed, 0);
}

TEST(MoneyBagInPlay, FirstRaiseComesAtTheNextTickCountOfTen) {
  struct Case {
    int placedAt;  // the tick; TickCount is then placedAt % 20
    int raisedAt;
  };
  for (const Case c : {Case{9, 10}, Case{10, 30}, Case{20, 30}}) {
    Scenario sc;
    sc.host.KeyWhenWaiting(CharKey(' '));
    std::vector<int> script(static_cast<std::size_t>(c.placedAt - 1), 0);
    script.insert(script.end(), {1, 169, 199});  // far from both riders' paths
    sc.host.ScriptRandom(script);
    PhaseLog log;
    log.Attach(sc);
    sc.host.StopAtTick(c.raisedAt + 2);
    ASSERT_EQ(sc.Run(), RunEnd::Stopped);
    EXPECT_EQ(log.phaseAfter[c.placedAt - 1], BagPhase::Absent) << c.placedAt;
    for (int t = c.placedAt; t < c.raisedAt; ++t) EXPECT_EQ(log.phaseAfter[t], BagPhase::Resting) << t;
    EXPECT_EQ(log.phaseAfter[c.raisedAt], BagPhase::Raised) << c.placedAt;
  }
}

TEST(MoneyBagInPlay, HopsClickAtEveryLandingAndVanishOnADrawOfOne) {
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  // Placed in tick 1; lands in tick 20 (draw 2: stays) and in tick 40 (draw 1: gone).
  sc.host.ScriptRandom({1, 169, 199, 2, 1});
  PhaseLog log;
  std::unique_ptr<Surface> fresh;
  std::map<int, std::unique_ptr<Surface>> after;
  log.extra = [&](int tick) {
    if (tick == 1) fresh = std::make_unique<Surface>(sc.machine.surface);
    if (tick == 2 || tick == 11 || tick == 21 || tick == 41) {
      after[tick - 1] = std::make_unique<Surface>(sc.machine.surface);
    }
  };
  log.Attach(sc);
  sc.host.StopAtTick(45);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);

  for (int t = 1; t <= 44; ++t) {
    const BagPhase want = t < 10 ? BagPhase::Resting : t < 20 ? BagPhase::Raised
                        : t < 30 ? BagPhase::Resting : t < 40 ? BagPhase::Raised : BagPhase::Absent;
    EXPECT_EQ(log.phaseAfter[t], want) << t;
  }
  const std::vector<int> bounds = sc.host.RandomBounds();
  ASSERT_GE(bounds.size(), 5u);
  EXPECT_EQ(std::vector<int>(bounds.begin(), bounds.begin() + 5), (std::vector<int>{300, 170, 200, 8, 8}));
  EXPECT_EQ(bounds.size(), 5u + 4u) << "ticks 41 to 44 each ask for a new bag";

  // What the bag's rectangle shows: the raised picture after tick 10, the resting one after
  // tick 20 as after tick 1, and the untouched field once it has gone.
  const std::vector<int> rest = ImagePixels(sc.state.BagRestImage);
  const std::vector<int> hop = ImagePixels(sc.state.BagHopImage);
  auto rectMatches = [&](const Surface& s, const std::vector<int>* image) {
    for (int y = 0; y < kBagH; ++y) {
      for (int x = 0; x < kBagW; ++x) {
        const int v = image ? (*image)[static_cast<std::size_t>(y * kBagW + x)] : 0;
        if (s.GetPixel(369 + x, 199 + y) != (fresh->GetPixel(369 + x, 199 + y) ^ v)) return false;
      }
    }
    return true;
  };
  EXPECT_TRUE(rectMatches(*after[1], &rest));
  EXPECT_TRUE(rectMatches(*after[10], &hop));
  EXPECT_TRUE(rectMatches(*after[20], &rest));
  EXPECT_TRUE(rectMatches(*after[40], nullptr));

  // A click at each landing, the vanishing one included, silenced by the next tick's ToneOff.
  const std::vector<ToneEvent>& tones = sc.host.Tones();
  std::vector<std::int64_t> clicks;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (tones[i].hz == 0) continue;
    EXPECT_EQ(tones[i].hz, 100);
    clicks.push_back(tones[i].micros);
    ASSERT_LT(i + 1, tones.size());
    EXPECT_EQ(tones[i + 1].hz, 0);
    EXPECT_EQ(tones[i + 1].micros - tones[i].micros, 15000);
  }
  EXPECT_EQ(clicks, (std::vector<std::int64_t>{log.workMicros[20], log.workMicros[40]}));
}

bool AnyWhiteIn(const Surface& s, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (s.GetPixel(x, y) == kWhite) return true;
    }
  }
  return false;
}

// Red rides Up along the line x - y = 200 and runs into a bag placed in tick 1 at (250, 20),
// raised in tick 70, in tick 79. Three landings come before it (ticks 20, 40, 60).
constexpr int kRedTakesBagTick = 79;

TEST(MoneyBagInPlay, ARiderTakesTheBagAndIsPaidItsReward) {
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  sc.host.ScriptRandom({1, 50, 20, 0, 0, 0, 23});
  ASSERT_EQ(sc.Run(), RunEnd::Stalled);  // at the panel, waiting for a key
  EXPECT_EQ(sc.endTick, kRedTakesBagTick);
  EXPECT_TRUE(sc.state.Red.GotBag);
  EXPECT_FALSE(sc.state.Red.Crashed);
  EXPECT_EQ(sc.state.Red.Cash, 3 + 73);
  EXPECT_EQ(sc.state.Bag.Phase, BagPhase::Raised) << "taking the bag leaves it where it is";
  EXPECT_EQ(sc.host.RandomBounds(), (std::vector<int>{300, 170, 200, 8, 8, 8, 100}));

  static StrokeFont font;
  if (!font.Loaded()) font.Load(kTriplexFontImage, kTriplexFontImageSize);
  auto panel = std::make_unique<Surface>();
  panel->SetFont(&font);
  // The bag row of the outcome table: blue (1), outlined in white (15), white text.
  panel->SetFillStyle(kSolidFill, 1);
  panel->SetColor(15);
  panel->Bar(100, 100, 400, 200);
  panel->Rectangle(100, 100, 400, 200);
  panel->SetTextStyle(kTriplexFont, kHorizDir, 2);
  panel->OutTextXY(125, 125, "RED GOT MONEYBAG!");
  panel->OutTextXY(120, 150, "Red Cash +73");
  int differences = 0;
  for (int y = 100; y <= 200; ++y) {
    for (int x = 100; x <= 400; ++x) differences += panel->GetPixel(x, y) != sc.Pixel(x, y);
  }
  EXPECT_EQ(differences, 0);
}

TEST(MoneyBagInPlay, ACrashBesideAHundredRewardLeavesTheSumAndTheNextRoundShowsBothNumbers) {
  // With the bag one pixel lower Red takes it in tick 78 (TickCount 18), and Green crashes into
  // a white pixel put in its way in that same tick. The next round's first tick pays nothing.
  constexpr int kTakes = 78;
  Scenario sc;
  for (int i = 0; i < 3; ++i) sc.host.KeyWhenWaiting(CharKey(' '));
  sc.host.ScriptRandom({1, 50, 21, 0, 0, 0, 50});
  std::pair<int, int> cashBefore{}, cashAfter{};
  BagPhase phaseAtNewRound = BagPhase::Raised;
  bool bagPixels = true;
  std::unique_ptr<Surface> firstTick;
  sc.host.OnPause([&](int tick) {
    if (tick == kTakes) {
      PutPixel(sc.state.Green.X - 2, sc.state.Green.Y - 2, kWhite);
      cashBefore = {sc.state.Red.Cash, sc.state.Green.Cash};
    }
    if (tick == kTakes + 1) {
      cashAfter = {sc.state.Red.Cash, sc.state.Green.Cash};
      phaseAtNewRound = sc.state.Bag.Phase;
      bagPixels = false;
      for (int y = 0; y < Surface::kHeight; ++y) {
        for (int x = 0; x < Surface::kWidth; ++x) {
          const int c = sc.Pixel(x, y);
          bagPixels = bagPixels || c == kBagShadow || c == kBagBody;
        }
      }
    }
    if (tick == kTakes + 2) firstTick = std::make_unique<Surface>(sc.machine.surface);
  });
  sc.host.StopAtTick(kTakes + 3);
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  EXPECT_EQ(cashAfter.first, cashBefore.first + 100);
  EXPECT_EQ(cashAfter.second, cashBefore.second - 100);
  // A new round has no bag, whatever the last one left.
  EXPECT_EQ(phaseAtNewRound, BagPhase::Absent);
  EXPECT_FALSE(bagPixels);
  // Its first tick draws both changed numbers.
  ASSERT_TRUE(firstTick);
  EXPECT_TRUE(AnyWhiteIn(*firstTick, 280, 320, 350, 345));
  EXPECT_TRUE(AnyWhiteIn(*firstTick, 280, 350, 350, 370));
}

// Red's trail runs from (350, 150) up the line x - y = 200: on row 94 its body pixels (colour
// 12) lie from x 286 to 293, with its white head at 294. Green turns Right on row 94 in tick 57
// and rides along it. A bag put at (285, 50) in tick 91 lays its shadow's left end on row 94 at
// x 290, over Red's body: 12 XOR 3 is white, and Green crashes there instead of taking the bag.
TEST(MoneyBagInPlay, OverRedsTrailTheBagShowsWhiteThatCrashesAndHidesRedsWhiteHeads) {
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  sc.host.KeyAtTick(57, CharKey('d'));
  std::vector<int> script(90, 0);
  script.insert(script.end(), {1, 85, 50});
  sc.host.ScriptRandom(script);
  std::unique_ptr<Surface> beforeBag, withBag;
  sc.host.OnPause([&](int tick) {
    if (tick == 91) beforeBag = std::make_unique<Surface>(sc.machine.surface);
    if (tick == 92) withBag = std::make_unique<Surface>(sc.machine.surface);
    if (tick == 101) sc.Dump("moneybag_on_trails");  // Green one pixel short of the white
  });
  ASSERT_EQ(sc.Run(), RunEnd::Stalled);  // at Green's crash panel
  EXPECT_EQ(sc.endTick, 101);
  EXPECT_TRUE(sc.state.Green.Crashed);
  EXPECT_FALSE(sc.state.Green.GotBag);
  EXPECT_FALSE(sc.state.Red.Crashed || sc.state.Red.GotBag);
  EXPECT_EQ(sc.state.Bag.Phase, BagPhase::Resting);
  EXPECT_EQ(sc.Pixel(290, 94), kWhite);

  ASSERT_TRUE(beforeBag && withBag);
  const std::vector<int> rest = ImagePixels(sc.state.BagRestImage);
  std::set<std::tuple<int, int, int>> mixes;
  for (int y = 0; y < kBagH; ++y) {
    for (int x = 0; x < kBagW; ++x) {
      const int v = rest[static_cast<std::size_t>(y * kBagW + x)];
      const int under = beforeBag->GetPixel(285 + x, 50 + y);
      ASSERT_EQ(withBag->GetPixel(285 + x, 50 + y), under ^ v) << x << "," << y;
      if (v != 0) mixes.insert({under, v, under ^ v});
    }
  }
  // Under the shadow Red's white heads read 12, and its light body reads white.
  for (const auto& m : {std::tuple{kWhite, kBagShadow, kRedLight}, std::tuple{kRedLight, kBagShadow, kWhite}}) {
    EXPECT_EQ(mixes.count(m), 1u) << std::get<0>(m) << " under " << std::get<1>(m);
  }
}

}  // namespace
}  // namespace zb
