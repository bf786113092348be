// Parsing of the desktop program's options, one argument at a time through the option table; the
// program's entry acts on the result.
#include "cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cli/Options.h"

namespace zb {
namespace {

// The option that `arg` names, or null. An option of one value also takes it after an equals
// sign (--computer=red), which goes into `joinedValue`.
const Option* FindOption(const std::string& arg, std::optional<std::string>& joinedValue) {
  for (const Option& option : OptionTable()) {
    if (!option.desktop) continue;
    if (arg == option.name || (!option.shortName.empty() && arg == option.shortName)) return &option;
    if (option.takes == Takes::Value && arg.size() > option.name.size() && arg[option.name.size()] == '=' &&
        std::string_view(arg).substr(0, option.name.size()) == option.name) {
      joinedValue = arg.substr(option.name.size() + 1);
      return &option;
    }
  }
  return nullptr;
}

// How many of the arguments after an option are its values (more than there are: missing).
std::size_t ValuesAfter(Takes takes, std::span<const std::string> rest) {
  switch (takes) {
    case Takes::Nothing:
      return 0;
    case Takes::Value:
      return 1;
    case Takes::MaybeValue:
      return !rest.empty() && !rest[0].empty() && rest[0][0] != '-' ? 1 : 0;
    case Takes::ValueAndMaybeValue:
      return rest.size() >= 2 && !rest[1].empty() && rest[1][0] != '-' ? 2 : 1;
  }
  return 0;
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
  for (std::size_t i = 0; i < args.size() && line.error.empty(); ++i) {
    const std::string& arg = args[i];
    std::optional<std::string> joinedValue;
    const Option* option = FindOption(arg, joinedValue);
    if (option == nullptr) {
      line.error = "unknown argument: '" + arg + "'";
      line.unknownArgument = true;
      break;
    }
    // The option's values: after its equals sign, or the arguments that follow it.
    Given given;
    if (joinedValue) {
      given = {std::span<const std::string>(&*joinedValue, 1), true};
    } else {
      const std::span<const std::string> rest = std::span<const std::string>(args).subspan(i + 1);
      const std::size_t count = ValuesAfter(option->takes, rest);
      if (rest.size() < count) {
        line.error = option->missing;
        break;
      }
      given.values = rest.first(count);
      i += count;
    }
    line.error = option->take(given, line);
  }
  if (line.error.empty()) line.error = SettleServer(line);
  CheckReplayOptions(line);
  if (!line.error.empty()) {
    // Already refused.
  } else if (line.net != NetRole::None && !line.replayPath.empty()) {
    line.error = "--replay plays a match alone: it cannot go with --host or --join";
  } else if (line.net != NetRole::None) {
    // Over the network each machine steers its own rider only.
    const ComputerRiders own = line.net == NetRole::Host ? ComputerRiders::Red : ComputerRiders::Green;
    if (line.computer != ComputerRiders::None && line.computer != own) {
      line.error = std::string("over the network the computer can steer only this machine's rider: ") +
                   (own == ComputerRiders::Red ? "--computer red with --host" : "--computer green with --join");
    }
  }
  // An argument named in the error shows as printable text, and the error stays one line.
  line.error = Printable(line.error);
  return line;
}

}  // namespace zb
