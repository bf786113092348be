// The game binary: the game on the SDL2 desktop host. Every way out, a match's end, Alt+Q,
// Ctrl-Break, a closed window or a signal, returns through here, so the host cleans up.
#include "game/Game.h"
#include "game/GameState.h"
#include "platform/Machine.h"
#include "hosts/sdl/SdlHost.h"

int main() {
  zb::SdlHost host;
  zb::Machine machine(host);
  zb::GameState state{};
  return zb::RunGame(state);
}
