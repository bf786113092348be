// zelbarrovantine-server: the lobby and relay on one port, until SIGINT or SIGTERM.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <random>

#include "server/EnetLeg.h"
#include "server/Hub.h"
#include "server/ServerOptions.h"
#include "server/WebLeg.h"

namespace {

constexpr const char* kName = "zelbarrovantine-server";

// Goes to stderr, which leaves stdout to the output of --help and --version. The hub logs through
// it too.
void Log(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", kName, line.c_str());
  std::fflush(stderr);
}

// The same steady clock as the web sessions use, so the times the hub gets from Tick and from them
// can be compared.
std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns 2 for a bad command line, 1 when a leg cannot listen and 0 after help, version or an
// ordinary stop.
int Run(int argc, char** argv) {
  using namespace zb::server;
  std::string error;
  const std::optional<ServerCommandLine> line = ParseServerOptions({argv + 1, argv + argc}, error);
  if (!line) {
    Log(error);
    return 2;
  }
  if (line->help) {
    std::fputs(ServerUsage().c_str(), stdout);
    return 0;
  }
  if (line->version) {
    std::printf("%s %s\n", kName, ZB_VERSION);
    return 0;
  }
  WebOptions web = line->web;
  web.version = ZB_VERSION;
  // Declared before the hub, whose callback holds a reference to it.
  std::random_device device;
  Hub hub(line->limits, [&device] { return static_cast<std::uint32_t>(device()); }, Log);
  // One thread runs every handler, so the hub and the sessions need no locks. Declared after the
  // hub, it is destroyed first, along with handlers that still refer to the hub.
  boost::asio::io_context io(1);
  const std::unique_ptr<EnetLeg> enet = EnetLeg::Open(io, hub, line->limits, line->address, line->port, error);
  if (!enet) {
    Log(error);
    return 1;
  }
  const std::unique_ptr<WebLeg> tcp = WebLeg::Open(io, hub, line->limits, web, line->address, line->port, error);
  if (!tcp) {
    Log(error);
    return 1;
  }
  boost::asio::steady_timer clock(io);
  bool stopping = false;
  std::function<void()> tick = [&] {
    clock.expires_after(std::chrono::seconds(1));
    clock.async_wait([&](const boost::system::error_code& failed) {
      // Re-arming the clock for the shutdown cancels a waiting tick with an error; stopping
      // catches one that had already expired and was queued.
      if (failed || stopping) return;
      hub.Tick(NowMillis());
      tick();
    });
  };
  tick();
  boost::asio::signal_set signals(io, SIGINT, SIGTERM);
  signals.async_wait([&](const boost::system::error_code& failed, int) {
    if (failed) return;
    Log("stopping");
    stopping = true;
    hub.Stop();
    enet->Stop();
    tcp->Stop();
    clock.expires_after(std::chrono::milliseconds(300));  // the goodbyes go out first
    clock.async_wait([&](const boost::system::error_code&) { io.stop(); });
  });
  Log(std::string("listening on UDP and TCP port ") + std::to_string(line->port) +
      (line->address.empty() ? " of every address" : " of " + line->address) +
      (web.webDirectory.empty() ? "" : ", serving " + web.webDirectory.string()));
  // Returns once the shutdown's timer calls io.stop, 300 ms after the signal.
  io.run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    Log(std::string("stopped by a fault: ") + failure.what());
    return 1;
  }
}
