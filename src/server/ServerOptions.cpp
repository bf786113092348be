// The server's option table: each entry its name, its value's name, its help and what it sets.
#include "server/ServerOptions.h"

#include <boost/asio/ip/address_v4.hpp>
#include <charconv>

namespace zb::server {
namespace {

// Turns the command line into settings from one table, which also produces the help text. The
// parser splits an argument into name and value, finds the entry by its exact name and lets the
// entry's function check the value and store it. The first bad argument ends parsing with an error
// and no result.
struct Option {
  const char* name;
  const char* value;  // nullptr: takes none
  const char* help;
  // Sets the field from the value; false when the value is not one.
  bool (*take)(ServerCommandLine& line, const std::string& value);
};

// A whole number in decimal digits, from `low` to `high`.
bool Number(const std::string& text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  // Twelve digits fit easily in 64 bits, so the conversion cannot overflow. Signs, spaces and an
  // empty text are refused here.
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  std::from_chars(text.data(), text.data() + text.size(), out);
  // `out` has been written even when the range test fails, which is why Set reads into a local.
  return out >= low && out <= high;
}

// Checks the range in the option's own unit, then scales: "15" for --hello-seconds is tested
// against 1 to 3600 and stored as 15000 ms. A refused value leaves the field as it was. The cast
// is unchecked, so `high` times `scale` must fit the field.
template <typename Field>
bool Set(Field& field, const std::string& text, std::int64_t low, std::int64_t high, std::int64_t scale = 1) {
  std::int64_t n = 0;
  if (!Number(text, low, high, n)) return false;
  field = static_cast<Field>(n * scale);
  return true;
}

// The order here is the order of the help. The functions capture nothing, as they must to convert
// to plain function pointers. The defaults in the help texts are written out by hand, so a changed
// default in Limits needs a change here too.
const Option kOptions[] = {
    {"--port", "PORT", "the UDP (ENet) and TCP (HTTP, WebSocket) port, 47474",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.port, v, 1, 65535); }},
    {"--address", "ADDR", "listen on the IPv4 address ADDR only (127.0.0.1: this machine);\n"
                          "without it, on every address",
     [](ServerCommandLine& l, const std::string& v) {
       // With an error code passed in, a bad address is reported by it instead of by an exception.
       boost::system::error_code bad;
       const boost::asio::ip::address_v4 parsed = boost::asio::ip::make_address_v4(v, bad);
       if (bad) return false;
       // Stores the parsed address written out again, not the text as typed.
       l.address = parsed.to_string();
       return true;
     }},
    {"--web", "DIR", "serve the files of DIR (the web build) over HTTP",
     [](ServerCommandLine& l, const std::string& v) {
       if (v.empty()) return false;
       l.web.webDirectory = v;
       return true;
     }},
    {"--origin", "ORIGIN", "let pages from ORIGIN (https://example.org) open WebSockets;\n"
                           "may be given again; without it, only the server's own pages",
     [](ServerCommandLine& l, const std::string& v) {
       // A light test of form: a scheme separator must be present and blanks must not. The rest of
       // the origin is not checked.
       if (v.find("://") == std::string::npos || v.find_first_of(" \t\r\n") != std::string::npos) return false;
       // Adds to the list, where the other options overwrite what an earlier use has set.
       l.web.origins.push_back(v);
       return true;
     }},
    {"--max-message", "BYTES", "the longest message relayed, 1200",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.messageBytes, v, 64, 65536); }},
    {"--rate", "N", "messages a second one connection may send, 200",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.messagesPerSecond, v, 1, 100000); }},
    {"--connections", "N", "connections open at once, 20000",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.connections, v, 1, 1000000); }},
    {"--connections-per-address", "N", "connections from one address at once, 16",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.connectionsPerAddress, v, 1, 1000000); }},
    {"--matches", "N", "matches alive at once, 10000",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.matches, v, 1, 1000000); }},
    {"--matches-per-address", "N", "matches one address may create and keep, 4",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.matchesPerAddress, v, 1, 1000000); }},
    {"--hello-seconds", "S", "how long a connection may wait before it asks, 10",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.helloMillis, v, 1, 3600, 1000); }},
    {"--code-minutes", "M", "how long a match's code waits for the other player, 10",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.codeMillis, v, 1, 1440, 60'000); }},
    {"--idle-seconds", "S", "how long a paired player may say nothing, 30",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.idleMillis, v, 1, 3600, 1000); }},
    {"--wrong-codes", "N", "wrong codes a minute from one address before it is blocked, 10",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.wrongCodesPerMinute, v, 1, 100000); }},
    {"--block-minutes", "M", "how long an address that guessed is blocked, 10",
     [](ServerCommandLine& l, const std::string& v) { return Set(l.limits.guessBlockMillis, v, 1, 1440, 60'000); }},
    {"--help", nullptr, "this text",
     [](ServerCommandLine& l, const std::string&) { return l.help = true; }},
    {"--version", nullptr, "the version",
     [](ServerCommandLine& l, const std::string&) { return l.version = true; }},
};

}  // namespace

// Gives nullopt with `error` set at the first argument it cannot take. --help and --version only
// set their flags, so a mistake after them still fails the whole line.
std::optional<ServerCommandLine> ParseServerOptions(const std::vector<std::string>& args, std::string& error) {
  ServerCommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool joined = false;
    // Splits at the first '=', so a value may contain more of them: "--web=a=b" gives the name
    // "--web" and the value "a=b". An argument that does not begin with "--" is left whole.
    if (const std::size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
      value = name.substr(eq + 1);
      name.resize(eq);
      // Remembered apart from the value, because "--web=" has a value, an empty one, and must not
      // take the next argument instead.
      joined = true;
    }
    const Option* option = nullptr;
    for (const Option& o : kOptions) {
      // The whole name must match; shortened names are unknown options.
      if (name == o.name) option = &o;
    }
    if (option == nullptr) {
      error = "unknown option '" + name + "' (see --help)";
      return std::nullopt;
    }
    if (option->value == nullptr) {
      if (joined) {
        error = "option " + name + " takes no value";
        return std::nullopt;
      }
    } else if (!joined) {
      if (i + 1 >= args.size()) {
        error = "option " + name + " needs " + option->value;
        return std::nullopt;
      }
      // Takes the next argument whatever it looks like, and steps over it: "--web --help" names a
      // directory "--help".
      value = args[++i];
    }
    if (!option->take(line, value)) {
      error = "not a value for " + name;
      error += ": '" + value + "'";
      return std::nullopt;
    }
  }
  return line;
}

// Lays the table out in two columns, with the help text starting after 30 characters.
std::string ServerUsage() {
  std::string text =
      "Usage: zelbarrovantine-server [OPTION]...\n"
      "Brings two players of Zelbarrovantine together by a code and carries their messages.\n\n";
  for (const Option& o : kOptions) {
    std::string head = std::string("  ") + o.name + (o.value != nullptr ? std::string(" ") + o.value : "");
    std::string help = o.help;
    std::size_t at = 0;
    bool first = true;
    // With `<=` an empty help text still gets its line, so the option's name is shown. After the
    // last piece `at` is one past the size, which ends the loop.
    while (at <= help.size()) {
      // Without another line break find gives npos, and the minimum turns that into the end of the
      // text.
      const std::size_t end = std::min(help.find('\n', at), help.size());
      const std::string left = first ? head : "";
      // "  --port PORT" is 13 characters long and gets 17 spaces; a head of 30 or more would get
      // one, so it cannot run into its help. Later lines of the same help have no head and get all
      // 30.
      text += left + std::string(left.size() < 30 ? 30 - left.size() : 1, ' ') + help.substr(at, end - at) + "\n";
      first = false;
      at = end + 1;
    }
  }
  return text;
}

}  // namespace zb::server
