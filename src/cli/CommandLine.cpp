// Parsing of the desktop program's few options; the program's entry acts on the result.
#include "cli/CommandLine.h"

namespace zb {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg == "--version") {
      line.version = true;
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
    } else {
      line.error = "unknown argument: '" + arg + "'";
      line.unknownArgument = true;
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: zelbarrovantine [--computer red|green|both] [--help] [--version]\n"
         "\n"
         "A two-player arcade game for one keyboard. Red and Green ride across an arena,\n"
         "each leaving a wall behind. Crash into a white edge and lose 100 cash; catch\n"
         "the hopping money bag and win 50 to 149. The first rider above 1000 cash, or\n"
         "whose rival falls below -2000, wins the match. With no option the game starts\n"
         "on its title screen.\n"
         "\n"
         "Options:\n"
         "  --computer red|green|both  the computer steers that rider, or both\n"
         "  -h, --help                 print this help and exit\n"
         "  --version                  print the version and exit\n"
         "\n"
         "Controls:\n"
         "  W, A, D, X                 Green: up (away), left, right, down (towards you)\n"
         "  arrow keys                 Red: up (away), left, right, down (towards you);\n"
         "                             also the keypad's 8, 4, 6, 2 with Num Lock off\n"
         "  any key                    ends the title screen and each crash or bag panel\n"
         "  Alt+Q                      end the match\n"
         "  Ctrl+Break (Ctrl+Pause)    interrupt the game; Ctrl+C in the terminal too\n"
         "  Alt+Enter or F11           switch between the window and fullscreen\n"
         "\n"
         "Exit codes:\n"
         "  0    the match is over, or it was ended with Alt+Q or by closing the window\n"
         "  1    the window could not be opened\n"
         "  2    the command line was wrong\n"
         "  255  the game was interrupted (Ctrl+Break)\n";
}

std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

}  // namespace zb
