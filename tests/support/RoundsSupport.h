// Shared pieces of the round tests: the arena as its row table gives it, the start of a round
// seen by a tick-level test, and what the cash clock pays over a number of ticks.
#pragma once

#include <cstdint>
#include <string>

#include "game/Game.h"
#include "platform/Platform.h"
#include "sim/Sim.h"
#include "support/Scenario.h"

namespace zb::test {

// The colour index of (x, y) after DrawArena(0, 0, 380, 250) on a screen of index 0, row by row.
inline int ArenaPixel(int x, int y) {
  auto in = [x](int from, int to) { return x >= from && x <= to; };
  if (y == 0) return in(0, 380) ? 15 : 0;
  if (y >= 1 && y <= 10) {
    if (in(0, y - 1)) return 14;
    if (x == y) return 15;
    if (in(y + 1, 379)) return 6;
    if (in(380, 379 + y)) return 13;
    if (x == 380 + y) return 15;
    return 0;
  }
  if (y >= 11 && y <= 249) {
    if (in(y - 10, y - 1)) return 14;
    if (x == y) return 15;
    if (in(370 + y, 379 + y)) return 13;
    if (x == 380 + y) return 15;
    return 0;
  }
  if (y == 250) {
    if (in(240, 249)) return 14;
    if (in(250, 630)) return 15;
    return 0;
  }
  if (y >= 251 && y <= 260) {
    if (in(y - 10, 249)) return 14;
    if (in(250, 630)) return 5;
    return 0;
  }
  return 0;
}

// What the cash clock has done after `ticks` ticks from the start of the match.
struct Clock {
  std::int16_t pay;        // cash each rider has earned
  std::int16_t tickCount;  // TickCount left behind
};
inline Clock ClockAfter(int ticks) {
  GameState g{};
  for (int i = 0; i < ticks; ++i) AdvanceCashClock(g);
  return Clock{g.Red.Cash, g.TickCount};
}

// A round played tick by tick on a machine of its own, without the title and the match loop:
// the graphics surface opened, the round set up, the riders then placed as a test needs them.
struct TickBed {
  TickBed() {
    StartGraphics();
    SetBkColor(0);
    SetUpRound(s.state);
  }
  void Place(Rider& rider, int x, int y, Heading heading) {
    rider.X = static_cast<std::int16_t>(x);
    rider.Y = static_cast<std::int16_t>(y);
    rider.Heading = heading;
  }
  // Plays ticks until the round is over, at most `limit`; gives the number played.
  int PlayUntilOver(int limit) {
    for (int n = 1; n <= limit; ++n) {
      PlayTick(s.state);
      if (RoundIsOver(s.state)) return n;
    }
    return limit;
  }
  Scenario s;
};

// True once the stroked font draws: text checks that need glyphs run only then.
inline bool FontDraws() {
  Scenario probe;
  StartGraphics();
  SetTextStyle(kTriplexFont, kHorizDir, 2);
  OutTextXY(10, 10, "W");
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (probe.Pixel(x, y) != 0) return true;
  return false;
}

}  // namespace zb::test
