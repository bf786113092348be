// Parsing of the desktop program's few options; the program's entry acts on the result.
#include "cli/CommandLine.h"

namespace zb {
namespace {

// The replay options, FILE or a speed after a space or an equals sign. False when `args[i]` is
// none of them; an error goes into `line`.
bool ParseReplayOption(const std::vector<std::string>& args, std::size_t& i, CommandLine& line) {
  static const char* const kOptions[] = {"--record", "--replay", "--speed"};
  const std::string& arg = args[i];
  for (const char* option : kOptions) {
    const std::string name = option;
    std::string value;
    if (arg == name) {
      if (i + 1 == args.size()) {
        line.error = "option " + name + (name == "--speed" ? " needs a speed: 2, 4 or max" : " needs a file");
        return true;
      }
      value = args[++i];
    } else if (arg.rfind(name + "=", 0) == 0) {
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
  if (!line.error.empty()) return;
  if (!line.replayPath.empty() && !line.recordPath.empty()) {
    line.error = "--record and --replay cannot be used together";
  } else if (!line.replayPath.empty() && line.computer != ComputerRiders::None) {
    line.error = "--computer cannot be used with --replay: the replay has the computer's keys";
  } else if (line.replayPath.empty() && line.replaySpeed != 1) {
    line.error = "--speed needs --replay";
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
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
    } else if (ParseReplayOption(args, i, line)) {
      // --record, --replay, --speed
    } else {
      line.error = "unknown argument: '" + arg + "'";
      line.unknownArgument = true;
    }
  }
  CheckReplayOptions(line);
  return line;
}

std::string UsageText() {
  return "Usage: zelbarrovantine [--computer red|green|both] [--mute] [--record FILE]\n"
         "                       [--replay FILE [--speed 2|4|max]] [--help] [--version]\n"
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
         "  255  the game was interrupted (Ctrl+Break)\n";
}

std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

}  // namespace zb
