// Meeting the other machine: the host's door (strangers, the hello and its checks, refusals, the
// pings that measure the player's round trip, the Welcome) and the joiner's handshake.
#include "net/Admission.h"

#include <algorithm>
#include <chrono>

namespace zb::net {
namespace {

// Both the number of pings sent and the number of pongs that ends the measuring early. At 20 ms
// apart the last goes at least 19 * 20 = 380 ms after the first.
constexpr int kHandshakePings = 20;
constexpr std::int64_t kPingEveryMillis = 20;
// Counted from the accepted hello, and only while no pong at all has come: a single pong switches
// this limit off.
constexpr std::int64_t kPongPatienceMillis = 3000;
constexpr std::int64_t kHelloEveryMillis = 100;
// A connection that says nothing is let go: the joiner says hello as soon as it is connected, and
// again every so often until the host answers.
constexpr std::int64_t kHelloPatienceMillis = 1000;

// The machine of an address text "IP:PORT".
std::string MachineOf(const std::string& address) { return address.substr(0, address.rfind(':')); }

std::string VersionText(const std::string& version, int protocol) {
  return version + " (protocol " + std::to_string(protocol) + ")";
}

}  // namespace

Admission::Admission(Transport& transport, NetSetup setup, NetLines lines)
    : transport_(transport), setup_(std::move(setup)), lines_(std::move(lines)) {}

// For the plain messages only: the Welcome is sealed into buffer_ instead. Each call overwrites
// what buffer_ held.
void Admission::SendMessage(PeerId peer, const Message& message, bool reliable) {
  Encode(message, buffer_);
  transport_.Send(peer, buffer_, reliable);
}

void Admission::Connected(const TransportEvent& event, std::int64_t now) {
  if (started_ || candidate_ >= 0) {
    RefuseStranger(event.peer, event.address, RefusalReason::Full, "a player has already joined");
    return;
  }
  // One machine has one connection waiting to say hello: a newer one replaces it.
  const std::string machine = MachineOf(event.address);
  // The port is left out of the comparison, so two connections from different ports of one machine
  // match. Since every arrival clears the older one, there is at most one to find, and the loop
  // must stop after the erase has shifted the indices.
  for (std::size_t i = 0; i < strangers_.size(); ++i) {
    if (MachineOf(strangers_[i].address) != machine) continue;
    lines_.line("let go of " + strangers_[i].address + ": a newer connection came from that address");
    transport_.Drop(strangers_[i].peer);
    strangers_.erase(strangers_.begin() + static_cast<std::ptrdiff_t>(i));
    break;
  }
  // Counted after the replacement above, so a machine that reconnects while 8 wait still gets in:
  // 8 becomes 7, then 8 again.
  if (strangers_.size() < static_cast<std::size_t>(kMaxStrangers)) {
    strangers_.push_back(Stranger{event.peer, now, event.address});
  } else {
    transport_.Drop(event.peer);
  }
}

void Admission::Refused(const TransportEvent& event) { lines_.line("refused " + event.address + ": " + event.why); }

// Losing the candidate reopens the door to the next hello. started_ stays as it is, so once Look
// has given out the player nobody else is taken.
void Admission::Disconnected(PeerId peer) {
  if (peer == candidate_) candidate_ = -1;
  strangers_.erase(std::remove_if(strangers_.begin(), strangers_.end(),
                                  [&](const Stranger& s) { return s.peer == peer; }),
                   strangers_.end());
}

void Admission::Received(const TransportEvent& event, const Message& message, std::int64_t now) {
  if (event.peer == candidate_) {
    // Its hello again (the joiner says it until it hears from the host) changes nothing.
    if (message.kind == MessageKind::Pong) {
      // The stamp is the low 32 bits of this same clock, and the unsigned subtraction survives its
      // wrap: a stamp of 4294967290 answered when the low bits read 4 gives 10 ms.
      pongs_.push_back(static_cast<double>(static_cast<std::uint32_t>(now) - message.ping.stamp));
    }
  } else if (message.kind == MessageKind::Hello) {
    HandleHello(event, message.hello, now);
  }
}

// The order matters: the refusal is queued first, then a disconnect that lets queued messages out,
// then the flush that sends them. The peer may never have been in strangers_, as when Connected
// refuses it, and then the erase removes nothing.
void Admission::RefuseStranger(PeerId peer, const std::string& address, RefusalReason reason,
                               const std::string& why) {
  Message m;
  m.kind = MessageKind::Refusal;
  m.refusal.reason = reason;
  m.refusal.gameVersion = setup_.gameVersion;
  SendMessage(peer, m, true);
  transport_.Disconnect(peer);
  transport_.Flush();
  lines_.line("refused " + address + ": " + why);
  strangers_.erase(std::remove_if(strangers_.begin(), strangers_.end(), [peer](const Stranger& s) { return s.peer == peer; }),
                   strangers_.end());
}

void Admission::HandleHello(const TransportEvent& event, const Hello& hello, std::int64_t now) {
  // Asked again here although Connected asks it too: several strangers can be waiting when one of
  // them becomes the candidate, and the others' hellos come afterwards.
  if (started_ || candidate_ >= 0) {
    RefuseStranger(event.peer, event.address, RefusalReason::Full, "a player has already joined");
    return;
  }
  // The version is compared before the proof, so a joiner with both a different version and a
  // wrong code hears about the version.
  if (hello.protocol != kProtocolVersion || hello.gameVersion != setup_.gameVersion) {
    RefuseStranger(event.peer, event.address, RefusalReason::Version,
                   "it runs version " + VersionText(hello.gameVersion, hello.protocol) + ", this game " +
                       VersionText(setup_.gameVersion, kProtocolVersion));
    return;
  }
  if (!ProofHolds(setup_.joinCode, hello.nonce, hello.proof)) {
    RefuseStranger(event.peer, event.address, RefusalReason::WrongCode, "wrong join code");
    return;
  }
  candidate_ = event.peer;
  candidateAddress_ = event.address;
  // Kept until Look builds the seal from it. Repeated hellos don't reach this point, so the nonce
  // stays that of the first accepted hello.
  candidateNonce_ = hello.nonce;
  candidateSince_ = now;
  // An earlier candidate may have left in the middle of its measuring; its pings and pongs must
  // not count for this one.
  pingsSent_ = 0;
  pongs_.clear();
  strangers_.erase(std::remove_if(strangers_.begin(), strangers_.end(),
                                  [&](const Stranger& s) { return s.peer == event.peer; }),
                   strangers_.end());
}

std::optional<Admission::Player> Admission::Look(std::int64_t now) {
  strangers_.erase(std::remove_if(strangers_.begin(), strangers_.end(),
                                  [&](const Stranger& s) {
                                    // A stranger that came at 5000 stays at 5999 and goes at 6000.
                                    // The test also prints and drops, which works because
                                    // remove_if asks once per stranger.
                                    if (now - s.since < kHelloPatienceMillis) return false;
                                    lines_.line("let go of " + s.address + ": it said nothing within a second");
                                    transport_.Drop(s.peer);
                                    return true;
                                  }),
                   strangers_.end());
  if (candidate_ < 0) return std::nullopt;
  if (pongs_.empty() && now - candidateSince_ > kPongPatienceMillis) {
    transport_.Drop(candidate_);
    candidate_ = -1;
    return std::nullopt;
  }
  // At most one ping goes per call, so the pace also depends on how often Look is called. Pings go
  // unreliable, since a resend would add its own wait to the round trip, and are flushed so that
  // time in the queue is not measured.
  if (pingsSent_ < kHandshakePings && now - lastPing_ >= kPingEveryMillis) {
    Message ping;
    ping.kind = MessageKind::Ping;
    ping.ping.stamp = static_cast<std::uint32_t>(now);
    SendMessage(candidate_, ping, false);
    transport_.Flush();
    ++pingsSent_;
    lastPing_ = now;
  }
  // With 17 of 20 pongs back and the last ping sent at 10000, the measuring ends at the first look
  // after 10500. With no pong at all, the patience limit above decides instead.
  const bool enough = static_cast<int>(pongs_.size()) >= kHandshakePings ||
                      (!pongs_.empty() && pingsSent_ >= kHandshakePings && now - lastPing_ > 500);
  if (!enough) return std::nullopt;
  Player player{candidate_, candidateAddress_, pongs_, FreshNonce(), {}};
  // Keyed by the join code and both nonces. The joiner builds the other side from the same three
  // once it reads the host's nonce in the Welcome.
  player.seal = MatchSeal(setup_.joinCode, candidateNonce_, player.hostNonce, /*hostSide=*/true);
  candidate_ = -1;
  started_ = true;
  return player;
}

void Admission::Welcome(Player& player, std::uint64_t seed, int delay) {
  Message welcome;
  welcome.kind = MessageKind::Welcome;
  welcome.welcome.seed = seed;
  // The delay travels in one byte, so it must lie within 0 to 255.
  welcome.welcome.delay = static_cast<std::uint8_t>(delay);
  welcome.welcome.nonce = player.hostNonce;
  player.seal.Seal(welcome, buffer_);
  transport_.Send(player.peer, buffer_, true);
  transport_.Flush();
}

// An empty result means success; a string is the reason for failure.
std::optional<std::string> JoinHandshake(Transport& transport, NetSetup& setup, const std::string& hostText,
                                         std::int64_t timeoutMillis) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
  std::vector<std::uint8_t> buffer;
  TransportEvent event;
  bool connected = false, heard = false;
  // One nonce for all the repeats: the host keeps the one from whichever hello it accepts, and a
  // fresh one each time could leave the two sides with different keys.
  const Nonce nonce = FreshNonce();
  auto lastHello = std::chrono::steady_clock::now();
  // The hello goes unreliable, again and again until the host answers: a lost one costs one
  // repeat, never the transport's growing wait for a resend. Each says the same: this join's
  // nonce and the proof that it knows the code.
  auto sayHello = [&] {
    Message hello;
    hello.kind = MessageKind::Hello;
    hello.hello.gameVersion = setup.gameVersion;
    hello.hello.nonce = nonce;
    hello.hello.proof = HelloProof(setup.joinCode, nonce);
    Encode(hello, buffer);
    transport.Send(setup.peer, buffer, false);
    transport.Flush();
    lastHello = std::chrono::steady_clock::now();
  };
  while (std::chrono::steady_clock::now() < until) {
    if (connected && !heard && std::chrono::steady_clock::now() - lastHello >= std::chrono::milliseconds(kHelloEveryMillis)) {
      sayHello();
    }
    // The short wait brings the loop round even in silence, so that the hello is repeated and the
    // deadline noticed.
    if (!transport.Next(event, 10)) continue;
    if (event.kind == TransportEvent::Kind::Refused) continue;
    if (event.kind == TransportEvent::Kind::Connected) {
      connected = true;
      setup.peer = event.peer;
      setup.peerAddress = hostText;
      sayHello();
      continue;
    }
    if (event.kind == TransportEvent::Kind::Disconnected) {
      if (!event.why.empty()) return event.why;
      return connected ? "the host at " + hostText + " closed the connection"
                       : "could not reach a game at " + hostText;
    }
    if (event.peer != setup.peer) continue;
    const std::optional<Message> m = Decode(event.data);
    // Plain messages decode directly; what does not is tried as a sealed Welcome, and ignored if
    // it isn't one.
    if (!m) {
      // The Welcome comes sealed: its nonce keys the seal, which must then open it.
      const std::optional<Message> sealed = MatchSeal::Peek(event.data);
      if (!sealed || sealed->kind != MessageKind::Welcome) continue;
      MatchSeal seal(setup.joinCode, nonce, sealed->welcome.nonce, /*hostSide=*/false);
      const std::optional<Message> welcome = seal.Open(event.data);
      if (!welcome) continue;
      // Taken from the opened message, not the peeked one, whose contents are unproven until the
      // seal holds.
      setup.seed = welcome->welcome.seed;
      setup.delay = welcome->welcome.delay;
      setup.seal = seal;
      return std::nullopt;
    }
    heard = true;  // the host answers: its pings come, so the hello has arrived
    switch (m->kind) {
      case MessageKind::Ping: {
        // The copy returns the host's stamp untouched. The host subtracts it from its own clock,
        // so the two machines' clocks need not agree.
        Message pong = *m;
        pong.kind = MessageKind::Pong;
        Encode(pong, buffer);
        transport.Send(event.peer, buffer, false);
        transport.Flush();
        break;
      }
      case MessageKind::Refusal:
        switch (m->refusal.reason) {
          case RefusalReason::WrongCode:
            return "the host at " + hostText + " refused the join code " + setup.joinCode;
          case RefusalReason::Full:
            return "the host at " + hostText + " already has a player";
          case RefusalReason::Version:
            return "the host at " + hostText + " runs version " +
                   VersionText(m->refusal.gameVersion, m->refusal.protocol) + ", this game is version " +
                   VersionText(setup.gameVersion, kProtocolVersion) + ": both need the same version";
        }
        break;
      default:
        break;
    }
  }
  // The deadline covers connecting and handshake together. Whole seconds are printed: 4999 ms
  // reads as 4.
  return connected ? "no answer from the host at " + hostText
                   : "could not reach a game at " + hostText + " (no answer within " +
                         std::to_string(timeoutMillis / 1000) + " seconds)";
}

}  // namespace zb::net
