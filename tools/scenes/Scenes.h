// The README's scenes as scripts for the headless host: keys by tick and for each wait, and the
// random numbers that place the bag. The pictures tool renders them; the replay tool records them.
#pragma once

#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "sim/GameState.h"

namespace zb::scenes {

// The title screen during its wait.
inline void Title(zb::HeadlessHost&, zb::GameState&) {}

// Both riders turning about the field, the bag resting on the floor between them.
inline void Play(zb::HeadlessHost& host, zb::GameState&) {
  using zb::CharKey;
  using zb::ExtendedKey;
  host.KeyWhenWaiting(CharKey(' '));
  host.KeyAtTick(25, CharKey('a'));                 // Green left
  host.KeyAtTick(35, ExtendedKey(zb::kScanRight));  // Red right
  host.KeyAtTick(70, CharKey('w'));                 // Green up
  host.KeyAtTick(80, ExtendedKey(zb::kScanUp));     // Red up
  host.KeyAtTick(100, CharKey('d'));                // Green right
  host.KeyAtTick(105, ExtendedKey(zb::kScanRight)); // Red right
  host.KeyAtTick(150, CharKey('x'));                // Green down
  host.KeyAtTick(160, ExtendedKey(zb::kScanDown));  // Red down
  // The bag turns up in tick 60 at (300, 160).
  std::vector<int> draws(59, 0);
  draws.insert(draws.end(), {1, 100, 160});
  host.ScriptRandom(draws);
  host.StopAtTick(196);
}

// Red runs into the far wall; Green, turned right, is still riding.
inline void Crash(zb::HeadlessHost& host, zb::GameState&) {
  host.KeyWhenWaiting(zb::CharKey(' '));
  host.KeyAtTick(20, zb::CharKey('d'));
}

// Green crashes into the far wall in every round while Red, turned right at each round's first
// tick, is still riding; after 22 rounds Green is below -2000 and Red wins in the next round's
// first tick.
inline void Win(zb::HeadlessHost& host, zb::GameState&) {
  host.KeyWhenWaiting(zb::ExtendedKey(zb::kScanRight));
  for (int round = 1; round <= 22; ++round) {
    host.KeyWhenWaiting(zb::CharKey(' '));
    host.KeyAtTick(1 + 149 * round, zb::ExtendedKey(zb::kScanRight));
  }
}

}  // namespace zb::scenes
