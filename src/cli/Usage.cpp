// What the option table shows a person: the usage text of --help, the manual page's list of
// options, and the words of the options' fuzz dictionary.
#include <string>
#include <string_view>

#include "cli/CommandLine.h"
#include "cli/Options.h"
#include "riders/Riders.h"

namespace zb {
namespace {

// The column where --help's text after an option starts.
constexpr std::size_t kHelpColumn = 29;

// The ways to start the program, alone and (where the build has it) over the network.
constexpr std::string_view kSynopsis =
    "Usage: zelbarrovantine [--computer red|green|both] [--mute] [--record FILE]\n"
    "                       [--replay FILE [--speed 2|4|max]] [--help] [--version]\n";
constexpr std::string_view kNetworkSynopsis =
    "       zelbarrovantine --host [PORT] | --join ADDRESS[:PORT] CODE\n"
    "       zelbarrovantine (--host | --join CODE) --server ADDRESS[:PORT]\n"
    "                       [--computer red|green] [--mute] [--record FILE]\n";

constexpr std::string_view kDescription =
    "A two-player arcade game for one keyboard, or a game controller for each\n"
    "player. Red and Green ride across an arena, each leaving a wall behind. Crash\n"
    "into a white edge (a wall's top or a trail's) and lose 100 cash; catch the\n"
    "hopping money bag and win 50 to 149. Every crash or bag ends the round. The\n"
    "first rider above 1000 cash, or whose rival falls below -2000, wins the match.\n"
    "With no option the game starts on its title screen. Playing alone, let the\n"
    "computer ride the other rider. The same game plays in a web browser too\n"
    "(./play web in its source tree).\n";

// The controls after the riders' own keys, which come from the rider table.
constexpr std::string_view kRedKeysMore = "                             also the keypad's 8, 4, 6, 2 with Num Lock off\n";
constexpr std::string_view kOtherControlsAndExitCodes =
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
    "  4    no network match: the host (or the match server) was not reached,\n"
    "       refused, or runs another version\n"
    "  5    the network match was cut: the other machine was silent for 10 s, its\n"
    "       player left, or the match server went away\n"
    "  6    the two machines' games differed at a round's end (please report it)\n"
    "  7    the window's display went away (its X server ended) during the game\n"
    "  255  the game was interrupted (Ctrl+Break)\n";

// "-h, --help", "--computer red|green|both", "--host [PORT]".
std::string HelpLabel(const Option& option) {
  std::string label;
  if (!option.shortName.empty()) label.append(option.shortName).append(", ");
  label.append(option.name);
  if (option.takes == Takes::MaybeValue) {
    label.append(" [").append(option.metavar).append("]");
  } else if (option.takes != Takes::Nothing) {
    label.append(" ").append(option.metavar);
  }
  return label;
}

// `text` with each '-' as roff's minus sign, which the manual's readers search and copy as '-'.
std::string RoffDashes(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

// The manual's line for the option: its names in bold, its value in italics, the brackets of an
// optional part upright.
std::string ManualTag(const Option& option) {
  if (option.takes == Takes::Nothing) {
    if (option.shortName.empty()) return ".B " + RoffDashes(option.name) + "\n";
    return ".BR " + RoffDashes(option.shortName) + " \", \" " + RoffDashes(option.name) + "\n";
  }
  const bool optional = option.takes == Takes::MaybeValue;
  std::string value = optional ? "[" : "";
  value.append(option.manualValue).append(optional ? "]" : "");
  std::string tag = ".BI " + RoffDashes(option.name) + " \" ";
  for (const char c : value) {
    if (c == '[' || c == ']') {
      tag.append("\\fR").append(1, c).append("\\fP");
    } else {
      tag += c;
    }
  }
  return tag.append("\"\n");
}

// A word of a libFuzzer dictionary: in quotes, with every byte outside printable ASCII, a quote
// or a backslash as \xNN.
std::string DictionaryWord(std::string_view word) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      out.append("\\x").append(1, kHex[byte >> 4]).append(1, kHex[byte & 15]);
    } else {
      out += c;
    }
  }
  return out + "\"\n";
}

// A rider's keys in --help: its letters one by one ("W, A, D, X"), or the name of its key set
// ("arrow keys"), then the headings they ask for.
std::string RiderKeysLine(RiderId rider) {
  const RiderKeySet& keys = KeysOf(rider);
  std::string line = "  ";
  if (keys.keys[0].character != 0) {
    for (const Heading heading : kTextOrder) {
      if (heading != kTextOrder[0]) line += ", ";
      line += keys.keyNames[HeadingIndex(heading)];
    }
  } else {
    line += keys.keysName;
  }
  line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 1, ' ');
  line.append(keys.name).append(":");
  for (const Heading heading : kTextOrder) {
    line.append(heading == kTextOrder[0] ? " " : ", ").append(kHeadingNames[HeadingIndex(heading)]);
    if (heading == Heading::Up) line += " (away)";
    if (heading == Heading::Down) line += " (towards you)";
  }
  return line;
}

}  // namespace

std::string UsageTextFor(bool network) {
  std::string text(kSynopsis);
  if (network) text += kNetworkSynopsis;
  text.append("\n").append(kDescription).append("\nOptions:\n");
  for (const Option& option : OptionTable()) {
    if (!Listed(option, network)) continue;
    std::string line = "  " + HelpLabel(option);
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 1, ' ');
    for (const char c : option.help) {
      line += c;
      if (c == '\n') line.append(kHelpColumn, ' ');
    }
    text.append(line).append("\n");
  }
  text.append("\nControls:\n").append(RiderKeysLine(RiderId::Green)).append("\n");
  text.append(RiderKeysLine(RiderId::Red)).append(";\n").append(kRedKeysMore);
  text.append(kOtherControlsAndExitCodes);
  return text;
}

std::string UsageText() { return UsageTextFor(BuildHasNetwork()); }

std::string UsageHint() { return "Try 'zelbarrovantine --help' for more information."; }

std::string ManualOptions(bool network) {
  std::string roff;
  for (const Option& option : OptionTable()) {
    if (!Listed(option, network)) continue;
    roff.append(".TP\n").append(ManualTag(option)).append(option.manual);
  }
  return roff;
}

std::string FuzzDictionary() {
  std::string dict = "# The words the program's options know, for the options fuzz target (written by\n"
                     "# `zb_options dict` from the option table).\n";
  for (const Option& option : OptionTable()) {
    if (!option.desktop) continue;
    dict += DictionaryWord(option.name);
    if (!option.shortName.empty()) dict += DictionaryWord(option.shortName);
    if (option.takes == Takes::Value) dict += DictionaryWord(std::string(option.name) + "=");
    // The values of a choice: red, green, both.
    if (option.metavar.find('|') != std::string_view::npos) {
      std::string_view rest = option.metavar;
      for (std::size_t bar = rest.find('|');; bar = rest.find('|')) {
        dict += DictionaryWord(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
      }
    }
  }
  // Near misses, and bytes a terminal acts on: a NUL, a screen clear, a line break, a C1 control
  // and the mark that turns text right to left.
  for (const std::string_view word :
       {std::string_view("-"), std::string_view("--"), std::string_view("\0", 1), std::string_view("\x1b[2J"),
        std::string_view("\n"), std::string_view("\xc2\x9b"), std::string_view("\xe2\x80\xae")}) {
    dict += DictionaryWord(word);
  }
  return dict;
}

}  // namespace zb
