// The program's option table: every option declared once, with its name, its value, its help,
// its manual entry and the builds that have it. The parser, --help, the manual page's list of
// options and the fuzz dictionary are all made from it, and the page's address takes the same
// names (tests compare the page's names with the table's).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cli/CommandLine.h"

namespace zb {

// What an option takes after its name.
enum class Takes : unsigned char {
  Nothing,     // --mute
  Value,       // --computer red, or --computer=red
  MaybeValue,  // --host [PORT]: the next argument, unless there is none or it starts with '-'
  // --join ADDRESS[:PORT] CODE or --join CODE: the next argument, and the one after it unless
  // there is none or it starts with '-'
  ValueAndMaybeValue,
};

// The value(s) an option was given: one or two, none for MaybeValue without one. `joined` when
// the value came after an equals sign (--record=FILE) rather than as the next argument.
struct Given {
  std::span<const std::string> values;
  bool joined = false;
};

struct Option {
  std::string_view name = {};       // "--computer"
  std::string_view shortName = {};  // "-h", or empty; shown before the name
  Takes takes = Takes::Nothing;
  std::string_view metavar = {};    // --help's name for the value: "red|green|both", "PORT", "FILE"
  std::string_view missing = {};    // the error when the value is not there
  std::string_view help = {};       // --help's lines after the option, '\n' between them
  std::string_view manualValue = {};  // the manual's name for the value: "rider", "port", "file"
  std::string_view manual = {};     // the manual's paragraphs after the option's line, in roff
  bool desktop = true;         // the desktop program takes it (not: the page's address only)
  // Play over a network: shown in the help and the manual only where the build has network play.
  // Every build still reads it, so that one without says it cannot (and ends with 4).
  bool network = false;
  bool page = false;           // the page's address takes it by the same name: ?computer=red, ?mute
  // Sets the option's field; returns the error, or empty. Null for an option of the page only.
  std::string (*take)(const Given& given, CommandLine& line) = nullptr;

  // The name on the page's address: the name without its dashes.
  std::string_view PageName() const { return name.substr(2); }
};

// Settles --server and --join once all options are read: their error, or empty.
std::string SettleServer(CommandLine& line);

// Every option, in the order --help and the manual list them.
std::span<const Option> OptionTable();

// Whether this build plays over a network.
bool BuildHasNetwork();

// Whether --help and the manual show `option` in a build with or without network play.
bool Listed(const Option& option, bool network);

// The usage text of a build with or without network play (UsageText is this build's).
std::string UsageTextFor(bool network);

// The manual page's list of options, in roff: a tagged paragraph for each option listed.
std::string ManualOptions(bool network);

// The fuzz dictionary of the options' fuzz target: the table's words, and bytes that a terminal
// would act on.
std::string FuzzDictionary();

}  // namespace zb
