// Parsing of the desktop program's few options; the program's entry acts on the result.
#include "cli/CommandLine.h"

#include <cstdint>

namespace zb {
namespace {

// A port number of 1 .. 65535 in decimal digits, or -1.
int ParsePort(const std::string& text) {
  // The length test comes before any arithmetic: five digits reach at most 99999, so the sum below
  // cannot overflow an int. Leading zeros count towards the five, so "00080" gives 80 while
  // "000080" is refused.
  if (text.empty() || text.size() > 5) return -1;
  int port = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
  }
  // Five digits can still exceed the range: "70000" passes the loop and is turned down here, as is
  // "0".
  return port >= 1 && port <= 65535 ? port : -1;
}

// Join codes are 6 of these characters (none that could be taken for another); either case.
bool ParseJoinCode(const std::string& text, std::string& code) {
  // Left out are I, L, O, 0 and 1. The search below is made with capitals, so the list holds no
  // lower-case letters.
  static const std::string kAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  if (text.size() != 6) return false;
  // `code` is filled as the characters pass, so after a failure it holds the part before the bad
  // one. Use it only when the result is true.
  code.clear();
  for (const char c : text) {
    // In ASCII a small letter lies 32 above its capital: 'k' (107) becomes 'K' (75). Everything
    // else goes to the search unchanged.
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (kAlphabet.find(upper) == std::string::npos) return false;
    code.push_back(upper);
  }
  return true;
}

// "--join ADDRESS[:PORT] CODE", from the two arguments after the option.
std::string ParseJoin(const std::string& target, const std::string& codeText, CommandLine& line) {
  // No host name starts with '-': this is an option where the address was left out.
  if (!target.empty() && target[0] == '-') {
    return "option --join needs the host's address and the join code it printed, not the option '" + target + "'";
  }
  std::string address = target;
  const std::size_t colon = target.rfind(':');
  if (colon != std::string::npos) {
    address = target.substr(0, colon);
    // A colon with nothing after it hands ParsePort an empty text and so ends in the error.
    // Without a colon this step is skipped and `line.port` keeps the value it had.
    line.port = ParsePort(target.substr(colon + 1));
    if (line.port < 0) return "not a port number in '" + target + "' (1 to 65535)";
  }
  const bool soundAddress = !address.empty() && address.size() <= 253 &&
                            address.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
                                std::string::npos;
  if (!soundAddress) return "not an address: '" + address + "'";
  if (!ParseJoinCode(codeText, line.joinCode)) {
    return "not a join code: '" + codeText + "' (the host prints one of 6 letters and digits)";
  }
  // The address is stored only once every check has passed, but the port and the join code may
  // already have been written when an error is returned. An empty result means success.
  line.joinAddress = address;
  return {};
}

// The replay options, FILE or a speed after a space or an equals sign. False when `args[i]` is
// none of them; an error goes into `line`.
bool ParseReplayOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
  static const char* const kOptions[] = {"--record", "--replay", "--speed"};
  const std::string& arg = args[i];
  for (const char* option : kOptions) {
    // The name is compared whole, or with "=" directly after it, so "--recorder" matches neither
    // form and is left for the caller to report as unknown.
    const std::string name = option;
    std::string value;
    if (arg == name) {
      if (i + 1 == args.size()) {
        line.error = "option " + name + (name == "--speed" ? " needs a speed: 2, 4 or max" : " needs a file");
        // True even with an error: the option was recognised. With false the caller would go on to
        // its last branch and replace this message with "unknown argument".
        return true;
      }
      // A file named like an option is far more likely a forgotten file: `--record --mute`
      // would otherwise write a file called --mute and play with the sound on, `--replay -h`
      // read a file called -h.
      if (name != "--speed" && !args[i + 1].empty() && args[i + 1][0] == '-') {
        line.error = "option " + name + " needs a file, not the option '" + args[i + 1] +
                     "' (a file of that name: ./" + args[i + 1] + ")";
        return true;
      }
      // `i` is the caller's own index, so stepping it here makes the caller's loop pass over the
      // value. `arg` still refers to the option itself.
      value = args[++i];
    } else if (arg.rfind(name + "=", 0) == 0) {
      // The check for a leading '-' covers only the form with a space. "--record=--mute" names a
      // file called --mute, since the equals sign leaves no doubt about what was meant.
      value = arg.substr(name.size() + 1);
    } else {
      continue;
    }
    if (name == "--speed") {
      if (value == "1") {
        line.replaySpeed = 1;
      } else if (value == "2") {
        line.replaySpeed = 2;
      } else if (value == "4") {
        line.replaySpeed = 4;
      } else if (value == "max") {
        line.replaySpeed = 0;
      } else {
        line.error = "unknown speed for --speed: '" + value + "' (2, 4 or max)";
      }
    } else if (value.empty()) {
      // Reached by "--record=" and by an empty argument after the option. An empty path must not
      // be stored, because the later checks read it as "option not given".
      line.error = "option " + name + " needs a file";
    } else {
      (name == "--record" ? line.recordPath : line.replayPath) = value;
    }
    return true;
  }
  return false;
}

// Options that cannot go together, once all are read.
void CheckReplayOptions(CommandLine& line) {
  // An error from the reading loop stays as it is; the fields may be half filled then, and a
  // second message would hide the first cause.
  if (!line.error.empty()) return;
  if (!line.replayPath.empty() && !line.recordPath.empty()) {
    line.error = "--record and --replay cannot be used together";
  } else if (!line.replayPath.empty() && line.computer != ComputerRiders::None) {
    line.error = "--computer cannot be used with --replay: the replay has the computer's keys";
  } else if (line.replayPath.empty() && line.replaySpeed != 1) {
    // The speed is compared with its default, so this catches 2, 4 and max (stored as 0), but not
    // an explicit "--speed 1", which leaves the field as if the option were absent.
    line.error = "--speed needs --replay";
  }
}

// The length of the well-formed UTF-8 sequence of a printable character at `at`, 0 when there is
// none: C1 control characters, separators, invisible format marks, surrogates, overlong forms
// and truncated sequences are not.
std::size_t PrintableUtf8(const std::string& text, std::size_t at) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and spoil the range
  // tests and shifts.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  // C0 and C1 could only begin overlong forms and F5 upwards only codes above 0x10FFFF, so they
  // fall through to 0, as does a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  // This must precede the loop, which reads `length` bytes from `at` without looking at the end of
  // the text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    // Each continuation byte adds six bits. For E2 82 AC the code goes from 0x2 to 0x82 to 0x20AC,
    // the euro sign.
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // The smallest code that needs each length, indexed by the length itself; entries 0 and 1 are
  // only padding. E0 80 80 decodes to 0, below 0x800, and is refused as overlong.
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code < 0xA0) return 0;  // C1 control characters
  // Line and paragraph separators, and the invisible marks that reorder or hide text.
  if ((code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
      (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF) {
    return 0;
  }
  return length;
}

}  // namespace

std::string Printable(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      // Only bytes from 0x80 up are tried as UTF-8; the ASCII control characters and 0x7F go
      // straight to the escape.
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? PrintableUtf8(text, i) : 0; n > 0) {
      out.append(text, i, n);
      i += n;
    } else {
      out += "\\x";
      // High half first, then low: an escape character, 0x1B, comes out as \x1b. Only this one
      // byte is consumed, so the scan resumes at the next and a good character after a broken one
      // survives: E2 41 becomes \xe2A.
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    }
  }
  return out;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // The first error stops the reading, so the message is about the leftmost bad argument. --help
  // and --version do not stop it: a later mistake still sets `error` beside their flags. A
  // repeated option overwrites its earlier value.
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--mute") {
      line.mute = true;
    } else if (arg == "--computer" || arg.rfind("--computer=", 0) == 0) {
      std::string side;
      if (arg == "--computer") {
        if (i + 1 == args.size()) {
          line.error = "option --computer needs a rider: red, green or both";
          break;
        }
        // The next argument is taken whatever it looks like; "--computer --mute" therefore ends as
        // an unknown rider named '--mute'.
        side = args[++i];
      } else {
        side = arg.substr(std::string("--computer=").size());
      }
      if (side == "red") {
        line.computer = ComputerRiders::Red;
      } else if (side == "green") {
        line.computer = ComputerRiders::Green;
      } else if (side == "both") {
        line.computer = ComputerRiders::Both;
      } else {
        line.error = "unknown rider for --computer: '" + side + "' (red, green or both)";
      }
    } else if (arg == "--host") {
      line.net = NetRole::Host;
      // The port is optional, so the next argument counts as one only if it is not empty and does
      // not start with '-'. "--host --mute" leaves the port alone and reads --mute next, while
      // "--host red" is an error about the port.
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') {
        line.port = ParsePort(args[++i]);
        if (line.port < 0) line.error = "not a port number for --host: '" + args[i] + "' (1 to 65535)";
      }
    } else if (arg == "--join") {
      line.net = NetRole::Join;
      if (i + 2 >= args.size()) {
        line.error = "option --join needs the host's address and the join code it printed";
        break;
      }
      // An empty text from ParseJoin means success and leaves `error` empty, so the loop goes on
      // behind the two arguments taken.
      line.error = ParseJoin(args[i + 1], args[i + 2], line);
      i += 2;
    } else if (ParseReplayOption(args, i, line)) {
      // --record, --replay, --speed
    } else {
      line.error = "unknown argument: '" + arg + "'";
      line.unknownArgument = true;
    }
  }
  // Conflicts are checked only after the loop, so the order of the options does not matter:
  // "--speed 2 --replay f" is as good as the reverse.
  CheckReplayOptions(line);
  if (!line.error.empty()) {
    // Already refused.
  } else if (line.net != NetRole::None && !line.replayPath.empty()) {
    line.error = "--replay plays a match alone: it cannot go with --host or --join";
  } else if (line.net != NetRole::None) {
    // Over the network each machine steers its own rider only.
    const ComputerRiders own = line.net == NetRole::Host ? ComputerRiders::Red : ComputerRiders::Green;
    // "both" fails here for either role, since it includes the other machine's rider: --host
    // accepts only red, --join only green.
    if (line.computer != ComputerRiders::None && line.computer != own) {
      line.error = std::string("over the network the computer can steer only this machine's rider: ") +
                   (own == ComputerRiders::Red ? "--computer red with --host" : "--computer green with --join");
    }
  }
  // An argument named in the error shows as printable text, and the error stays one line.
  line.error = Printable(line.error);
  return line;
}

std::string UsageText() {
  // The figures are typed into the text, not taken from the code. The default port must follow
  // kDefaultNetPort, and the crash loss and bag range must follow kCrashPenalty, kRewardBase and
  // kRewardSpread in RoundOutcome.cpp.
  return "Usage: zelbarrovantine [--computer red|green|both] [--mute] [--record FILE]\n"
         "                       [--replay FILE [--speed 2|4|max]] [--help] [--version]\n"
         "       zelbarrovantine --host [PORT] | --join ADDRESS[:PORT] CODE\n"
         "                       [--computer red|green] [--mute] [--record FILE]\n"
         "\n"
         "A two-player arcade game for one keyboard, or a game controller for each\n"
         "player. Red and Green ride across an arena, each leaving a wall behind. Crash\n"
         "into a white edge (a wall's top or a trail's) and lose 100 cash; catch the\n"
         "hopping money bag and win 50 to 149. Every crash or bag ends the round. The\n"
         "first rider above 1000 cash, or whose rival falls below -2000, wins the match.\n"
         "With no option the game starts on its title screen. Playing alone, let the\n"
         "computer ride the other rider. The same game plays in a web browser too\n"
         "(./play web in its source tree).\n"
         "\n"
         "Options:\n"
         "  --computer red|green|both  the computer steers that rider, or both (a match\n"
         "                             that plays by itself)\n"
         "  --mute                     no sound\n"
         "  --host [PORT]              play with someone on another machine: wait for\n"
         "                             them on UDP port PORT (47474), riding Red; prints\n"
         "                             the command that joins, with its join code\n"
         "  --join ADDRESS[:PORT] CODE join the match hosted at ADDRESS, riding Green\n"
         "  --record FILE              write the match to FILE as a replay as it goes\n"
         "  --replay FILE              play the replay in FILE back; keys do not steer,\n"
         "                             Alt+Q or Ctrl+Break ends it\n"
         "  --speed 2|4|max            play the replay that many times faster, or at once\n"
         "  -h, --help                 print this help and exit\n"
         "  --version                  print the version and exit\n"
         "\n"
         "Controls:\n"
         "  W, A, D, X                 Green: up (away), left, right, down (towards you)\n"
         "  arrow keys                 Red: up (away), left, right, down (towards you);\n"
         "                             also the keypad's 8, 4, 6, 2 with Num Lock off\n"
         "                             (over the network either set, or a controller,\n"
         "                             steers this machine's rider)\n"
         "  game controllers           the first steers Red, the second Green: pad or\n"
         "                             left stick; A, B, X, Y: Space; Start+Back: Alt+Q\n"
         "  any key                    ends the title screen and each crash or bag panel\n"
         "  Alt+Q                      end the match (at a crash or bag panel it only\n"
         "                             ends that panel)\n"
         "  Pause                      freeze the game; the next key goes on\n"
         "  Ctrl+Break (Ctrl+Pause)    interrupt the game; Ctrl+C in the terminal too\n"
         "  Alt+Enter or F11           switch between the window and fullscreen\n"
         "\n"
         "Exit codes:\n"
         "  0    the match is over, or it was ended with Alt+Q or by closing the window\n"
         "  1    the window could not be opened\n"
         "  2    the command line was wrong, or a replay could not be read or written\n"
         "  3    a replay did not play back as it was recorded\n"
         "  4    no network match: the host was not reached, refused, or runs another\n"
         "       version\n"
         "  5    the network match was cut: the other machine was silent for 10 s, or\n"
         "       its player left\n"
         "  6    the two machines' games differed at a round's end (please report it)\n"
         "  255  the game was interrupted (Ctrl+Break)\n";
}

// Unlike UsageText, this carries no line break at its end; whoever prints it has to add one.
std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

}  // namespace zb
