// Placeholder: the money bag lands with the cash and title work.
#include "sim/Sim.h"

namespace zb {
void StepMoneyBag(GameState& /*state*/) {}
}  // namespace zb
