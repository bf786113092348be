// The money bag: now and then placed at random in the upper part of the screen, it hops in step
// with the cash clock, clicks at every landing and after some hops vanishes. It exists only as
// the two title-screen images put onto the field by exclusive-or.
#include "platform/Platform.h"
#include "sim/Sim.h"

namespace zb {
namespace {

constexpr int kPlaceOdds = 300;    // a bag turns up when RandomBelow(300) gives kLuckyDraw
constexpr int kVanishOdds = 8;     // a landing bag vanishes when RandomBelow(8) gives kLuckyDraw
constexpr int kLuckyDraw = 1;
constexpr int kLeftmostX = 200;
constexpr int kXSpread = 170;      // Bag.X is 200 to 369
constexpr int kYSpread = 200;      // Bag.Y is 0 to 199
constexpr std::int16_t kRaiseTick = 10;
constexpr std::int16_t kLandTick = 0;
constexpr int kClickHz = 100;

// A second put at the same point takes an image off again, wherever nothing was drawn on it.
void PutBag(const GameState& state, const std::vector<std::uint8_t>& image) {
  PutImage(state.Bag.X, state.Bag.Y, image.data(), kXorPut);
}

}  // namespace

void StepMoneyBag(GameState& state) {
  // One branch per tick, chosen by the phase at the start: the bag changes phase at most once,
  // so a bag placed on a tick with TickCount 10 is not raised until 20 ticks later.
  switch (state.Bag.Phase) {
    case BagPhase::Absent:
      if (RandomBelow(kPlaceOdds) != kLuckyDraw) return;
      // Two separate statements: the draw for x comes before the draw for y.
      state.Bag.X = static_cast<std::int16_t>(RandomBelow(kXSpread) + kLeftmostX);
      state.Bag.Y = static_cast<std::int16_t>(RandomBelow(kYSpread));
      PutBag(state, state.BagRestImage);
      state.Bag.Phase = BagPhase::Resting;
      break;
    case BagPhase::Resting:
      if (state.TickCount != kRaiseTick) return;
      PutBag(state, state.BagRestImage);
      PutBag(state, state.BagHopImage);
      state.Bag.Phase = BagPhase::Raised;
      break;
    case BagPhase::Raised:
      if (state.TickCount != kLandTick) return;
      PutBag(state, state.BagHopImage);
      if (RandomBelow(kVanishOdds) == kLuckyDraw) {
        state.Bag.Phase = BagPhase::Absent;
      } else {
        PutBag(state, state.BagRestImage);
        state.Bag.Phase = BagPhase::Resting;
      }
      // Every landing clicks, the one on which the bag vanishes included; the next tick's
      // ToneOff ends the click.
      ToneOn(kClickHz);
      break;
  }
}

}  // namespace zb
