// A machine is what one run of the game plays on: its surface, its console and its host.
// The game-facing calls of Platform.h work on the machine bound by the innermost Machine alive.
#pragma once

#include <cassert>

#include "platform/Console.h"
#include "platform/Host.h"
#include "platform/StrokeFont.h"
#include "platform/Surface.h"

namespace zb {

class Machine {
 public:
  explicit Machine(Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Surface surface;
  Console console;
  StrokeFont font;
  Host& host;
  bool driverRegistered = false;
  bool fontRegistered = false;
  bool graphicsOpen = false;
  int graphResult = 0;

 private:
  Machine* previous_;
};

namespace detail {
// The innermost Machine alive; inline so that each game-facing call reaches it with one load.
inline Machine* currentMachine = nullptr;
}  // namespace detail

// The machine of the current run. Only valid while a Machine is alive.
inline Machine& CurrentMachine() {
  assert(detail::currentMachine != nullptr && "no machine is bound");
  return *detail::currentMachine;
}

}  // namespace zb
