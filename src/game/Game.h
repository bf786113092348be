// The program's flow: start-up, the title wait, the match and its rounds, and the shutdown.
#pragma once

#include "sim/GameState.h"

namespace zb {

// Plays the whole program with `state` as its one game state, from start-up to its end, on the
// machine that the caller has bound (a live Machine), and gives the exit code: 0 after a match or
// a quit, 1 when the graphics surface cannot be opened, 255 after a Ctrl-Break.
int RunGame(GameState& state);

// The steps of the match loop, for the loop itself and for tests that drive one step.
void StartGraphics();
void SetUpRound(GameState& state);
void PlayTick(GameState& state);
bool RoundIsOver(const GameState& state);
void RoundOutcome(GameState& state);
[[noreturn]] void ShutDown();

}  // namespace zb
