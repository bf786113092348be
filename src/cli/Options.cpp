// The option table and what each option does to the command line it is read into.
#include "cli/Options.h"

#include "lobby/Framing.h"

namespace zb {
namespace {

// A port number of 1 .. 65535 in decimal digits, or -1.
int ParsePort(const std::string& text) {
  // More than five digits can't be a port, and the limit also keeps the sum below at 99999 or
  // less, so it can't overflow. Leading zeros count towards the five: "00080" gives 80, "000080"
  // gives -1.
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (const char c : text) {
    // A sign, a space or any other character refuses the whole text, so -1 can only mean a refusal
    // and never a parsed number.
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  // Five digits can still exceed the range: "70000" reaches 70000 and gives -1, as "0" does at the
  // other end.
  return port >= 1 && port <= 65535 ? port : -1;
}

// Join codes are 6 of these characters (none that could be taken for another); either case.
bool ParseJoinCode(const std::string& text, std::string& code) {
  // Has no I, L, O, 0 or 1.
  static const std::string kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  if (text.size() != 6) return false;
  // Clearing first makes a second code replace an earlier one instead of being added to it. A
  // wrong length returns before this and leaves `code` alone; a bad character returns after it and
  // leaves the characters read so far, so `code` counts only when the result is true.
  code.clear();
  for (const char c : text) {
    // Capitals sit 32 below small letters in ASCII ('a' is 97, 'A' is 65). Only a to z are
    // shifted, so digits and other bytes reach the search as they are.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (kAlphabet.find(upper) == std::string::npos) return false;
    code.push_back(upper);
  }
  return true;
}

// Only sets a flag: ParseCommandLine goes on reading, so a bad argument after --help still puts an
// error on the line beside it.
std::string TakeHelp(const Given& /*given*/, CommandLine& line) {
  line.help = true;
  return {};
}

std::string TakeVersion(const Given& /*given*/, CommandLine& line) {
  line.version = true;
  return {};
}

std::string TakeMute(const Given& /*given*/, CommandLine& line) {
  line.mute = true;
  return {};
}

std::string TakeComputer(const Given& given, CommandLine& line) {
  // There is a value here because the table gives --computer Takes::Value: ParseCommandLine
  // reports `missing` itself and doesn't call this function without one. The spelling must match
  // exactly, so "Red" is refused.
  const std::string& side = given.values[0];
  if (side == "red") {
    line.computer = ComputerRiders::Red;
  } else if (side == "green") {
    line.computer = ComputerRiders::Green;
  } else if (side == "both") {
    line.computer = ComputerRiders::Both;
  } else {
    return "unknown rider for --computer: '" + side + "' (red, green or both)";
  }
  return {};
}

std::string TakeHost(const Given& given, CommandLine& line) {
  line.net = NetRole::Host;
  // Without a value the port keeps its default and hostPortGiven stays false, which is what lets
  // SettleServer accept --host together with --server.
  if (given.values.empty()) return {};
  line.hostPortGiven = true;
  // A refused port leaves -1 in the line, but the error returned with it ends ParseCommandLine's
  // loop.
  line.port = ParsePort(given.values[0]);
  if (line.port < 0) return "not a port number for --host: '" + given.values[0] + "' (1 to 65535)";
  return {};
}

// "ADDRESS[:PORT]" after `option` into `address` and `port` (left as it is without one).
std::string TakeTarget(const std::string& option, const std::string& target, std::string& address, int& port) {
  // No host name starts with '-': this is an option where the address was left out.
  if (!target.empty() && target[0] == '-') {
    // Reached by `--server --mute`, for instance: a Takes::Value option is handed the next
    // argument whatever it starts with, so the check has to be made here.
    return option == "--join"
               ? "option --join needs the host's address and the join code it printed, not the option '" + target + "'"
               : "option " + option + " needs the match server's address, not the option '" + target + "'";
  }
  // Two colons or a bracket: an IPv6 address, which the network library (ENet) cannot reach.
  if (target.find('[') != std::string::npos || target.find(':') != target.rfind(':')) {
    return "'" + target + "' is an IPv6 address: network play takes IPv4 addresses only (such as 192.168.1.20:47474) "
           "or a host's name";
  }
  address = target;
  const std::size_t colon = target.rfind(':');
  if (colon != std::string::npos) {
    address = target.substr(0, colon);
    port = ParsePort(target.substr(colon + 1));
    if (port < 0) return "not a port number in '" + target + "' (1 to 65535)";
  }
  // The test for empty is needed on its own, because find_first_not_of finds nothing wrong in an
  // empty string; ":47474" ends up here with an empty address. SettleServer relies on this: an
  // accepted --server always leaves a non-empty serverAddress.
  const bool soundAddress = !address.empty() && address.size() <= 253 &&
                            address.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
                                std::string::npos;
  if (!soundAddress) return "not an address: '" + address + "'";
  return {};
}

// "--join ADDRESS[:PORT] CODE", or "--join CODE" of a match through the match server (settled
// with --server once every option is read).
std::string TakeJoin(const Given& given, CommandLine& line) {
  line.net = NetRole::Join;
  // One value can't be judged yet, because --server may still follow. It is kept as typed, and
  // SettleServer reads it as a code or reports that the address is lacking.
  if (given.values.size() == 1) {
    line.joinGiven = given.values[0];
    return {};
  }
  line.joinTwoValues = true;
  const std::string& codeText = given.values[1];
  std::string address;
  // The address goes into a local and reaches joinAddress only once the code is accepted too; the
  // port is written straight into the line.
  if (std::string error = TakeTarget("--join", given.values[0], address, line.port); !error.empty()) return error;
  if (!ParseJoinCode(codeText, line.joinCode)) {
    return "not a join code: '" + codeText + "' (the host prints one of 6 letters and digits)";
  }
  line.joinAddress = address;
  return {};
}

std::string TakeServer(const Given& given, CommandLine& line) {
  // TakeTarget can return before it touches the address, so clearing first keeps an earlier
  // --server's address from surviving a refused one. The port goes into serverPort, apart from
  // `port`, so that --server may stand before or after --host or --join.
  line.serverAddress.clear();
  return TakeTarget("--server", given.values[0], line.serverAddress, line.serverPort);
}

// The code of a match through the match server: the server's 10 letters, a dash (or none) and
// the game's 6, in either case.
bool ParseRelayCode(const std::string& text, std::string& serverCode, std::string& joinCode) {
  std::string upper;
  for (const char c : text) upper.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c);
  // The dash counts only right after the server's part: 10 + 1 + 6 makes 17 characters with the
  // dash at index 10, and erasing it leaves the 16 that the next test wants. A dash elsewhere
  // stays in the text.
  if (upper.size() == server::kCodeLetters + 1 + 6 && upper[server::kCodeLetters] == '-') {
    upper.erase(server::kCodeLetters, 1);
  }
  if (upper.size() != server::kCodeLetters + 6) return false;
  serverCode = upper.substr(0, server::kCodeLetters);
  // The game's part is read only if the server's part is accepted. serverCode is already written
  // by then, so both outputs count only when the result is true.
  return server::IsCode(serverCode) && ParseJoinCode(upper.substr(server::kCodeLetters), joinCode);
}

// A file after --record or --replay. A file named like an option is far more likely a forgotten
// file: `--record --mute` would otherwise write a file called --mute and play with the sound on,
// `--replay -h` read a file called -h. After an equals sign the name is plainly meant.
std::string TakeFile(const std::string& name, const Given& given, std::string& path) {
  const std::string& value = given.values[0];
  // `--record=-x` is accepted and `--record -x` is not; the message offers ./-x as the way to
  // write it as a separate argument.
  if (!given.joined && !value.empty() && value[0] == '-') {
    return "option " + name + " needs a file, not the option '" + value + "' (a file of that name: ./" + value + ")";
  }
  // An empty path in the command line means that the option wasn't given, which is how
  // CheckReplayOptions reads it, so an empty name can't be let through.
  if (value.empty()) return "option " + name + " needs a file";
  path = value;
  return {};
}

std::string TakeRecord(const Given& given, CommandLine& line) { return TakeFile("--record", given, line.recordPath); }

std::string TakeReplay(const Given& given, CommandLine& line) { return TakeFile("--replay", given, line.replayPath); }

std::string TakeSpeed(const Given& given, CommandLine& line) {
  const std::string& value = given.values[0];
  if (value == "1") {
    line.replaySpeed = 1;
  } else if (value == "2") {
    line.replaySpeed = 2;
  } else if (value == "4") {
    line.replaySpeed = 4;
  } else if (value == "max") {
    // 0 can stand for "max" because the other values are multiples of the original pace.
    // CheckReplayOptions takes any value but 1 as a speed that needs --replay.
    line.replaySpeed = 0;
  } else {
    return "unknown speed for --speed: '" + value + "' (2, 4 or max)";
  }
  return {};
}

// Fields must follow the order of their declaration in Option, as designated initializers require,
// and those left out keep its defaults: no value, on the desktop, no network, not on the page. An
// option that can run out of values needs `missing`; --host does without, since its value is
// optional. --seed has no `take`, which is sound only because FindOption passes over entries with
// desktop false.
constexpr Option kTable[] = {
    {.name = "--computer",
     .takes = Takes::Value,
     .metavar = "red|green|both",
     .missing = "option --computer needs a rider: red, green or both",
     .help = "the computer steers that rider, or both (a match\n"
             "that plays by itself)",
     .manualValue = "rider",
     .manual = R"(The computer steers
.I rider
.RB ( red
or
.BR green ),
or both riders
.RB ( both ).
The computer sees only the screen and presses the keys a player would.
With one computer rider the title and every panel wait for a person's key; with both, they end
after two seconds each and the match plays by itself.
)",
     .page = true,
     .take = TakeComputer},
    {.name = "--mute",
     .help = "no sound",
     .manual = "No sound: the audio device is not opened.\n",
     .page = true,
     .take = TakeMute},
    {.name = "--host",
     .takes = Takes::MaybeValue,
     .metavar = "PORT",
     .help = "play with someone on another machine: wait for\n"
             "them on UDP port PORT (47474), riding Red; prints\n"
             "the command that joins, with its join code",
     .manualValue = "port",
     .manual = R"(Play with someone on another machine: wait on UDP port
.I port
(47474 unless given) for one other player, riding Red.
Prints, for each address of the machine, the command that joins, with a join code made at
random; the window's title and the terminal say what the network does.
)",
     .network = true,
     .take = TakeHost},
    {.name = "--join",
     .takes = Takes::ValueAndMaybeValue,
     .metavar = "ADDRESS[:PORT] CODE",
     .missing = "option --join needs the host's address and the join code it printed",
     .help = "join the match hosted at ADDRESS, riding Green;\n"
             "with --server, --join CODE joins through it",
     .manualValue = "address[:port] code",
     .manual = R"(Join the match hosted at
.IR address ,
riding Green, with the code the host printed.
Each person steers their own rider with either key set or a controller; a key of either starts
the match and ends each panel for both, and Alt+Q or Ctrl+Break of either ends it for both.
With
.BR \-\-server ,
.B \-\-join
.I code
joins through the match server, with the code the host printed there.
)",
     .network = true,
     .take = TakeJoin},
    {.name = "--server",
     .takes = Takes::Value,
     .metavar = "ADDRESS[:PORT]",
     .missing = "option --server needs the match server's address",
     .help = "with --host or --join: meet the other player\n"
             "through the match server at ADDRESS (port 47474)",
     .manualValue = "address[:port]",
     .manual = R"(With
.B \-\-host
or
.BR \-\-join :
meet the other player through the match server at
.I address
(port 47474 unless given), which carries the messages between the two machines, so neither
needs a port that the other can reach.
The host prints the command that joins, with a code of the server's 10 letters and digits, a
dash and the game's own 6; the joiner gives the server only the first part, and the messages
stay sealed by the second.
)",
     .network = true,
     .take = TakeServer},
    {.name = "--record",
     .takes = Takes::Value,
     .metavar = "FILE",
     .missing = "option --record needs a file",
     .help = "write the match to FILE as a replay as it goes",
     .manualValue = "file",
     .manual = R"(Write the match to
.I file
as a replay as it is played: the file is tried before the window opens (a path that cannot be
written ends the program with status 2), then written at the end of every round and at the end;
a replay already there stays until the first round's end.
It is written beside itself and renamed into place, so it is whole at every moment: a match
ended by Alt+Q, Ctrl+Break, SIGTERM, a lost display or a killed process leaves a replay of every
finished round.
)",
     .take = TakeRecord},
    {.name = "--replay",
     .takes = Takes::Value,
     .metavar = "FILE",
     .missing = "option --replay needs a file",
     .help = "play the replay in FILE back; keys do not steer,\n"
             "Alt+Q or Ctrl+Break ends it",
     .manualValue = "file",
     .manual = R"(Play the replay in
.I file
back in the window, at the pace it was played (the title and each panel wait as long as they
did), and end with the exit status the match ended with.
Keys do not steer a replay; Alt+Q, Ctrl+Break and closing the window end it.
Every round's end is checked against the screen the replay recorded: at the first difference
the program says which round and tick, and ends with status 3.
A file that is not a sound replay is refused with one line naming it and what is wrong, and
status 2.
)",
     .take = TakeReplay},
    {.name = "--speed",
     .takes = Takes::Value,
     .metavar = "2|4|max",
     .missing = "option --speed needs a speed: 2, 4 or max",
     .help = "play the replay that many times faster, or at once",
     .manualValue = "speed",
     .manual = R"(With
.BR \-\-replay :
play 2 or 4 times faster, or as fast as it goes
.RB ( max ).
)",
     .page = true,
     .take = TakeSpeed},
    {.name = "--help",
     .shortName = "-h",
     .help = "print this help and exit",
     .manual = "Print the usage, the controls and the exit codes, and exit.\n",
     .take = TakeHelp},
    {.name = "--version",
     .help = "print the version and exit",
     .manual = "Print the version and exit.\n",
     .take = TakeVersion},
    // The page's own: the desktop game always starts its random numbers from the time of day.
    {.name = "--seed",
     .takes = Takes::Value,
     .metavar = "N",
     .help = "the random numbers of every run start from N, a whole\n"
             "number from 0 to 2^53 - 1, so that a run plays again",
     .desktop = false,
     .page = true},
};

}  // namespace

// The span points at a constant array that lives as long as the program, so the Option pointers
// that FindOption takes from it stay valid.
std::span<const Option> OptionTable() { return kTable; }

// ParseCommandLine calls this once, after the last argument and only if none failed, so every
// value seen here has passed its own option's checks. Each refusal returns before `relay` is set.
std::string SettleServer(CommandLine& line) {
  const bool server = !line.serverAddress.empty();
  if (line.net == NetRole::Join && !line.joinTwoValues) {
    if (!server) {
      return "option --join needs the host's address and the join code it printed (or, with --server, the code "
             "the host printed)";
    }
    if (!ParseRelayCode(line.joinGiven, line.serverCode, line.joinCode)) {
      return "not a match server's code: '" + line.joinGiven +
             "' (the host prints one of 10 letters and digits, a dash and 6 more)";
    }
  }
  // Past this point --server was given. Without it, a direct --host or --join ADDRESS CODE already
  // has its port and address in place and needs nothing more.
  if (!server) return {};
  if (line.net == NetRole::None) return "--server needs --host or --join: it names the match server they go through";
  if (line.net == NetRole::Join && line.joinTwoValues) {
    return "--join ADDRESS CODE joins the host directly: through --server, --join takes only the code the host "
           "printed";
  }
  if (line.net == NetRole::Host && line.hostPortGiven) {
    return "--host PORT waits on this machine's port: through --server, the port goes with the server's address";
  }
  // From here joinAddress and port mean the match server, for the host as well as the joiner. With
  // `--host --server example.org` they become example.org and 47474, serverPort's default.
  line.relay = true;
  line.joinAddress = line.serverAddress;
  line.port = line.serverPort;
  return {};
}

// Settled when the program is compiled. The table is the same either way, so the network options
// are still parsed in a build without network play.
bool BuildHasNetwork() {
#ifdef ZB_NETWORK
  return true;
#else
  return false;
#endif
}

// --mute is listed in both kinds of build, --host only where `network` is true, and --seed in
// neither, because it isn't a desktop option.
bool Listed(const Option& option, bool network) { return option.desktop && (network || !option.network); }

}  // namespace zb
