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
  return "Usage: zelbarrovantine [--computer red|green|both] [--help] [--version]\n";
}

std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

}  // namespace zb
