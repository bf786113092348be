// The page's program: the game on the browser host, run after run. Every way out of a run (a
// match's end, Alt+Q, Ctrl-Break, no canvas) returns here with its exit code; the page shows it
// and the next run starts when the player asks for one.
#include <memory>

#include "game/Game.h"
#include "game/GameState.h"
#include "hosts/web/WebHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"

int main() {
  const zb::WebOptions options = zb::ReadWebOptions();
  zb::WebHost host(options);
  // The computer rider plays beside the keyboard; with both riders its own, it also ends the
  // title and every panel after two seconds, so that the match plays by itself.
  const bool red = options.computerRed;
  const bool green = options.computerGreen;
  zb::players::ComputerPlayers computer(red, green);
  zb::players::PanelDismisser dismisser;
  if (red || green) host.AddInputSource(computer);
  if (red && green) host.AddInputSource(dismisser);
  for (;;) {
    host.BeginRun();
    // Each run's players start afresh too, their dice from the run's seed (so `?seed=N` plays
    // the same demonstration every time).
    computer = zb::players::ComputerPlayers(red, green, host.TimeOfDaySeed());
    dismisser = zb::players::PanelDismisser();
    // A fresh machine and game state for every run, as a fresh start of the program.
    const auto machine = std::make_unique<zb::Machine>(host);
    const auto state = std::make_unique<zb::GameState>();
    const int code = zb::RunGame(*state);
    // The machine lives on until the page has shown the end over its last frame.
    host.EndRun({code, state->Red.Wins, state->Green.Wins});
  }
}
