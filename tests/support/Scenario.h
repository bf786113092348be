// A scenario: the real game played through the headless host, for tests and pictures.
// Script keys and random numbers on `host`, Run() the game to its end or to a stop, then read
// `state` and `screen()`. Random numbers default to 0 (no bag ever appears) unless scripted.
#pragma once

#include <string>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "sim/GameState.h"

namespace zb::test {

enum class RunEnd { Exited, Stopped, Stalled };

struct Scenario {
  Scenario();
  // When the test has failed, leaves a picture of the screen behind (see Dump).
  ~Scenario();
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  // Runs the program from start-up. Exited: the program ended with `exitCode`; Stopped: the
  // StopAtTick point was reached; Stalled: the game waits for a key and the script has none.
  RunEnd Run();

  Surface& screen() { return machine.surface; }
  int Pixel(int x, int y) { return machine.surface.GetPixel(x, y); }
  // Writes the displayed screen to <test output dir>/<name>.png and gives the path.
  std::string Dump(const std::string& name);

  HeadlessHost host;
  Machine machine{host};
  GameState state{};
  int exitCode = -1;
  int endTick = 0;  // the host's tick count when the run ended
};

}  // namespace zb::test
