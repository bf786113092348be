// Placeholder: the title screen lands with the cash and title work.
#include "draw/Draw.h"

namespace zb {
void ShowTitleScreen(GameState& /*state*/) {}
}  // namespace zb
