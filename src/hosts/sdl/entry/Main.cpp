// The game binary: the game on the SDL2 desktop host. Every way out, a match's end, Alt+Q,
// Ctrl-Break, a closed window or a signal, returns through here, so the host cleans up.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "game/Game.h"
#include "hosts/common/MatchSetup.h"
#include "hosts/sdl/MsWindows.h"
#include "hosts/sdl/SdlHost.h"
#ifdef ZB_NETWORK
#include "net/NetMatch.h"
#endif
#include "platform/Machine.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySession.h"
#include "sim/GameState.h"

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
  zb::MatchSetup match(line.computer == zb::ComputerRiders::Red || line.computer == zb::ComputerRiders::Both,
                       line.computer == zb::ComputerRiders::Green || line.computer == zb::ComputerRiders::Both);
  // Replays: the file to play is read, and the file to write is tried, before the window opens.
  zb::replay::InputLog replay;
  replay.gameVersion = ZB_VERSION;
  replay.flags = match.ReplayFlags();
  // Over the network the computer's keys are in the log as either machine's, and both machines'
  // files are the same.
  if (line.net != zb::NetRole::None) replay.flags = 0;
  std::string replayError;
  if (!line.replayPath.empty() && !zb::replay::ReadLogFile(line.replayPath, replay, replayError)) {
    std::fprintf(stderr, "zelbarrovantine: %s: %s\n", zb::Printable(line.replayPath).c_str(), replayError.c_str());
    return zb::replay::kFileErrorExit;
  }
  if (!line.recordPath.empty() && !zb::replay::PrepareRecording(line.recordPath, replay, replayError)) {
    std::fprintf(stderr, "zelbarrovantine: %s\n", zb::Printable(replayError).c_str());
    return zb::replay::kFileErrorExit;
  }
  zb::GameState state{};
  zb::SdlHost host;
  if (line.mute) host.Mute();
  if (!line.replayPath.empty()) {
    // The caption says that a replay plays, and that it, not the keys, steers both riders.
    host.SetCaptionRider(zb::RiderId::Red, "the replay");
    host.SetCaptionRider(zb::RiderId::Green, "the replay");
    host.SetCaptionPart("replay", "replay of " + line.replayPath);
  }
  // The window shows the resting money bag as its icon, once the title screen has captured it.
  host.UseIconFrom(state.BagRestImage);
  // The computer rider plays beside the keyboard; with both riders its own, it also ends the
  // title and every panel after two seconds, so that the match plays by itself.
  match.NewRun(host.TimeOfDaySeed());
  for (const zb::RiderId rider : zb::kRiderIds) {
    if (const char* who = match.SteeredBy(rider)) host.SetCaptionRider(rider, who);
  }
  match.AddSourcesTo(host);
  const auto run = [&state] { return zb::RunGame(state); };
  const zb::replay::RecordNotes notes{zb::Printable(line.recordPath),
                                      [&host](const std::string& s) { host.SetCaptionPart("record", s); }};
  if (line.net != zb::NetRole::None) {
#ifndef ZB_NETWORK
    std::fprintf(stderr, "zelbarrovantine: this build cannot play over a network\n");
    return 4;
#else
    // Over the network this machine's keys are held back and sent ahead, and both players' keys
    // enter the game at agreed steps; the replay of either machine is the same file.
    zb::net::NetOptions options;
    options.host = line.net == zb::NetRole::Host;
    options.port = line.port;
    options.address = line.joinAddress;
    options.joinCode = line.joinCode;
    options.relay = line.relay;
    options.serverCode = line.serverCode;
    options.gameVersion = ZB_VERSION;
    // The host prints the command that joins as this program was started (./play sets it).
    options.joinCommand = zb::net::JoinCommand(std::getenv("ZB_COMMAND"), argc > 0 ? argv[0] : nullptr);
    host.IgnorePauseKey();
    host.SetCaptionOwnRider(options.host ? zb::RiderId::Red : zb::RiderId::Green);
    return zb::net::PlayNetworkMatch(
        options, host, [&host](const std::string& status) { host.SetCaptionPart("network", status); },
        [&](zb::net::NetSession& session) {
          zb::Machine machine(host);
          session.Attach(machine.console, machine.surface);
          const int code = line.recordPath.empty()
                               ? run()
                               : zb::replay::RecordRun(machine, line.recordPath, replay, run, "zelbarrovantine",
                                                       /*timeWaits=*/false, notes);
          session.Detach();
          return code;
        });
#endif
  }
  zb::Machine machine(host);
  if (!line.replayPath.empty()) {
    return zb::replay::PlayRun(machine, replay, zb::Printable(line.replayPath), line.replaySpeed, run, "zelbarrovantine");
  }
  if (!line.recordPath.empty()) {
    return zb::replay::RecordRun(machine, line.recordPath, replay, run, "zelbarrovantine", true, notes);
  }
  return run();
}
