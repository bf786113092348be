// The program's options under random argument lists: known options, their values, near misses
// and any bytes (line breaks, escape sequences, malformed UTF-8). Every list gives a sound set of
// options or one error; the error is one line of printable text that names what it refuses,
// whatever bytes that holds, so the program prints one line (and the hint to --help) and ends
// with 2.
// The input: the arguments, each ended by a NUL byte (which no argument can hold); the words the
// program knows come from the dictionary fuzz/corpus/options.dict.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace {

bool PrintableLine(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(arg);
      arg.clear();
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  if (!arg.empty()) args.push_back(arg);
  const zb::CommandLine line = zb::ParseCommandLine(args);

  if (line.error.empty()) {
    // Sound: what each option says, and nothing the arguments do not ask for.
    if (line.unknownArgument) std::abort();
    bool help = false, version = false, computer = false;
    for (const std::string& a : args) {
      help = help || a == "--help" || a == "-h";
      version = version || a == "--version";
      computer = computer || a == "--computer" || a.rfind("--computer=", 0) == 0;
    }
    if (line.help != help || line.version != version) std::abort();
    if ((line.computer != zb::ComputerRiders::None) != computer) std::abort();
  } else {
    // One line of printable text, free of what a terminal would act on, and the same text the
    // escaping gives (nothing escaped twice, nothing left raw).
    if (!PrintableLine(line.error)) std::abort();
    if (zb::Printable(line.error) != line.error) std::abort();
    // An unknown argument is named, as it shows.
    if (line.unknownArgument) {
      bool named = false;
      for (const std::string& a : args) named = named || line.error.find("'" + zb::Printable(a) + "'") != std::string::npos;
      if (!named) std::abort();
    }
  }
  // The same list, the same answer.
  const zb::CommandLine again = zb::ParseCommandLine(args);
  if (again.error != line.error || again.help != line.help || again.version != line.version ||
      again.computer != line.computer || again.unknownArgument != line.unknownArgument) {
    std::abort();
  }
  return 0;
}
