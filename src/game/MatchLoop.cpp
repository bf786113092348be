// The program's entry and its one loop: start-up, the title wait, the match set-up, the rounds of
// ticks with their outcomes, and the shutdown.
#include "draw/Draw.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace zb {
namespace {

constexpr int kTickPauseMs = 15;
constexpr std::int16_t kRedStartX = 350, kRedStartY = 150;
constexpr std::int16_t kGreenStartX = 300, kGreenStartY = 150;
constexpr std::uint8_t kSpace = 32;

// Start-up, the title, and the match: never returns; the program ends through ExitWith.
[[noreturn]] void PlayProgram(GameState& state) {
  StartGraphics();
  SeedFromClock();
  ShowTitleScreen(state.BagRestImage, state.BagHopImage);
  // The title wait leaves its key in the queue: it is the first tick's first command. The empty
  // loop costs no CPU: from the second empty KeyWaiting in a row on, each call sleeps in the
  // host's wait until input comes, and the host shows the title meanwhile.
  while (!KeyWaiting()) {
  }
  SetBkColor(0);
  state.Red.Cash = 0;
  state.Green.Cash = 0;
  do {
    SetUpRound(state);
    do {
      PlayTick(state);
    } while (!RoundIsOver(state));
    RoundOutcome(state);
  } while (!state.QuitRequested);
  ShutDown();
}

}  // namespace

int RunGame(GameState& state) {
  try {
    PlayProgram(state);
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

void StartGraphics() {
  if (RegisterDriver(kVgaDriverImage, kVgaDriverImageSize) < 0) ExitWith(1);
  if (RegisterFont(kTriplexFontImage, kTriplexFontImageSize) < 0) ExitWith(1);
  int driver = kVga, mode = kVgaHi;
  InitGraph(driver, mode, "");
  if (GraphResult() != 0) ExitWith(1);
}

void SetUpRound(GameState& state) {
  ClearViewPort();
  state.Red.Crashed = state.Green.Crashed = false;
  state.Red.GotBag = state.Green.GotBag = false;
  state.Bag.Phase = BagPhase::Absent;
  state.Red.X = kRedStartX;
  state.Red.Y = kRedStartY;
  state.Green.X = kGreenStartX;
  state.Green.Y = kGreenStartY;
  state.QuitRequested = false;
  state.LastKey = kSpace;
  state.Red.Heading = state.Green.Heading = Heading::Up;
  state.Red.Wins = state.Green.Wins = false;
  DrawArena(0, 0, 380, 250);
  DrawCashBoard(state);
}

void PlayTick(GameState& state) {
  PauseMs(kTickPauseMs);
  ToneOff();
  AdvanceCashClock(state);
  RefreshCashBoard(state);
  StepMoneyBag(state);
  SteerFromKeys(state);
  // Both riders read ahead before either draws, so neither sees the other's new head this tick.
  StepRider(state.Red);
  StepRider(state.Green);
  DrawTrailColumn(state.Red, RiderId::Red);
  DrawTrailColumn(state.Green, RiderId::Green);
  CheckWins(state);
}

bool RoundIsOver(const GameState& state) {
  return state.Red.Wins || state.Green.Wins || state.Red.GotBag || state.Green.GotBag ||
         state.Red.Crashed || state.Green.Crashed || state.QuitRequested;
}

void ShutDown() {
  ToneOff();
  RestoreCrtMode();
  ClearText();
  ExitWith(0);
}

}  // namespace zb
