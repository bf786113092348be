// Binding of the game-facing calls to the machine of the current run.
#include "platform/Machine.h"

#include <cassert>

namespace zb {
namespace {
Machine* current = nullptr;
}  // namespace

Machine::Machine(Host& h) : console(h), host(h), previous_(current) {
  host.Attach(surface, console);
  current = this;
}

Machine::~Machine() { current = previous_; }

Machine& CurrentMachine() {
  assert(current != nullptr && "no machine is bound");
  return *current;
}

}  // namespace zb
