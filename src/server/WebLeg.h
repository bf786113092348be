// The TCP side of the server's port: HTTP (the web build's files, and /status) and WebSocket
// (binary frames, one message each) for the pages, on Boost.Beast. Each WebSocket is one of the
// hub's links; HTTP connections count against the same limits per address and in all.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/Hub.h"

namespace zb::server {

struct WebOptions {
  std::filesystem::path webDirectory;  // empty: no files served, only /status
  // Origins a page may open a WebSocket from ("https://example.org"); empty: only the server's
  // own (the request's Host, over http or https). A client that sends no Origin is no page.
  std::vector<std::string> origins;
  std::string version;
};

// Is a WebSocket from `origin` (empty when the request had none) to the server named `host`
// allowed?
bool OriginAllowed(const std::string& origin, const std::string& host, const std::vector<std::string>& allowed);
// The file under `root` for a request's `target` ("/", "/index.js?v=1"), or empty when the target
// is not a plain path inside it (no "..", no hidden names, no backslash or NUL).
std::filesystem::path FileFor(const std::filesystem::path& root, const std::string& target);

class WebLeg {
 public:
  // Listens on TCP `port` of the IPv4 `address` (dotted; empty: every address). Null with `error`
  // set when it cannot.
  static std::unique_ptr<WebLeg> Open(boost::asio::io_context& io, Hub& hub, const Limits& limits,
                                      const WebOptions& options, const std::string& address, std::uint16_t port,
                                      std::string& error);
  ~WebLeg();
  WebLeg(const WebLeg&) = delete;
  WebLeg& operator=(const WebLeg&) = delete;
  void Stop();

  struct State;

 private:
  explicit WebLeg(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace zb::server
