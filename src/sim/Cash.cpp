// Cash, the game's score: the clock that pays both riders every 20 ticks, the board below the
// arena that shows the cash, and the win test that ends the match.
#include "draw/Draw.h"
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace zb {
namespace {

constexpr int kBoardX1 = 100, kBoardY1 = 300, kBoardX2 = 540, kBoardY2 = 440;
constexpr int kBoardTextSize = 2;
constexpr int kLabelX = 120;
constexpr int kRedRowY = 320, kGreenRowY = 350;
// The number box covers both numbers, right of the labels' dollar signs.
constexpr int kBoxX1 = 280, kBoxY1 = 320, kBoxX2 = 350, kBoxY2 = 370;
constexpr int kNumberX = 280;
// Both labels are 15 characters, so the dollar signs line up above each other.
constexpr const char* kRedLabel = "Red`s Cash:   $";
constexpr const char* kGreenLabel = "Green`s Cash: $";

constexpr std::int16_t kTicksPerPay = 20;
constexpr std::int16_t kWinAbove = 1000;
constexpr std::int16_t kLoseBelow = -2000;

}  // namespace

void DrawCashBoard(GameState& /*state*/) {
  // The panel leaves colour 15 and the solid grey fill in force; the refresh of every tick of
  // the round draws its numbers and erases its box with them.
  DrawPanel(kBoardX1, kBoardY1, kBoardX2, kBoardY2, kLightGrey, kWhite);
  SetTextStyle(kTriplexFont, kHorizDir, kBoardTextSize);
  OutTextXY(kLabelX, kRedRowY, kRedLabel);
  OutTextXY(kLabelX, kGreenRowY, kGreenLabel);
}

void AdvanceCashClock(GameState& state) {
  state.TickCount = Add16(state.TickCount, 1);
  if (state.TickCount >= kTicksPerPay) {
    state.Red.Cash = Add16(state.Red.Cash, 1);
    state.Green.Cash = Add16(state.Green.Cash, 1);
    state.TickCount = 0;
  }
}

void RefreshCashBoard(GameState& state) {
  // Colour, fill and text style are the ones the board's set-up left. The box is erased only
  // when the 16-bit sum of the cash moved: a crash of one rider with a reward of exactly 100 to
  // the other leaves it, while both numbers are drawn anew.
  const std::int16_t cashSum = Add16(state.Red.Cash, state.Green.Cash);
  const std::int16_t shownSum = Add16(state.Red.ShownCash, state.Green.ShownCash);
  if (cashSum != shownSum) Bar(kBoxX1, kBoxY1, kBoxX2, kBoxY2);
  if (state.Red.ShownCash != state.Red.Cash) OutTextXY(kNumberX, kRedRowY, IntToText(state.Red.Cash));
  if (state.Green.ShownCash != state.Green.Cash) {
    OutTextXY(kNumberX, kGreenRowY, IntToText(state.Green.Cash));
  }
  state.Red.ShownCash = state.Red.Cash;
  state.Green.ShownCash = state.Green.Cash;
}

void CheckWins(GameState& state) {
  // Only sets flags: both can be set in one tick, and a set flag stands whatever the round's
  // outcome does to the cash afterwards.
  if (state.Red.Cash > kWinAbove) state.Red.Wins = true;
  if (state.Green.Cash < kLoseBelow) state.Red.Wins = true;
  if (state.Green.Cash > kWinAbove) state.Green.Wins = true;
  if (state.Red.Cash < kLoseBelow) state.Green.Wins = true;
}

}  // namespace zb
