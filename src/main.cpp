// The game binary: the game on the SDL2 desktop host. Every way out, a match's end, Alt+Q,
// Ctrl-Break, a closed window or a signal, returns through here, so the host cleans up.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "game/Game.h"
#include "game/GameState.h"
#include "hosts/sdl/MsWindows.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"

namespace {
constexpr int kUsageError = 2;
}  // namespace

int main(int argc, char** argv) {
  zb::UseStartingConsole();  // Windows: --help and errors go to the console it was started from
  const zb::CommandLine line = zb::ParseCommandLine(zb::ProgramArguments(argc, argv));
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
  if (line.mute) host.Mute();
  // The window shows the resting money bag as its icon, once the title screen has captured it.
  host.UseIconFrom(state.BagRestImage);
  // The computer rider plays beside the keyboard; with both riders its own, it also ends the
  // title and every panel after two seconds, so that the match plays by itself.
  const bool red = line.computer == zb::ComputerRiders::Red || line.computer == zb::ComputerRiders::Both;
  const bool green = line.computer == zb::ComputerRiders::Green || line.computer == zb::ComputerRiders::Both;
  zb::players::ComputerPlayers computer(red, green, host.TimeOfDaySeed());
  zb::players::PanelDismisser dismisser;
  if (red) host.SetCaptionRider(true, "computer");
  if (green) host.SetCaptionRider(false, "computer");
  if (red || green) host.AddInputSource(computer);
  if (red && green) host.AddInputSource(dismisser);
  zb::Machine machine(host);
  return zb::RunGame(state);
}
