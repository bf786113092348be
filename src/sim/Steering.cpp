// The keyboard step: two players share one keyboard. Green steers with W, X, A and D in either
// case, Red with the arrow keys, and Alt+Q ends the match. A rider turns at right angles only.
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace zb {
namespace {

constexpr bool IsReverse(Heading a, Heading b) {
  return (a == Heading::Up && b == Heading::Down) || (a == Heading::Down && b == Heading::Up) ||
         (a == Heading::Left && b == Heading::Right) || (a == Heading::Right && b == Heading::Left);
}

}  // namespace

void TryTurn(Rider& rider, Heading wanted) {
  if (!IsReverse(rider.Heading, wanted)) rider.Heading = wanted;
}

void SteerFromKeys(GameState& state) {
  // At most one key press a tick; without one, the last character is applied again. That
  // repetition is invisible for Green's letters (an accepted turn stays, a refused reverse stays
  // refused), and an arrow's scan code left in LastKey is no key of Green's, so arrows act once.
  if (KeyWaiting()) state.LastKey = NextKey();
  switch (state.LastKey) {
    case 'w':
    case 'W':
      TryTurn(state.Green, Heading::Up);
      break;
    case 'x':
    case 'X':
      TryTurn(state.Green, Heading::Down);
      break;
    case 'a':
    case 'A':
      TryTurn(state.Green, Heading::Left);
      break;
    case 'd':
    case 'D':
      TryTurn(state.Green, Heading::Right);
      break;
    case 0:
      // The 0 of an extended key: its scan code is already waiting, so take it without asking.
      state.LastKey = NextKey();
      switch (state.LastKey) {
        case kScanAltQ:
          state.QuitRequested = true;
          break;
        case kScanUp:
          TryTurn(state.Red, Heading::Up);
          break;
        case kScanDown:
          TryTurn(state.Red, Heading::Down);
          break;
        case kScanLeft:
          TryTurn(state.Red, Heading::Left);
          break;
        case kScanRight:
          TryTurn(state.Red, Heading::Right);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace zb
