// The desktop host's game controllers, driven through SDL's virtual joysticks with a game
// controller mapping of their own: the key codes each player's controller gives, in order, the
// dead zone and the diagonals, held directions, buttons, two controllers with the keyboard
// beside them, controllers that come and go, and the Pause key: a button resumes, and nothing a
// controller does while paused reaches the game.
#include "hosts/sdl/VirtualPad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "hosts/sdl/SdlHost.h"
#include "hosts/common/Gamepads.h"
#include "platform/Machine.h"

namespace zb {
namespace {

class SdlControllersTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The offscreen window never has the focus; without this SDL would hold the input back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The virtual joysticks need the joystick support alive for as long as they are.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
    ASSERT_TRUE(host.OpenScreen());
    host.Poll();
    Drain();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

  // The host reads what the controllers did since the last time.
  void Read() { host.Poll(); }
  // Every character the queue holds, an extended key as its two.
  std::vector<int> Drain() {
    host.Poll();
    std::vector<int> out;
    while (machine.console.KeyWaiting()) out.push_back(machine.console.NextKey());
    return out;
  }
  void PushKey(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = host.WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
  }

  SdlHost host;
  Machine machine{host};
};

using Codes = std::vector<int>;

TEST_F(SdlControllersTest, PadAndStickGiveRedTheArrowsAndGreenItsLetters) {
  VirtualPad red, green;
  Read();
  const SDL_GameControllerButton pad[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                          SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
  const int stick[][2] = {{0, -32768}, {0, 32767}, {-32768, 0}, {32767, 0}};
  for (VirtualPad* p : {&red, &green}) {
    for (SDL_GameControllerButton b : pad) {
      p->Button(b, true);
      Read();
      p->Button(b, false);
      Read();
    }
    for (const auto& xy : stick) {
      p->Stick(xy[0], xy[1]);
      Read();
      p->Stick(0, 0);
      Read();
    }
  }
  EXPECT_EQ(Drain(), (Codes{0, 72, 0, 80, 0, 75, 0, 77, 0, 72, 0, 80, 0, 75, 0, 77,  //
                            'w', 'x', 'a', 'd', 'w', 'x', 'a', 'd'}));
}

TEST_F(SdlControllersTest, StickHasADeadZoneOfAQuarterAndHoldsItsAxisNearADiagonal) {
  VirtualPad red;
  Read();
  const int moves[][2] = {
      {0, -8192}, {8192, 8192}, {-8192, 0},  // the dead zone's edge: nothing
      {0, -8193},                            // up
      {0, -7168},                            // held down to the release level
      {0, -7167}, {0, -8193},                // centred, then up again
      // Around the diagonal: up holds until right is larger by a quarter, then right holds.
      {20000, -16000}, {16000, -20000}, {20000, -16000}, {20001, -16000},
      {16000, -20000}, {20000, -16000}, {16000, -20000}, {16000, -20001},
      {0, 0}, {-8193, 0},                    // centred, then left
  };
  for (const auto& xy : moves) {
    red.Stick(xy[0], xy[1]);
    Read();
  }
  EXPECT_EQ(Drain(), (Codes{0, 72, 0, 72, 0, 77, 0, 72, 0, 75}));
}

TEST_F(SdlControllersTest, AHeldDirectionGivesOneEntryHoweverLong) {
  VirtualPad red, green;
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Read();
  green.Stick(0, -32768);
  // Half a second of pauses, the stick trembling a little as a thumb holds it.
  for (int i = 0; i < 25; ++i) {
    green.Stick(i % 2 == 0 ? 3000 : -2500, i % 3 == 0 ? -30000 : -32768);
    machine.console.PauseMs(20);
  }
  EXPECT_EQ(Drain(), (Codes{0, 75, 'w'}));
  machine.console.PauseMs(100);
  EXPECT_EQ(Drain(), Codes{});
}

TEST_F(SdlControllersTest, FaceButtonsGiveSpaceStartWithBackGivesAltQAndTheRestNothing) {
  VirtualPad red;
  Read();
  auto tap = [&](SDL_GameControllerButton b) {
    red.Button(b, true);
    Read();
    red.Button(b, false);
    Read();
  };
  for (auto b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
                 SDL_CONTROLLER_BUTTON_Y})
    tap(b);
  EXPECT_EQ(Drain(), (Codes{' ', ' ', ' ', ' '}));
  for (auto b : {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
                 SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_LEFTSTICK,
                 SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_MISC1,
                 SDL_CONTROLLER_BUTTON_PADDLE1, SDL_CONTROLLER_BUTTON_TOUCHPAD,
                 SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK})
    tap(b);
  for (auto axis : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY}) {
    red.Axis(axis, 32767);
    Read();
    red.Axis(axis, 0);
    Read();
  }
  EXPECT_EQ(Drain(), Codes{});
  // Start with Back, either first: one Alt+Q each time both are down.
  red.Button(SDL_CONTROLLER_BUTTON_START, true);
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_BACK, false);
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_START, false);
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_START, true);
  Read();
  machine.console.PauseMs(50);
  EXPECT_EQ(Drain(), (Codes{0, 16, 0, 16}));
}

TEST_F(SdlControllersTest, TwoControllersAndTheKeyboardQueueInTheOrderOfThePresses) {
  VirtualPad red, green;
  Read();
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Read();
  green.Stick(-32768, 0);
  Read();
  PushKey(SDL_SCANCODE_LEFT);
  Read();
  green.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  Read();
  PushKey(SDL_SCANCODE_D);
  Read();
  red.Stick(32767, 0);
  Read();
  green.Button(SDL_CONTROLLER_BUTTON_B, true);
  Read();
  EXPECT_EQ(Drain(), (Codes{0, 72, 'a', 0, 75, 'x', 'd', 0, 77, ' '}));
  // Both at once, between two reads: both presses arrive.
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  green.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  green.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Read();
  Codes both = Drain();
  std::sort(both.begin(), both.end());
  EXPECT_EQ(both, (Codes{0, 80, 'w'}));
}

TEST_F(SdlControllersTest, ControllersComeAndGoAndNothingStaysHeld) {
  auto red = std::make_unique<VirtualPad>();
  Read();
  auto green = std::make_unique<VirtualPad>();
  Read();
  VirtualPad third;  // both players taken: it waits, and gives nothing
  Read();
  third.Button(SDL_CONTROLLER_BUTTON_A, true);
  third.Stick(0, 32767);
  Read();
  EXPECT_EQ(Drain(), Codes{});
  // Red's controller is pulled out in the middle of a held direction: the press it gave stays,
  // nothing else comes, and the waiting controller steers Red, what it holds counting as held.
  red->Stick(32767, 0);
  Read();
  red->Unplug();
  Read();
  machine.console.PauseMs(50);
  EXPECT_EQ(Drain(), (Codes{0, 77}));
  third.Stick(0, 0);
  Read();
  third.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Read();
  EXPECT_EQ(Drain(), (Codes{0, 75}));
  // Green's goes too, with none waiting: Green is on the keyboard alone, nothing is stuck, and the
  // next controller to arrive steers Green.
  green->Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Read();
  green.reset();
  Read();
  PushKey(SDL_SCANCODE_A);
  machine.console.PauseMs(50);
  EXPECT_EQ(Drain(), (Codes{'w', 'a'}));
  VirtualPad fourth;
  Read();
  fourth.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Read();
  third.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Read();
  EXPECT_EQ(Drain(), (Codes{'d', 0, 77}));
}

// Nine controllers, one more than are followed: the ninth, plugged in while every place was
// taken, is taken up once one frees, and steers a player when its turn comes, what it held
// meanwhile giving nothing.
TEST_F(SdlControllersTest, AControllerBeyondTheFollowedOnesIsTakenUpWhenOneLeaves) {
  std::vector<std::unique_ptr<VirtualPad>> pads;
  for (int i = 0; i < Gamepads::kMaxControllers; ++i) {
    pads.push_back(std::make_unique<VirtualPad>());
    Read();
  }
  VirtualPad ninth;
  ninth.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Read();
  // The waiting ones leave, then Red's: the ninth has waited longest by then.
  for (int i = 2; i < Gamepads::kMaxControllers; ++i) {
    pads[static_cast<std::size_t>(i)].reset();
    Read();
  }
  pads[0].reset();
  Read();
  ninth.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Read();
  pads[1]->Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Read();
  EXPECT_EQ(Drain(), (Codes{0, 75, 'd'}));
}

// Presses A the third time SDL reads the controller: in the middle of the host's wait.
void PressALate(void* data) {
  auto& reads = *static_cast<std::pair<VirtualPad*, int>*>(data);
  if (reads.first != nullptr && ++reads.second == 3) reads.first->Button(SDL_CONTROLLER_BUTTON_A, true);
}

TEST_F(SdlControllersTest, AWaitForAKeyReadsTheControllersAsItWaits) {
  std::pair<VirtualPad*, int> reads{nullptr, 0};
  VirtualPad red(PressALate, &reads);
  Read();
  reads.first = &red;
  const std::int64_t start = host.NowMicros();
  host.WaitForInput(2000000);
  EXPECT_LT(host.NowMicros() - start, 1000000);  // woken by the press, not by the time
  EXPECT_EQ(Drain(), Codes{' '});
  reads.first = nullptr;
}

// Plays Red's controller while the Pause key holds the game, counted in SDL's reads of it: the
// stick up first, then the pad's left. Should the button not resume, a key does, a little later,
// so that the test ends.
struct PausedPlay {
  SdlHost* host = nullptr;
  VirtualPad* pad = nullptr;
  int reads = 0;
  bool pausedAtButton = false;
  bool resumedByKey = false;
};

void PlayWhilePaused(void* data) {
  auto& play = *static_cast<PausedPlay*>(data);
  if (play.pad == nullptr || !play.host->Paused()) return;
  ++play.reads;
  if (play.reads == 2) play.pad->Stick(0, -32768);
  if (play.reads == 4) {
    play.pausedAtButton = true;  // the stick did not resume
    play.pad->Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  }
  if (play.reads == 12) {
    play.resumedByKey = true;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = play.host->WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_F12;
    SDL_PushEvent(&e);
  }
}

TEST_F(SdlControllersTest, AButtonResumesThePauseAndNothingTheControllerDidMeanwhileReachesTheGame) {
  PausedPlay play;
  VirtualPad red(PlayWhilePaused, &play);
  Read();
  play.host = &host;
  play.pad = &red;
  PushKey(SDL_SCANCODE_PAUSE);
  EXPECT_EQ(Drain(), Codes{});  // held until the button, which is nobody's
  EXPECT_FALSE(host.Paused());
  EXPECT_TRUE(play.pausedAtButton);
  EXPECT_FALSE(play.resumedByKey) << "the controller's button did not resume the pause";
  // What the controller held through the pause is held, not pressed: only a new direction steers.
  machine.console.PauseMs(50);
  EXPECT_EQ(Drain(), Codes{});
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  red.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Read();
  EXPECT_EQ(Drain(), (Codes{0, 77}));
  play.pad = nullptr;
}

TEST_F(SdlControllersTest, ControllersPluggedInBeforeTheWindowOpensAndLetGoWhenItCloses) {
  host.CloseScreen();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  VirtualPad early;
  ASSERT_TRUE(host.OpenScreen());
  Read();
  early.Button(SDL_CONTROLLER_BUTTON_Y, true);
  Read();
  EXPECT_EQ(Drain(), Codes{' '});
  host.CloseScreen();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  early.Button(SDL_CONTROLLER_BUTTON_Y, false);
  early.Button(SDL_CONTROLLER_BUTTON_X, true);
  Read();
  EXPECT_EQ(machine.console.QueuedKeys(), 0);
}

}  // namespace
}  // namespace zb
