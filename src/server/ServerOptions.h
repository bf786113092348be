// The match server's command line: one table of options, from which the parser and --help follow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/Limits.h"
#include "server/WebLeg.h"

namespace zb::server {

constexpr std::uint16_t kDefaultPort = 47474;

struct ServerCommandLine {
  std::uint16_t port = kDefaultPort;
  // The one IPv4 address to listen on (dotted, "127.0.0.1"); empty: every address.
  std::string address;
  Limits limits;
  WebOptions web;
  bool help = false, version = false;
};

// Reads `args` (without the program's name). On a fault, nullopt with `error` one line.
std::optional<ServerCommandLine> ParseServerOptions(const std::vector<std::string>& args, std::string& error);
// --help's text.
std::string ServerUsage();

}  // namespace zb::server
