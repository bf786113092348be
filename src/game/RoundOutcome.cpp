// Placeholder: the round outcomes land with the rounds work.
#include "game/Game.h"

namespace zb {
void RoundOutcome(GameState& /*state*/) {}
}  // namespace zb
