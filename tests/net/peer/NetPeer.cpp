// One side of a network match with no window, for the network tests and the measuring script:
// the real game on the headless host, this machine's rider steered by the computer, each wait
// for a key ended by a space after a moment, and on the host's side Alt+Q once the asked number
// of rounds is over. At the end it prints what both sides must agree on (frames, the digest of
// every key with its frame, each round's checksum) and, if asked, the figures of the match.
//
//   zb_net_peer --host PORT --code CODE [--rounds N] [--paced] [--stats FILE] [--record FILE]
//   zb_net_peer --join ADDRESS:PORT CODE [--paced] [--stats FILE] [--record FILE]
//   zb_net_peer --host --server ADDRESS:PORT --code CODE ... / --join SERVERCODE-CODE --server ADDRESS:PORT ...
// the same through the match server (the host prints the code that joins).
// and --version V to play as another version, --break-at TICK to press Ctrl-Break at that tick,
// --leave-at TICK to leave at that tick as a person closing the window does, --random N to make
// every random number of this machine N (below the bound asked), so that its game goes otherwise.
//   zb_net_peer --silent ADDRESS:PORT SECONDS
// connects and says nothing for that long (a connection that never says hello).
// It also prints how long the shortest panel of a round's end stood, on the virtual clock: the
// computer's keys of a round's last ticks must not end it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "net/EnetTransport.h"
#include "net/NetMatch.h"
#include "platform/Console.h"
#include "platform/Machine.h"
#include "platform/ProgramExit.h"
#include "players/ComputerPlayers.h"
#include "replay/ReplaySession.h"
#include "sim/GameState.h"

namespace {

// The headless host at the real pace: each pause and each wait takes as long on the wall clock
// as on the virtual one, as in the desktop game.
class PacedHeadless final : public zb::HeadlessHost {
 public:
  explicit PacedHeadless(bool paced) : paced_(paced) {}
  void SleepUntil(std::int64_t deadline) override {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(std::max<std::int64_t>(0, deadline - NowMicros()));
    HeadlessHost::SleepUntil(deadline);
    if (paced_) std::this_thread::sleep_until(until);
  }
  void WaitForInput(std::int64_t maxMicros) override {
    const std::int64_t before = NowMicros();
    HeadlessHost::WaitForInput(maxMicros);
    if (paced_) std::this_thread::sleep_for(std::chrono::microseconds(NowMicros() - before));
  }

 private:
  bool paced_;
};

// Ends each wait for a key with a space after `afterMicros`, and on the host, once `rounds`
// rounds have ended, presses Alt+Q in the next tick.
class Referee final : public zb::InputSource {
 public:
  Referee(std::int64_t afterMicros, int rounds) : after_(afterMicros), rounds_(rounds) {}
  void AtPause(const zb::Surface&, zb::Console& keys, std::int64_t now) override {
    if (waiting_ && ended_ > 0 && (shortestPanel_ < 0 || now - since_ < shortestPanel_)) shortestPanel_ = now - since_;
    waiting_ = false;
    if (rounds_ > 0 && ended_ >= rounds_ && !quit_) {
      quit_ = keys.PushKey(zb::ExtendedKey(zb::kScanAltQ));
    }
  }
  void AtWait(const zb::Surface&, zb::Console& keys, std::int64_t now) override {
    if (!waiting_) {
      waiting_ = true;
      since_ = now;
      pressed_ = false;
      if (seenTick_) ++ended_;
    }
    seenTick_ = true;
    if (!pressed_ && now - since_ >= after_) pressed_ = keys.PushKey(zb::CharKey(' '));
  }
  // Of the panels at rounds' ends that gave way to a next round; -1 before any.
  std::int64_t ShortestPanelMicros() const { return shortestPanel_; }

 private:
  std::int64_t after_;
  int rounds_;
  int ended_ = 0;
  bool waiting_ = false, pressed_ = false, quit_ = false, seenTick_ = false;
  std::int64_t since_ = 0, shortestPanel_ = -1;
};

double Percentile(std::vector<float> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

int Usage() {
  std::fprintf(stderr, "usage: zb_net_peer --host PORT --code CODE [--rounds N] | --join ADDRESS:PORT CODE; "
                       "[--paced] [--stats FILE] [--record FILE] [--version V] [--seed N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zb::net::NetOptions options;
  options.programName = "zb_net_peer";
  options.gameVersion = "test";
  int rounds = 3;
  int breakAt = 0, leaveAt = 0, everyRandom = -1;
  bool paced = false;
  std::string statsFile, recordFile;
  std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--silent") {
    const std::size_t colon = args[1].rfind(':');
    if (colon == std::string::npos) return Usage();
    std::string error;
    const auto transport = zb::net::EnetTransport::Connect(args[1].substr(0, colon),
                                                           static_cast<std::uint16_t>(std::atoi(args[1].substr(colon + 1).c_str())), error);
    if (!transport) return Usage();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(args[2].c_str()));
    zb::net::TransportEvent event;
    while (std::chrono::steady_clock::now() < until) {
      if (transport->Next(event, 20) && event.kind == zb::net::TransportEvent::Kind::Connected) {
        std::printf("silent: connected\n");
        std::fflush(stdout);
      }
    }
    return 0;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
    if (a == "--host") {
      options.host = true;
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) options.port = std::atoi(next().c_str());
    } else if (a == "--join") {
      options.host = false;
      const std::string target = next();
      const std::size_t colon = target.rfind(':');
      if (colon == std::string::npos) {
        // The code of a match through the server: its 10 letters, a dash, the game's 6.
        if (target.size() != 17 || target[10] != '-') return Usage();
        options.serverCode = target.substr(0, 10);
        options.joinCode = target.substr(11);
        continue;
      }
      options.address = target.substr(0, colon);
      options.port = std::atoi(target.substr(colon + 1).c_str());
      options.joinCode = next();
    } else if (a == "--server") {
      const std::string target = next();
      const std::size_t colon = target.rfind(':');
      if (colon == std::string::npos) return Usage();
      options.relay = true;
      options.address = target.substr(0, colon);
      options.port = std::atoi(target.substr(colon + 1).c_str());
    } else if (a == "--code") {
      options.joinCode = next();
    } else if (a == "--rounds") {
      rounds = std::atoi(next().c_str());
    } else if (a == "--paced") {
      paced = true;

    } else if (a == "--record") {
      recordFile = next();
    } else if (a == "--stats") {
      statsFile = next();
    } else if (a == "--version") {
      options.gameVersion = next();
    } else if (a == "--break-at") {
      breakAt = std::atoi(next().c_str());
    } else if (a == "--random") {
      everyRandom = std::atoi(next().c_str());
    } else if (a == "--leave-at") {
      leaveAt = std::atoi(next().c_str());
    } else if (a == "--seed") {
      seed = std::strtoull(next().c_str(), nullptr, 10);
    } else {
      return Usage();
    }
  }
  if (options.port <= 0 || (options.host && options.joinCode.empty()) ||
      (!options.host && options.relay != !options.serverCode.empty())) {
    return Usage();
  }

  PacedHeadless inner(paced);
  inner.SetTimeOfDaySeed(seed);
  const bool red = options.host;
  zb::players::ComputerPlayers computer(red, !red, seed ^ (red ? 1 : 2));
  Referee referee(red ? 300'000 : 450'000, red ? rounds : 0);
  if (breakAt > 0) inner.BreakAtTick(breakAt);
  if (everyRandom >= 0) inner.RandomFallback(everyRandom);
  // A closed window ends the run from inside a host call, as this does.
  if (leaveAt > 0) {
    inner.OnPause([leaveAt](int tick) {
      if (tick >= leaveAt) throw zb::ProgramExit{0};
    });
  }
  inner.AddInputSource(computer);
  inner.AddInputSource(referee);
  zb::GameState state{};
  const int code = zb::net::PlayNetworkMatch(
      options, inner, {},
      [&](zb::net::NetSession& session) {
        if (!statsFile.empty()) session.KeepStats();
        zb::Machine machine(inner);
        session.Attach(machine.console, machine.surface);
        const auto run = [&state] { return zb::RunGame(state); };
        int exitCode = 0;
        if (recordFile.empty()) {
          exitCode = run();
        } else {
          zb::replay::InputLog header;
          header.gameVersion = options.gameVersion;
          exitCode = zb::replay::RecordRun(machine, recordFile, header, run, "zb_net_peer", /*timeWaits=*/false);
        }
        session.Detach();
        return exitCode;
      },
      [&](zb::net::NetSession& host, int exitCode) {
        std::printf("result code %d frames %u digest %016llx rounds", exitCode, host.FramesPlayed(),
                    static_cast<unsigned long long>(host.LogDigest()));
        for (const std::uint32_t sum : host.RoundChecksums()) std::printf(" %08x", sum);
        std::printf("\nshortest panel %lld ms\n", static_cast<long long>(referee.ShortestPanelMicros() / 1000));
        std::fflush(stdout);
        if (statsFile.empty()) return;
        const zb::net::NetStats& s = host.Stats();
        const double seconds = static_cast<double>(s.endMillis - s.startMillis) / 1000.0;
        const auto waited = std::count_if(s.tickWaitsMillis.begin(), s.tickWaitsMillis.end(), [](float w) { return w > 0; });
        double waitedTotal = 0;
        for (const float w : s.tickWaitsMillis) waitedTotal += w;
        std::vector<float> positive;
        for (const float w : s.tickWaitsMillis) {
          if (w > 0) positive.push_back(w);
        }
        std::ofstream out(statsFile);
        out << "delay_chosen " << s.delayChosen << "\ndelay_last " << s.delayLast << "\nticks "
            << s.tickWaitsMillis.size() << "\nwaited_ticks " << waited << "\nwait_ms_total " << waitedTotal
            << "\nwait_ms_median " << Percentile(positive, 0.5) << "\nwait_ms_max " << Percentile(positive, 1.0)
            << "\nperiod_ms_median " << Percentile(s.tickPeriodsMillis, 0.5) << "\nperiod_ms_p99 "
            << Percentile(s.tickPeriodsMillis, 0.99) << "\nseconds " << seconds << "\n";
        out << "bytes_sent " << s.atEnd.bytesSent - s.atStart.bytesSent << "\nbytes_received "
            << s.atEnd.bytesReceived - s.atStart.bytesReceived << "\npackets_sent "
            << s.atEnd.packetsSent - s.atStart.packetsSent << "\npackets_received "
            << s.atEnd.packetsReceived - s.atStart.packetsReceived << "\n";
      });
  return code;
}
