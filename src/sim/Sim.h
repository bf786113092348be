// The steps of one tick: steering, rider motion and trails, the money bag, the cash clock and board.
#pragma once

#include "riders/Riders.h"
#include "sim/GameState.h"

namespace zb {

// Keyboard step: takes at most one key press into LastKey and applies LastKey.
void SteerFromKeys(GameState& state);
// Turns `rider` to `wanted` unless that is the reverse of its present heading.
void TryTurn(Rider& rider, Heading wanted);

// Moves `rider` one step along its heading and reads the pixel one step further on.
void StepRider(Rider& rider);
// Draws the rider's newest trail column at its position: the white head and 8 body pixels.
void DrawTrailColumn(const Rider& rider, RiderId which);

// Places, raises, lands or removes the money bag.
void StepMoneyBag(GameState& state);

// The cash board below the arena: panel and labels, without numbers.
void DrawCashBoard(GameState& state);
// Counts TickCount and pays both riders 1 on every 20th tick.
void AdvanceCashClock(GameState& state);
// Redraws the numbers on the board that changed.
void RefreshCashBoard(GameState& state);
// Sets Wins for a rider above 1000, or whose opponent is below -2000.
void CheckWins(GameState& state);

}  // namespace zb
