// A whole match played with two controllers and no key, through the real desktop host and the
// real game: Green's controller ends the title and steers Green into Red's trail in every round,
// Red's dismisses every panel, until Green's cash falls below -2000 and Red wins.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/Game.h"
#include "hosts/sdl/SdlHost.h"
#include "hosts/sdl/VirtualPad.h"
#include "platform/Machine.h"
#include "sim/GameState.h"

namespace zb {
namespace {

constexpr Uint32 kTapMillis = 30;        // how long a button stays down, and up between taps
constexpr Uint32 kGiveUpMillis = 150000;  // a match that lasts longer is stopped with Start+Back

// Taps one button while `wanted`: down for kTapMillis, then up for as long.
struct Tapper {
  SDL_GameControllerButton button;
  bool down = false;
  Uint32 changed = 0;
  void Run(VirtualPad& pad, bool wanted, Uint32 now) {
    if (now - changed < kTapMillis || (!down && !wanted)) return;
    down = !down;
    changed = now;
    pad.Button(button, down);
  }
};

// The two players, run by SDL each time it reads their controllers: in the game's own loop.
struct Players {
  GameState* state = nullptr;
  VirtualPad* red = nullptr;
  VirtualPad* green = nullptr;
  Uint32 started = 0;
  Tapper redA{SDL_CONTROLLER_BUTTON_A};
  Tapper greenY{SDL_CONTROLLER_BUTTON_Y};
  bool greenPushing = false;
  bool wasOver = false;
  int rounds = 0;
  bool gaveUp = false;
};

bool AtTitle(const GameState& s) { return s.Red.X == 0; }  // no round has set the riders yet

void PlayRed(void* data) {
  auto& p = *static_cast<Players*>(data);
  if (p.red == nullptr || p.state == nullptr) return;
  const Uint32 now = SDL_GetTicks();
  const bool over = !AtTitle(*p.state) && RoundIsOver(*p.state);
  if (over && !p.wasOver) ++p.rounds;
  p.wasOver = over;
  if (now - p.started > kGiveUpMillis && !p.gaveUp) {
    p.gaveUp = true;
    p.red->Button(SDL_CONTROLLER_BUTTON_START, true);
    p.red->Button(SDL_CONTROLLER_BUTTON_BACK, true);
  }
  p.redA.Run(*p.red, over, now);
}

void PlayGreen(void* data) {
  auto& p = *static_cast<Players*>(data);
  if (p.green == nullptr || p.state == nullptr) return;
  const GameState& s = *p.state;
  p.greenY.Run(*p.green, AtTitle(s), SDL_GetTicks());
  // Turning right a few pixels up from its start, Green runs into the trail that Red leaves
  // heading up (at its start row it would pass under Red's first post).
  const bool push = !AtTitle(s) && !RoundIsOver(s) && s.Green.Heading == Heading::Up && s.Green.Y < 145;
  if (push != p.greenPushing) {
    p.green->Stick(push ? 32767 : 0, 0);
    p.greenPushing = push;
  }
}

TEST(ControllerMatch, TwoControllersPlayAWholeMatchThroughTheDesktopHost) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SdlHost host;
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  int code = -1;
  Players players;
  GameState state{};
  {
    // Plugged in before the game starts: the first steers Red, the second Green.
    VirtualPad red(PlayRed, &players);
    VirtualPad green(PlayGreen, &players);
    ASSERT_TRUE(red.Plugged() && green.Plugged());
    players.state = &state;
    players.red = &red;
    players.green = &green;
    players.started = SDL_GetTicks();
    Machine machine(host);
    code = RunGame(state);
    players.red = players.green = nullptr;
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(players.gaveUp);
  EXPECT_TRUE(state.Red.Wins);
  EXPECT_LT(state.Green.Cash, -2000);
  EXPECT_GE(players.rounds, 20);
}

}  // namespace
}  // namespace zb
