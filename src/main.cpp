// The game binary: the game on the SDL2 desktop host. Every way out, a match's end, Alt+Q,
// Ctrl-Break, a closed window or a signal, returns through here, so the host cleans up.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "hosts/sdl/SdlHost.h"
#include "net/NetMatch.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"

namespace {
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
  const zb::CommandLine line = zb::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    // A wrong value of a known option is one line; an unknown argument also points to --help.
    std::fprintf(stderr, "zelbarrovantine: %s\n", line.error.c_str());
    if (line.unknownArgument) std::fprintf(stderr, "%s\n", zb::UsageHint().c_str());
    return kUsageError;
  }
  if (line.help) {
    std::fputs(zb::UsageText().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::puts("zelbarrovantine " ZB_VERSION);
    return 0;
  }
  zb::GameState state{};
  zb::SdlHost host;
  // The window shows the resting money bag as its icon, once the title screen has captured it.
  host.UseIconFrom(state.BagRestImage);
  // The computer rider plays beside the keyboard; with both riders its own, it also ends the
  // title and every panel after two seconds, so that the match plays by itself.
  const bool red = line.computer == zb::ComputerRiders::Red || line.computer == zb::ComputerRiders::Both;
  const bool green = line.computer == zb::ComputerRiders::Green || line.computer == zb::ComputerRiders::Both;
  zb::players::ComputerPlayers computer(red, green, host.TimeOfDaySeed());
  zb::players::PanelDismisser dismisser;
  if (red || green) host.AddInputSource(computer);
  if (red && green) host.AddInputSource(dismisser);
  if (line.net != zb::NetRole::None) {
    // Over the network the game runs on a host of its own around the window's, which holds this
    // machine's keys back and sends them ahead.
    zb::net::NetOptions options;
    options.host = line.net == zb::NetRole::Host;
    options.port = line.port;
    options.address = line.joinAddress;
    options.joinCode = line.joinCode;
    options.gameVersion = ZB_VERSION;
    return zb::net::PlayNetworkMatch(
        options, host, [&host](const std::string& note) { host.SetCaptionNote(note); },
        [&state](zb::Host& netHost) {
          zb::Machine machine(netHost);
          return zb::RunGame(state);
        });
  }
  zb::Machine machine(host);
  return zb::RunGame(state);
}
