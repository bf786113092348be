// Binding of the game-facing calls to the machine of the current run.
#include "platform/Machine.h"

namespace zb {

Machine::Machine(Host& h) : console(h), host(h), previous_(detail::currentMachine) {
  host.Attach(surface, console);
  detail::currentMachine = this;
}

Machine::~Machine() { detail::currentMachine = previous_; }

}  // namespace zb
