// The page's program: the game on the browser host, run after run. Every way out of a run (a
// match's end, Alt+Q, Ctrl-Break, no canvas) returns here with its exit code; the page shows it
// and the next run starts when the player asks for one.
#include <memory>

#include "game/Game.h"
#include "game/GameState.h"
#include "hosts/web/WebHost.h"
#include "platform/Machine.h"

int main() {
  zb::WebHost host(zb::ReadWebOptions());
  for (;;) {
    host.BeginRun();
    // A fresh machine and game state for every run, as a fresh start of the program.
    const auto machine = std::make_unique<zb::Machine>(host);
    const auto state = std::make_unique<zb::GameState>();
    const int code = zb::RunGame(*state);
    // The machine lives on until the page has shown the end over its last frame.
    host.EndRun(code);
  }
}
