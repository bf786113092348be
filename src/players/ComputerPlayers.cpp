// One key per tick for the computer's riders.
#include "players/ComputerPlayers.h"

#include "platform/Console.h"

namespace zb::players {

ComputerPlayers::ComputerPlayers(bool red, bool green, std::uint64_t seed) {
  if (red) riders_[0] = std::make_unique<ComputerRider>(RiderId::Red, seed);
  if (green) riders_[1] = std::make_unique<ComputerRider>(RiderId::Green, seed ^ 0x5DEECE66Dull);
}

void ComputerPlayers::Reseed(std::uint64_t seed) {
  if (riders_[0]) riders_[0]->Reseed(seed);
  if (riders_[1]) riders_[1]->Reseed(seed ^ 0x5DEECE66Dull);
}

void ComputerPlayers::AtPause(const Surface& screen, Console& keys, std::int64_t) {
  const Sight sight(screen);
  std::array<ComputerRider::Wish, 2> wishes{};
  for (int i = 0; i < 2; ++i) {
    if (!riders_[i]) continue;
    if (riders_[i]->Observe(sight)) lastServed_ = 1;  // each round starts alike
    wishes[i] = riders_[i]->Decide(sight);
  }
  int chosen = -1;
  if (wishes[0].press && wishes[1].press) {
    if (wishes[0].urgency != wishes[1].urgency) {
      chosen = wishes[0].urgency > wishes[1].urgency ? 0 : 1;
    } else {
      chosen = 1 - lastServed_;
    }
  } else if (wishes[0].press) {
    chosen = 0;
  } else if (wishes[1].press) {
    chosen = 1;
  }
  if (chosen < 0) return;
  ComputerRider& rider = *riders_[chosen];
  // A full queue loses the key, as the PC's would; the rider asks again next tick.
  if (keys.PushKey(KeyFor(rider.Rider(), wishes[chosen].dir))) rider.Pressed(wishes[chosen].dir);
  lastServed_ = chosen;
}

}  // namespace zb::players
