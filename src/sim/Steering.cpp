// Placeholder: steering lands with the rounds work.
#include "sim/Sim.h"

namespace zb {
void SteerFromKeys(GameState& /*state*/) {}
void TryTurn(Rider& /*rider*/, Heading /*wanted*/) {}
}  // namespace zb
