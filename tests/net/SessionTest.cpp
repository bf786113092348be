// The session with the real game on the headless host and a scripted transport: the host's wait
// for a player ends on the keys that end the title, and a match whose messages flow while the
// other game does not go on still ends after 10 seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "net/MatchKey.h"
#include "net/NetSession.h"
#include "platform/Console.h"
#include "platform/Machine.h"
#include "platform/ProgramExit.h"
#include "sim/GameState.h"

namespace zb::net {
namespace {

class ScriptedTransport final : public Transport {
 public:
  std::function<bool(TransportEvent&)> next;
  std::vector<Message> sent;
  bool Next(TransportEvent& event, int waitMillis) override {
    if (next && next(event)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(waitMillis, 2)));
    return false;
  }
  void Send(PeerId, std::span<const std::uint8_t> bytes, bool) override {
    if (const std::optional<Message> m = Decode(bytes)) sent.push_back(*m);
  }
  void Flush() override {}
  void Disconnect(PeerId) override {}
  void Drop(PeerId) override {}
  TransportCounts Counts() const override { return {}; }
};

struct Played {
  int code;
  std::vector<std::string> errors;
  double seconds;
};

Played Play(HeadlessHost& host, ScriptedTransport& transport, NetSetup setup, Console** console = nullptr) {
  Played out{0, {}, 0};
  NetLines lines;
  lines.status = [](const std::string&) {};
  lines.line = [](const std::string&) {};
  lines.error = [&](const std::string& text) { out.errors.push_back(text); };
  NetSession session(host, transport, setup, lines);
  GameState state{};
  Machine machine(host);
  session.Attach(machine.console, machine.surface);
  if (console != nullptr) *console = &machine.console;
  const auto start = std::chrono::steady_clock::now();
  out.code = RunGame(state);
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  session.Detach();
  return out;
}

TEST(Session, TheHostsWaitForAPlayerEndsOnTheKeysThatEndTheTitle) {
  const struct {
    const char* what;
    bool isBreak;
    KeyPress key;
    int code;
  } cases[] = {
      {"Alt+Q", false, ExtendedKey(kScanAltQ), 0},
      {"Ctrl-Break (and Ctrl+C)", true, {}, 255},
      {"a space: the wait goes on until the script ends it", false, CharKey(' '), 42},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    ScriptedTransport transport;
    Console* console = nullptr;
    int calls = 0;
    // The key comes while the host waits, as the window's events come in its Poll.
    transport.next = [&](TransportEvent&) -> bool {
      if (++calls == 20) {
        if (c.isBreak) {
          console->PushBreak();
        } else {
          console->PushKey(c.key);
        }
      }
      if (calls > 200) throw ProgramExit{42};
      return false;
    };
    NetSetup setup;
    setup.seat = RiderId::Red;
    setup.joinCode = "ABC234";
    const Played played = Play(host, transport, setup, &console);
    EXPECT_EQ(played.code, c.code) << c.what;
    EXPECT_TRUE(transport.sent.empty()) << c.what;
  }
}

// The other side's messages keep coming, but never with its next frames: the two wait on each
// other, and the match ends after 10 seconds, not never.
TEST(Session, MessagesThatFlowWhileTheOtherGameDoesNotGoOnEndTheMatchAfter10Seconds) {
  HeadlessHost host;
  ScriptedTransport transport;
  auto last = std::chrono::steady_clock::now();
  // The host's messages come sealed as a real host's do, so that they count as word from it.
  const Nonce joinerNonce = FreshNonce(), hostNonce = FreshNonce();
  MatchSeal hostSeal("ABC234", joinerNonce, hostNonce, /*hostSide=*/true);
  transport.next = [&](TransportEvent& event) {
    if (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(15)) return false;
    last = std::chrono::steady_clock::now();
    Message m;
    m.kind = MessageKind::Frames;  // acknowledges nothing and brings no frame
    std::vector<std::uint8_t> bytes;
    hostSeal.Seal(m, bytes);
    event.kind = TransportEvent::Kind::Received;
    event.peer = 0;
    event.data = bytes;
    return true;
  };
  NetSetup setup;
  setup.seat = RiderId::Green;
  setup.peer = 0;
  setup.delay = 2;
  setup.seal = MatchSeal("ABC234", joinerNonce, hostNonce, /*hostSide=*/false);
  const Played played = Play(host, transport, setup);
  EXPECT_EQ(played.code, kExitConnectionLost);
  ASSERT_EQ(played.errors.size(), 1u);
  EXPECT_EQ(played.errors[0], "the other player's game has not gone on for 10 seconds: the match is over");
  EXPECT_GE(played.seconds, 9.9);
  EXPECT_LT(played.seconds, 12);
}

}  // namespace
}  // namespace zb::net
