// Controllers as key presses, host-neutral: the stick's dead zone and hysteresis as a table, the
// presses each player's controller gives in order, and which controller steers which player.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/common/Gamepads.h"

namespace zb {
namespace {

// The stick's directions as the table below names them.
namespace D {
constexpr std::optional<Heading> None = std::nullopt, Up = Heading::Up, Down = Heading::Down, Left = Heading::Left,
                                       Right = Heading::Right;
}  // namespace D
int Code(std::optional<Heading> d) { return d ? static_cast<int>(*d) : 0; }

TEST(Gamepads, StickDirectionHasADeadZoneADominantAxisAndHysteresis) {
  struct Case {
    std::optional<Heading> held;
    int x, y;
    std::optional<Heading> expected;
  };
  const Case cases[] = {
      // The four directions, at full travel and at the dead zone's edge (a quarter of the travel).
      {D::None, 0, -32768, D::Up},
      {D::None, 0, 32767, D::Down},
      {D::None, -32768, 0, D::Left},
      {D::None, 32767, 0, D::Right},
      {D::None, 0, 0, D::None},
      {D::None, 0, -8192, D::None},
      {D::None, 0, -8193, D::Up},
      {D::None, 8192, 0, D::None},
      {D::None, 8193, 0, D::Right},
      {D::None, -8193, 8192, D::Left},
      {D::None, 8192, 8192, D::None},  // the dead zone is measured along the dominant axis
      // A held direction stays until its axis is back below the release level.
      {D::Up, 0, -7168, D::Up},
      {D::Up, 0, -7167, D::None},
      {D::Right, 7168, 3000, D::Right},
      {D::Right, 7167, 0, D::None},
      {D::None, 0, -7168, D::None},
      // Reversed on the same axis: the other direction, once past the dead zone itself.
      {D::Up, 0, 8000, D::None},
      {D::Up, 0, 8193, D::Down},
      // Away from a held direction: the dominant axis.
      {D::None, 20000, -19999, D::Right},
      {D::None, 19999, -20000, D::Up},
      {D::None, 20000, -20000, D::Up},  // exactly diagonal from the centre: the vertical axis
      // Near a diagonal the held axis wins until the other is larger by a quarter.
      {D::Up, 20000, -16000, D::Up},
      {D::Up, 20001, -16000, D::Right},
      {D::Right, 20000, -16000, D::Right},
      {D::Right, 16000, -20000, D::Right},
      {D::Right, 16000, -20001, D::Up},
      {D::Left, -30000, 32767, D::Left},
      {D::Down, -32768, 26215, D::Down},
      {D::Down, -32768, 26214, D::Left},
      // Swung to the other axis inside the dead zone: centred.
      {D::Up, 8000, -3000, D::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Code(StickDirection(c.held, c.x, c.y)), Code(c.expected))
        << "held " << Code(c.held) << " at (" << c.x << ", " << c.y << ")";
  }
}

PadState Held(std::initializer_list<PadButton> buttons, int x = 0, int y = 0) {
  PadState s;
  for (PadButton b : buttons) s.buttons[b] = true;
  s.stickX = static_cast<std::int16_t>(x);
  s.stickY = static_cast<std::int16_t>(y);
  return s;
}

// Plays `states` on controller `id` one after another and collects every press given.
std::vector<KeyPress> Play(Gamepads& pads, std::int32_t id, const std::vector<PadState>& states) {
  std::vector<KeyPress> out;
  for (const PadState& s : states) {
    for (KeyPress k : pads.Update(id, s)) out.push_back(k);
  }
  return out;
}

const KeyPress kUp = ExtendedKey(kScanUp), kDown = ExtendedKey(kScanDown),
               kLeft = ExtendedKey(kScanLeft), kRight = ExtendedKey(kScanRight);
const KeyPress kSpace = CharKey(' '), kQuit = ExtendedKey(kScanAltQ);

TEST(Gamepads, EachNewDirectionGivesOnePressAndHeldOnesNone) {
  Gamepads pads;
  ASSERT_EQ(pads.Connect(1, {}), RiderId::Red);
  ASSERT_EQ(pads.Connect(2, {}), RiderId::Green);
  const std::vector<PadState> script = {
      Held({kPadUp}), Held({kPadUp}), Held({}),             // up, held, let go
      Held({kPadDown}), Held({kPadDown, kPadLeft}),         // down, then left while down is held
      Held({kPadLeft}), Held({}), Held({kPadRight}),        // letting go of down gives nothing
      Held({}),
      Held({}, 0, -30000), Held({}, 2000, -32768), Held({}, -3000, -9000),  // the stick up, wobbling
      Held({}, 0, -7000), Held({}, 0, -9000),               // back to the centre and up again
      Held({}, 9000, -8000), Held({}, 32767, 0),            // near the diagonal, then right
      Held({}, 0, 32767), Held({}, -32768, 100),            // down, left, without the centre
      Held({kPadLeft}, -32768, 100),                        // the pad and the stick are two sources
  };
  EXPECT_EQ(Play(pads, 1, script), (std::vector<KeyPress>{kUp, kDown, kLeft, kRight, kUp, kUp, kRight,
                                                          kDown, kLeft, kLeft}));
  Gamepads again;
  again.Connect(1, {});
  again.Connect(2, {});
  EXPECT_EQ(Play(again, 2, script),
            (std::vector<KeyPress>{CharKey('w'), CharKey('x'), CharKey('a'), CharKey('d'), CharKey('w'),
                                   CharKey('w'), CharKey('d'), CharKey('x'), CharKey('a'),
                                   CharKey('a')}));
}

TEST(Gamepads, FaceButtonsGiveSpaceAndStartWithBackGivesAltQ) {
  Gamepads pads;
  pads.Connect(7, {});
  EXPECT_EQ(Play(pads, 7,
                 {Held({kPadA}), Held({kPadA}), Held({kPadA, kPadB}), Held({}), Held({kPadX}),
                  Held({kPadY}), Held({kPadStart}), Held({}), Held({kPadBack}),
                  Held({kPadBack, kPadStart}), Held({kPadBack, kPadStart}), Held({kPadStart}),
                  Held({kPadStart, kPadBack})}),
            (std::vector<KeyPress>{kSpace, kSpace, kSpace, kSpace, kQuit, kQuit}));
  // Several changes in one update come in a fixed order.
  EXPECT_EQ(Play(pads, 7, {Held({}), Held({kPadA, kPadRight, kPadStart, kPadBack}, 0, 32767)}),
            (std::vector<KeyPress>{kRight, kDown, kSpace, kQuit}));
}

TEST(Gamepads, WhatAControllerHoldsWhenItArrivesGivesNothing) {
  Gamepads pads;
  pads.Connect(1, Held({kPadUp, kPadA}, 30000, 0));
  EXPECT_EQ(Play(pads, 1, {Held({kPadUp, kPadA}, 32767, 0), Held({kPadA}, 0, 0), Held({kPadUp}, 30000, 0)}),
            (std::vector<KeyPress>{kUp, kRight}));
}

TEST(Gamepads, PlayersAreTakenInOrderAndFreedByLeaving) {
  Gamepads pads;
  EXPECT_EQ(pads.Connect(10, {}), RiderId::Red);
  EXPECT_EQ(pads.Connect(10, {}), RiderId::Red);  // the same one again
  EXPECT_EQ(pads.Connect(11, {}), RiderId::Green);
  EXPECT_EQ(pads.Connect(12, {}), std::nullopt);  // both taken: it waits, and gives nothing
  EXPECT_EQ(pads.Connect(13, {}), std::nullopt);
  EXPECT_TRUE(Play(pads, 12, {Held({kPadA}), Held({kPadA}, 0, -32768)}).empty());
  // Red's controller leaves in the middle of a held direction: nothing is left behind, and the
  // controller that waited longest steers Red from now on, its held stick and button counting
  // as already held.
  EXPECT_EQ(Play(pads, 10, {Held({}, 32767, 0)}), (std::vector<KeyPress>{kRight}));
  pads.Disconnect(10);
  EXPECT_TRUE(pads.Update(10, Held({})).count == 0);
  EXPECT_EQ(pads.PlayerOf(12), RiderId::Red);
  EXPECT_EQ(pads.ControllerOf(RiderId::Green), 11);
  EXPECT_EQ(Play(pads, 12, {Held({kPadA}, 0, -32768), Held({}, 0, -32768), Held({}, 0, 0), Held({kPadB})}),
            (std::vector<KeyPress>{kSpace}));
  // Green's leaves with none waiting but 13: 13 steers Green; then Red's leaves with none waiting:
  // Red is on the keyboard alone until the next controller arrives, Green keeps its own.
  pads.Disconnect(11);
  EXPECT_EQ(pads.PlayerOf(13), RiderId::Green);
  pads.Disconnect(12);
  EXPECT_EQ(pads.ControllerOf(RiderId::Red), std::nullopt);
  EXPECT_EQ(pads.ControllerOf(RiderId::Green), 13);
  EXPECT_EQ(pads.Connect(14, {}), RiderId::Red);
  pads.Disconnect(99);  // unknown: nothing
  EXPECT_EQ(pads.Connected(), 2);
  // Beyond what is followed, a controller is ignored altogether.
  for (int id = 20; id < 20 + Gamepads::kMaxControllers; ++id) pads.Connect(id, {});
  EXPECT_EQ(pads.Connected(), Gamepads::kMaxControllers);
  EXPECT_EQ(pads.StateOf(20 + Gamepads::kMaxControllers - 1), nullptr);
  pads.Clear();
  EXPECT_EQ(pads.Connected(), 0);
  EXPECT_EQ(pads.Connect(30, {}), RiderId::Red);
}

}  // namespace
}  // namespace zb
