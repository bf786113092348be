// Parsing of the desktop program's few options; the program's entry acts on the result.
#include "cli/CommandLine.h"

#include <cstdint>

namespace zb {
namespace {

// The length of the well-formed UTF-8 sequence of a printable character at `at`, 0 when there is
// none: C1 control characters, separators, invisible format marks, surrogates, overlong forms
// and truncated sequences are not.
std::size_t PrintableUtf8(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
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
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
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
      ++i;
    } else if (const std::size_t n = c >= 0x80 ? PrintableUtf8(text, i) : 0; n > 0) {
      out.append(text, i, n);
      i += n;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
      ++i;
    }
  }
  return out;
}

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
    } else {
      line.error = "unknown argument: '" + arg + "'";
      line.unknownArgument = true;
    }
  }
  // An argument named in the error shows as printable text, and the error stays one line.
  line.error = Printable(line.error);
  return line;
}

std::string UsageText() {
  return "Usage: zelbarrovantine [--computer red|green|both] [--mute] [--help]\n"
         "                       [--version]\n"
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
         "  2    the command line was wrong\n"
         "  255  the game was interrupted (Ctrl+Break)\n";
}

std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

}  // namespace zb
