// Placeholder: the cash clock and board land with the cash and title work.
#include "sim/Sim.h"

namespace zb {
void DrawCashBoard(GameState& /*state*/) {}
void AdvanceCashClock(GameState& /*state*/) {}
void RefreshCashBoard(GameState& /*state*/) {}
void CheckWins(GameState& /*state*/) {}
}  // namespace zb
