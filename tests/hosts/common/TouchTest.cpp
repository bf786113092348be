// Fingers as key presses, host-neutral: swipes and taps as scripted gestures with the keys each
// gives, the halves of a screen shared by two players, the pad and the End control.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/Touch.h"

namespace zb {
namespace {

const KeyPress kRedUp = ExtendedKey(kScanUp), kRedDown = ExtendedKey(kScanDown),
               kRedLeft = ExtendedKey(kScanLeft), kRedRight = ExtendedKey(kScanRight);
const KeyPress kGreenUp = CharKey('w'), kGreenLeft = CharKey('a'), kGreenRight = CharKey('d');
const KeyPress kSpace = CharKey(' ');

// One step of a gesture: a finger down, moved or lifted at a point.
struct Step {
  char what;  // 'd' down, 'm' move, 'u' up, 'c' cancel
  int id, x, y;
};

std::vector<KeyPress> Play(Touch& touch, const std::vector<Step>& steps) {
  std::vector<KeyPress> keys;
  for (const Step& s : steps) {
    TouchKeys got;
    if (s.what == 'd') got = touch.Down(s.id, s.x, s.y);
    if (s.what == 'm') got = touch.Move(s.id, s.x, s.y);
    if (s.what == 'u') got = touch.Up(s.id, s.x, s.y);
    if (s.what == 'c') touch.Cancel(s.id);
    EXPECT_FALSE(got.interrupt);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  return keys;
}

TEST(Touch, OnePersonSwipesAnywhereAndTaps) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<KeyPress> expected;
  };
  const int d = kSwipeDistance;
  const Case cases[] = {
      {"a tap", {{'d', 1, 100, 100}, {'u', 1, 100, 100}}, {kSpace}},
      {"a tap that wobbles less than a swipe", {{'d', 1, 100, 100}, {'m', 1, 100 + d - 1, 100 - d + 1}, {'u', 1, 101, 99}},
       {kSpace}},
      {"the four directions, each from where it came down",
       {{'d', 1, 50, 50}, {'m', 1, 50, 50 - d}, {'u', 1, 50, 50 - d},
        {'d', 2, 50, 50}, {'m', 2, 50, 50 + d}, {'u', 2, 50, 50 + d},
        {'d', 3, 50, 50}, {'m', 3, 50 - d, 50}, {'u', 3, 50 - d, 50},
        {'d', 4, 50, 50}, {'m', 4, 50 + d, 50}, {'u', 4, 50 + d, 50}},
       {kRedUp, kRedDown, kRedLeft, kRedRight}},
      {"along the dominant axis", {{'d', 1, 0, 0}, {'m', 1, -30, 29}, {'u', 1, -30, 29}}, {kRedLeft}},
      {"a long swipe one way: one entry", {{'d', 1, 0, 0}, {'m', 1, d, 2}, {'m', 1, 3 * d, 5}, {'m', 1, 9 * d, 0}, {'u', 1, 10 * d, 0}},
       {kRedRight}},
      {"a turn within one swipe gives the new direction, back again gives the old one",
       {{'d', 1, 0, 0}, {'m', 1, d, 0}, {'m', 1, d + 5, -d}, {'m', 1, d + 5, -2 * d}, {'m', 1, 2 * d + 5, -2 * d}, {'u', 1, 2 * d + 5, -2 * d}},
       {kRedRight, kRedUp, kRedRight}},
      {"the lift counts as the last move", {{'d', 1, 0, 0}, {'u', 1, 0, d}}, {kRedDown}},
      {"a new swipe the same way gives its direction again",
       {{'d', 1, 0, 0}, {'m', 1, d, 0}, {'u', 1, d, 0}, {'d', 1, 0, 0}, {'m', 1, d, 0}, {'u', 1, d, 0}},
       {kRedRight, kRedRight}},
      {"a cancelled finger gives nothing, not even a tap", {{'d', 1, 0, 0}, {'c', 1, 0, 0}, {'u', 1, 0, 0}}, {}},
      {"a finger that comes down again without a lift starts afresh where it came down",
       {{'d', 1, 0, 0}, {'m', 1, d, 0}, {'d', 1, 100, 100}, {'m', 1, 100, 100 - d}, {'d', 1, 50, 50}, {'u', 1, 50, 50}},
       {kRedRight, kRedUp, kSpace}},
      {"unknown fingers give nothing", {{'m', 7, 0, 0}, {'m', 7, 100, 0}, {'u', 7, 100, 0}}, {}},
      {"two fingers at once, each its own swipe",
       {{'d', 1, 0, 0}, {'d', 2, 200, 200}, {'m', 2, 200, 200 + d}, {'m', 1, -d, 0}, {'u', 1, -d, 0}, {'u', 2, 200, 200 + d}},
       {kRedDown, kRedLeft}},
  };
  for (const Case& c : cases) {
    Touch touch;
    touch.SetArea(400, TouchSteering::Red);
    EXPECT_EQ(Play(touch, c.steps), c.expected) << c.what;
    EXPECT_EQ(touch.FingersDown(), 0) << c.what;
  }
}

TEST(Touch, TheScreensHalvesSteerTheirOwnPlayers) {
  Touch touch;
  touch.SetArea(1000, TouchSteering::Halves);
  EXPECT_EQ(touch.PlayerAt(0), RiderId::Green);
  EXPECT_EQ(touch.PlayerAt(499), RiderId::Green);
  EXPECT_EQ(touch.PlayerAt(500), RiderId::Red);
  EXPECT_EQ(touch.PlayerAt(999), RiderId::Red);
  // Green's finger crosses into Red's half and stays Green's; Red's swipes at the same time.
  const std::vector<KeyPress> keys = Play(touch, {{'d', 1, 450, 300}, {'d', 2, 800, 300}, {'m', 1, 600, 300},
                                                  {'m', 2, 800, 250}, {'m', 1, 600, 200}, {'u', 2, 800, 250},
                                                  {'u', 1, 600, 200}, {'d', 3, 10, 10}, {'u', 3, 10, 10}});
  EXPECT_EQ(keys, (std::vector<KeyPress>{kGreenRight, kRedUp, kGreenUp, kSpace}));

  // One person on Green: the whole screen is Green's.
  touch.SetArea(1000, TouchSteering::Green);
  EXPECT_EQ(Play(touch, {{'d', 1, 900, 0}, {'m', 1, 800, 0}, {'u', 1, 800, 0}}), std::vector<KeyPress>{kGreenLeft});
  // The computer on both riders: swipes steer nobody, taps still go on.
  touch.SetArea(1000, TouchSteering::None);
  EXPECT_EQ(touch.PlayerAt(10), std::nullopt);
  EXPECT_EQ(Play(touch, {{'d', 1, 900, 0}, {'m', 1, 800, 0}, {'u', 1, 800, 0}, {'d', 2, 5, 5}, {'u', 2, 5, 5}}),
            std::vector<KeyPress>{kSpace});
}

TEST(Touch, AFingerKeepsItsPlayerWhenTheScreenChangesAndFingersBeyondTheLimitAreIgnored) {
  Touch touch;
  touch.SetArea(1000, TouchSteering::Halves);
  touch.Down(1, 900, 0);  // Red's
  touch.SetArea(2000, TouchSteering::Halves);  // turned: 900 is Green's half now
  EXPECT_EQ(Play(touch, {{'m', 1, 900, 100}, {'u', 1, 900, 100}}), std::vector<KeyPress>{kRedDown});

  // A finger that comes down again keeps its one place: the others still find room.
  for (int i = 0; i < Touch::kMaxFingers; ++i) touch.Down(0, 1500, 0);
  EXPECT_EQ(touch.FingersDown(), 1);
  for (int id = 0; id < Touch::kMaxFingers + 3; ++id) touch.Down(id, 1500, 0);
  EXPECT_EQ(touch.FingersDown(), Touch::kMaxFingers);
  EXPECT_EQ(touch.Move(Touch::kMaxFingers + 1, 1500, 100).count, 0);
  EXPECT_EQ(touch.Up(0, 1500, 0).count, 1);  // a tap
  touch.Clear();
  EXPECT_EQ(touch.FingersDown(), 0);
  // Far-apart coordinates steer without overflowing.
  touch.Down(1, 2147483647, 0);
  EXPECT_EQ(Play(touch, {{'m', 1, -2147483647 - 1, 0}}), std::vector<KeyPress>{kRedLeft});
}

TEST(Touch, ThePadAndTheEndControl) {
  EXPECT_EQ(Touch::Pad(RiderId::Green, Heading::Left).keys[0], kGreenLeft);
  EXPECT_EQ(Touch::Pad(RiderId::Red, Heading::Down).keys[0], kRedDown);
  for (const int code : {0, 5, -1}) EXPECT_EQ(Touch::Pad(RiderId::Red, static_cast<Heading>(code)).count, 0) << code;
  const TouchKeys quit = Touch::End(false);
  ASSERT_EQ(quit.count, 1);
  EXPECT_EQ(quit.keys[0], ExtendedKey(kScanAltQ));
  EXPECT_FALSE(quit.interrupt);
  const TouchKeys interrupt = Touch::End(true);
  EXPECT_EQ(interrupt.count, 0);
  EXPECT_TRUE(interrupt.interrupt);
}

}  // namespace
}  // namespace zb
