// The desktop program's command line. With no argument the program is the game as it always was;
// the options only add to it: the usage, the version, a computer rider, silence.
#pragma once

#include <string>
#include <vector>

namespace zb {

// Which riders the computer steers.
enum class ComputerRiders { None, Red, Green, Both };

// Network play: this machine hosts a match (and rides Red) or joins one (and rides Green).
enum class NetRole { None, Host, Join };
constexpr int kDefaultNetPort = 47474;

struct CommandLine {
  bool help = false;     // --help: print the usage and end with 0
  bool version = false;  // --version: print the version and end with 0
  ComputerRiders computer = ComputerRiders::None;  // --computer red|green|both
  NetRole net = NetRole::None;  // --host [PORT], --join ADDRESS[:PORT] CODE
  int port = kDefaultNetPort;   // the host's port, or the one joined
  std::string joinAddress;      // --join: the host's address, without the port
  std::string joinCode;         // --join: the code the host printed, in capitals (the game's part)
  // --server ADDRESS[:PORT] with --host or --join CODE: through the match server at that address
  // (joinAddress) and port (port); the joiner gives the server serverCode, the first part of CODE.
  bool relay = false;
  std::string serverCode;
  // Read on the way, settled once every option is read.
  std::string serverAddress, joinGiven;
  int serverPort = kDefaultNetPort;
  bool hostPortGiven = false, joinTwoValues = false;
  bool mute = false;     // --mute: no sound
  // Replays: --record FILE writes the match to FILE as it goes; --replay FILE plays FILE back,
  // at --speed 2, 4 or max (0 here; 1, the original pace, unless set).
  std::string recordPath;
  std::string replayPath;
  int replaySpeed = 1;
  // Empty when the arguments are sound; otherwise the one line that says what is wrong, with the
  // arguments it names shown printable (see Printable).
  std::string error;
  bool unknownArgument = false;  // the error is an argument the program does not know
};

// Reads the arguments after the program's name. Never exits and prints nothing.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// `text` as it may go to a terminal: printable ASCII and well-formed UTF-8 of printable
// characters as they are, every other byte (control characters such as a line break or an escape,
// malformed UTF-8) as \xNN, so that nothing an argument holds can move, clear or recolour the
// terminal or break the line.
std::string Printable(const std::string& text);

// The usage text: the options, the controls and the exit codes, ending in a line break.
std::string UsageText();
// The line that tells a user how to see the usage, after an error.
std::string UsageHint();

}  // namespace zb
