// The panels that close a round: for every crash, money bag and win of the round's last tick, in
// a fixed order, a framed message over the field, the change of cash, and a wait for a key.
#include <string>

#include "draw/Draw.h"
#include "game/Game.h"
#include "platform/Platform.h"

namespace zb {
namespace {

constexpr int kPanelLeft = 100, kPanelTop = 100, kPanelBottom = 200;
constexpr int kCrashPanelRight = 300;
constexpr int kWidePanelRight = 400;  // bag and win panels
constexpr int kLine1X = 125, kLine1Y = 125;
constexpr int kLine2X = 120, kLine2Y = 150;
constexpr int kMessageTextSize = 2;
constexpr int kWinTextSize = 4;
constexpr std::int16_t kCrashPenalty = 100;
constexpr int kRewardSpread = 100;
constexpr int kRewardBase = 50;

// Waits until a key is in the queue, without taking it. The empty loop costs no CPU: from the
// second empty KeyWaiting in a row on, each call sleeps in the host's wait until input comes, and
// the host shows the panel meanwhile.
void WaitForKey() {
  while (!KeyWaiting()) {
  }
}

// Crash and bag panels take one character to end their wait. An extended key is two characters,
// so its scan code stays behind for the next panel or for the next round's first tick.
void WaitAndTakeKey() {
  WaitForKey();
  NextKey();
}

void ShowCrash(Rider& rider, const char* line1, const char* line2) {
  rider.Cash = Add16(rider.Cash, -kCrashPenalty);
  DrawPanel(kPanelLeft, kPanelTop, kCrashPanelRight, kPanelBottom, kBlue, kWhite);
  OutTextXY(kLine1X, kLine1Y, line1);
  OutTextXY(kLine2X, kLine2Y, line2);
  WaitAndTakeKey();
}

void ShowBag(Rider& rider, const char* line1, const char* line2Start) {
  DrawPanel(kPanelLeft, kPanelTop, kWidePanelRight, kPanelBottom, kBlue, kWhite);
  OutTextXY(kLine1X, kLine1Y, line1);
  const std::int16_t reward = static_cast<std::int16_t>(RandomBelow(kRewardSpread) + kRewardBase);
  const std::string text = IntToText(reward);
  rider.Cash = Add16(rider.Cash, reward);
  OutTextXY(kLine2X, kLine2Y, line2Start + text);
  WaitAndTakeKey();
}

// A win panel leaves its key in the queue: after both wins the second panel's wait ends at once.
void ShowWin(GameState& state, int fill, const char* line1) {
  DrawPanel(kPanelLeft, kPanelTop, kWidePanelRight, kPanelBottom, static_cast<std::int16_t>(fill),
            kWhite);
  SetTextStyle(kTriplexFont, kHorizDir, kWinTextSize);
  OutTextXY(kLine1X, kLine1Y, line1);
  state.QuitRequested = true;
  WaitForKey();
}

}  // namespace

void RoundOutcome(GameState& state) {
  ToneOff();
  SetTextStyle(kTriplexFont, kHorizDir, kMessageTextSize);
  // Each set flag gets its own panel, in this order, each drawn over the one before. The panels'
  // outline colour leaves the text white.
  if (state.Red.Crashed) ShowCrash(state.Red, "RED CRASHED!", "Red Cash -100");
  if (state.Green.Crashed) ShowCrash(state.Green, "GREEN CRASHED!", "Green Cash -100");
  if (state.Red.GotBag) ShowBag(state.Red, "RED GOT MONEYBAG!", "Red Cash +");
  if (state.Green.GotBag) ShowBag(state.Green, "GREEN GOT MONEYBAG!", "Green Cash +");
  if (state.Red.Wins) ShowWin(state, kRedDark, "Red WINS!");
  if (state.Green.Wins) ShowWin(state, kGreenDark, "Green WINS!");
}

}  // namespace zb
