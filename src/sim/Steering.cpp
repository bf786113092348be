// The keyboard step: two players share one keyboard, each steering with the keys the rider table
// gives them (Green W, X, A and D in either case, Red the arrow keys), and Alt+Q ends the match.
// A rider turns at right angles only.
#include "platform/Platform.h"
#include "riders/Riders.h"
#include "sim/Sim.h"

namespace zb {
namespace {

Rider& RiderOf(GameState& state, RiderId which) { return which == RiderId::Red ? state.Red : state.Green; }

void Apply(GameState& state, std::optional<Steer> steer) {
  if (steer) TryTurn(RiderOf(state, steer->rider), steer->heading);
}

}  // namespace

void TryTurn(Rider& rider, Heading wanted) {
  if (Reverse(wanted) != rider.Heading) rider.Heading = wanted;
}

void SteerFromKeys(GameState& state) {
  // At most one key press a tick; without one, the last character is applied again. That
  // repetition is invisible for Green's letters (an accepted turn stays, a refused reverse stays
  // refused), and an arrow's scan code left in LastKey is no key of Green's, so arrows act once.
  if (KeyWaiting()) state.LastKey = NextKey();
  if (state.LastKey != 0) {
    Apply(state, SteeredByCharacter(state.LastKey));
    return;
  }
  // The 0 of an extended key: its scan code is already waiting, so take it without asking.
  state.LastKey = NextKey();
  if (state.LastKey == kScanAltQ) {
    state.QuitRequested = true;
  } else {
    Apply(state, SteeredByScanCode(state.LastKey));
  }
}

}  // namespace zb
