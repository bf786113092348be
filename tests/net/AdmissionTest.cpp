// The host's door on a clock the test moves: who is refused and with what, who is let go and
// when, how the player's round trip is measured and when it counts as measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "net/Admission.h"
#include "net/MatchKey.h"
#include "net/Messages.h"

namespace zb::net {
namespace {

constexpr std::int64_t kStart = 1'000'000;  // a steady clock's milliseconds, far from zero
constexpr char kCode[] = "ABC234";

// Takes down everything the door does to the connections.
class Door final : public Transport {
 public:
  struct Sent {
    PeerId peer;
    Message message;
    bool reliable;
  };
  std::vector<Sent> sent;
  std::vector<PeerId> dropped, disconnected;
  std::vector<std::uint8_t> welcomeBytes;
  std::vector<std::vector<std::uint8_t>> raw;  // each datagram sent, as it went

  bool Next(TransportEvent&, int) override { return false; }
  void Send(PeerId peer, std::span<const std::uint8_t> bytes, bool reliable) override {
    std::optional<Message> m = Decode(bytes);
    if (!m) m = MatchSeal::Peek(bytes);  // the Welcome goes sealed
    ASSERT_TRUE(m.has_value()) << "the door sent a message that does not read back";
    sent.push_back(Sent{peer, *m, reliable});
    raw.emplace_back(bytes.begin(), bytes.end());
    if (m->kind == MessageKind::Welcome) welcomeBytes.assign(bytes.begin(), bytes.end());
  }
  void Flush() override {}
  void Disconnect(PeerId peer) override { disconnected.push_back(peer); }
  void Drop(PeerId peer) override { dropped.push_back(peer); }
  TransportCounts Counts() const override { return {}; }

  std::vector<Sent> SentOf(MessageKind kind) const {
    std::vector<Sent> out;
    for (const Sent& s : sent) {
      if (s.message.kind == kind) out.push_back(s);
    }
    return out;
  }
};

struct Fixture {
  Door door;
  std::vector<std::string> lines;
  Admission admission{door, Setup(), Lines()};

  static NetSetup Setup() {
    NetSetup setup;
    setup.gameVersion = "1.0";
    setup.joinCode = kCode;
    return setup;
  }
  NetLines Lines() {
    NetLines l;
    l.line = [this](const std::string& text) { lines.push_back(text); };
    return l;
  }
  static Nonce NonceOf(PeerId peer) {
    Nonce n{};
    n.fill(static_cast<std::uint8_t>(peer));
    return n;
  }
  static TransportEvent From(PeerId peer) {
    TransportEvent e;
    e.peer = peer;
    e.address = "10.0.0." + std::to_string(peer) + ":7777";
    return e;
  }
  void Connect(PeerId peer, std::int64_t now) { admission.Connected(From(peer), now); }
  void SayHello(PeerId peer, std::int64_t now, const std::string& code = kCode, const std::string& version = "1.0",
                std::uint8_t protocol = kProtocolVersion) {
    Message m;
    m.kind = MessageKind::Hello;
    m.hello.protocol = protocol;
    m.hello.gameVersion = version;
    m.hello.nonce = NonceOf(peer);
    m.hello.proof = HelloProof(code, m.hello.nonce);
    admission.Received(From(peer), m, now);
  }
  // Answers every ping sent so far that has not been answered, at `now`.
  void Pong(PeerId peer, std::int64_t now, std::size_t& answered) {
    const std::vector<Door::Sent> pings = door.SentOf(MessageKind::Ping);
    for (; answered < pings.size(); ++answered) {
      Message m = pings[answered].message;
      m.kind = MessageKind::Pong;
      admission.Received(From(peer), m, now);
    }
  }
};

TEST(Admission, AConnectionThatSaysNothingIsLetGoAfterASecondAndAtMost8Wait) {
  Fixture f;
  for (PeerId p = 1; p <= 8; ++p) f.Connect(p, kStart);
  f.Connect(9, kStart);
  EXPECT_EQ(f.door.dropped, std::vector<PeerId>{9}) << "a ninth stranger is dropped at once";
  f.admission.Disconnected(8);
  f.Connect(10, kStart + 500);  // room again once one went

  EXPECT_FALSE(f.admission.Look(kStart + 999).has_value());
  EXPECT_EQ(f.door.dropped, std::vector<PeerId>{9});
  f.admission.Look(kStart + 1000);
  EXPECT_EQ(f.door.dropped, (std::vector<PeerId>{9, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(f.lines.size(), 7u);
  EXPECT_EQ(f.lines[0], "let go of 10.0.0.1:7777: it said nothing within a second");
  f.admission.Look(kStart + 1500);
  EXPECT_EQ(f.door.dropped.back(), 10);
  EXPECT_EQ(f.door.dropped.size(), 9u) << "each let go once; the one that left is not dropped";
  EXPECT_TRUE(f.door.sent.empty());
}

// Connections from other ports of one machine cannot fill the door: each replaces the one
// before, with a line, and a right hello on the last is let in and measured.
TEST(Admission, OneMachineHasOneConnectionWaitingToSayHello) {
  Fixture f;
  for (PeerId p = 1; p <= 4; ++p) {
    TransportEvent e = Fixture::From(p);
    e.address = "10.0.0.9:" + std::to_string(5000 + p);
    f.admission.Connected(e, kStart + p);
  }
  EXPECT_EQ(f.door.dropped, (std::vector<PeerId>{1, 2, 3}));
  ASSERT_EQ(f.lines.size(), 3u);
  EXPECT_EQ(f.lines[0], "let go of 10.0.0.9:5001: a newer connection came from that address");
  f.Connect(5, kStart + 10);  // another machine waits beside it
  EXPECT_EQ(f.door.dropped.size(), 3u);
  f.SayHello(4, kStart + 20);
  f.SayHello(4, kStart + 120);  // the joiner's hello again: no refusal
  f.admission.Look(kStart + 130);
  EXPECT_TRUE(f.door.SentOf(MessageKind::Refusal).empty());
  ASSERT_FALSE(f.door.SentOf(MessageKind::Ping).empty());
  EXPECT_EQ(f.door.SentOf(MessageKind::Ping)[0].peer, 4);
}

TEST(Admission, AWrongHelloIsRefusedWithItsReasonAndALineAndItsConnectionEnds) {
  const struct {
    const char* what;
    std::string code, version;
    std::uint8_t protocol;
    RefusalReason reason;
    std::string line;
  } cases[] = {
      {"the last letter wrong", "ABC235", "1.0", kProtocolVersion, RefusalReason::WrongCode,
       "refused 10.0.0.1:7777: wrong join code"},
      {"the first letter wrong", "XBC234", "1.0", kProtocolVersion, RefusalReason::WrongCode,
       "refused 10.0.0.1:7777: wrong join code"},
      {"a prefix of the code", "ABC23", "1.0", kProtocolVersion, RefusalReason::WrongCode,
       "refused 10.0.0.1:7777: wrong join code"},
      {"the code and more", "ABC2345", "1.0", kProtocolVersion, RefusalReason::WrongCode,
       "refused 10.0.0.1:7777: wrong join code"},
      {"another game version", kCode, "1.1", kProtocolVersion, RefusalReason::Version,
       "refused 10.0.0.1:7777: it runs version 1.1 (protocol " + std::to_string(kProtocolVersion) +
           "), this game 1.0 (protocol " + std::to_string(kProtocolVersion) + ")"},
      {"another protocol", kCode, "1.0", kProtocolVersion + 1, RefusalReason::Version,
       "refused 10.0.0.1:7777: it runs version 1.0 (protocol " + std::to_string(kProtocolVersion + 1) +
           "), this game 1.0 (protocol " + std::to_string(kProtocolVersion) + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Connect(1, kStart);
    f.SayHello(1, kStart + 10, c.code, c.version, c.protocol);
    ASSERT_EQ(f.door.sent.size(), 1u);
    const Door::Sent& s = f.door.sent[0];
    EXPECT_EQ(s.peer, 1);
    EXPECT_TRUE(s.reliable);
    EXPECT_EQ(s.message.kind, MessageKind::Refusal);
    EXPECT_EQ(s.message.refusal.reason, c.reason);
    EXPECT_EQ(s.message.refusal.gameVersion, "1.0");
    EXPECT_EQ(f.door.disconnected, std::vector<PeerId>{1});
    EXPECT_EQ(f.lines, std::vector<std::string>{c.line});
    // Refused, it is no stranger waiting any more: not dropped later, and never pinged.
    f.admission.Look(kStart + 5000);
    EXPECT_TRUE(f.door.dropped.empty());
    EXPECT_TRUE(f.door.SentOf(MessageKind::Ping).empty());
  }
}

TEST(Admission, TheRightHelloIsPinged20TimesAndGivesThePlayerWith20RoundTrips) {
  Fixture f;
  f.Connect(1, kStart);
  f.SayHello(1, kStart + 5);
  std::size_t answered = 0;
  std::optional<Admission::Player> player;
  std::int64_t now = kStart + 5;
  for (; now < kStart + 2000 && !player; now += 5) {
    player = f.admission.Look(now);
    f.Pong(1, now + 7, answered);  // every pong 7 ms after its ping
  }
  ASSERT_TRUE(player.has_value());
  EXPECT_EQ(player->peer, 1);
  EXPECT_EQ(player->address, "10.0.0.1:7777");
  EXPECT_EQ(player->roundTrips, std::vector<double>(20, 7.0));
  const std::vector<Door::Sent> pings = f.door.SentOf(MessageKind::Ping);
  ASSERT_EQ(pings.size(), 20u);
  for (std::size_t i = 1; i < pings.size(); ++i) {
    EXPECT_EQ(pings[i].message.ping.stamp - pings[i - 1].message.ping.stamp, 20u) << "ping " << i;
    EXPECT_FALSE(pings[i].reliable);
  }
  EXPECT_TRUE(f.door.dropped.empty()) << "the one that said hello is no stranger to let go";

  f.admission.Welcome(*player, 0x123456789ABCDEFull, 3);
  const std::vector<Door::Sent> welcome = f.door.SentOf(MessageKind::Welcome);
  ASSERT_EQ(welcome.size(), 1u);
  EXPECT_TRUE(welcome[0].reliable);
  EXPECT_EQ(welcome[0].message.welcome.seed, 0x123456789ABCDEFull);
  EXPECT_EQ(welcome[0].message.welcome.delay, 3);
  // Sealed by the key of this meeting: the joiner with the code and its nonce opens it, and
  // nothing else does (another code, another nonce, the host's own seal).
  const Nonce hostNonce = welcome[0].message.welcome.nonce;
  EXPECT_NE(hostNonce, Nonce{});
  MatchSeal joiner(kCode, Fixture::NonceOf(1), hostNonce, /*hostSide=*/false);
  MatchSeal wrongCode("ABC235", Fixture::NonceOf(1), hostNonce, false);
  MatchSeal wrongNonce(kCode, Fixture::NonceOf(2), hostNonce, false);
  MatchSeal hostSide(kCode, Fixture::NonceOf(1), hostNonce, true);
  EXPECT_FALSE(wrongCode.Open(f.door.welcomeBytes));
  EXPECT_FALSE(wrongNonce.Open(f.door.welcomeBytes));
  EXPECT_FALSE(hostSide.Open(f.door.welcomeBytes));
  ASSERT_TRUE(joiner.Open(f.door.welcomeBytes));
  EXPECT_FALSE(Decode(f.door.welcomeBytes)) << "a sealed message is never read as a plain one";

  // The match is full: a newcomer is refused whether it connects or says a right hello.
  f.Connect(2, now);
  f.SayHello(3, now, kCode);
  const std::vector<Door::Sent> refusals = f.door.SentOf(MessageKind::Refusal);
  ASSERT_EQ(refusals.size(), 2u);
  for (const Door::Sent& r : refusals) EXPECT_EQ(r.message.refusal.reason, RefusalReason::Full);
  EXPECT_EQ(f.door.disconnected, (std::vector<PeerId>{2, 3}));
  EXPECT_EQ(f.lines.back(), "refused 10.0.0.3:7777: a player has already joined");
  EXPECT_FALSE(f.admission.Look(now + 5000).has_value());
}

TEST(Admission, FewPongsCountOnceEveryPingWentAndHalfASecondPassed) {
  Fixture f;
  f.SayHello(1, kStart);
  std::size_t answered = 0;
  std::int64_t now = kStart;
  for (int i = 0; i < 20; ++i, now += 20) {
    EXPECT_FALSE(f.admission.Look(now).has_value());
    if (i == 4) f.Pong(1, now + 30, answered);  // five pings answered, the rest lost
  }
  const std::int64_t lastPing = now - 20;
  ASSERT_EQ(f.door.SentOf(MessageKind::Ping).size(), 20u);
  EXPECT_FALSE(f.admission.Look(lastPing + 500).has_value());
  const std::optional<Admission::Player> player = f.admission.Look(lastPing + 501);
  ASSERT_TRUE(player.has_value());
  EXPECT_EQ(player->roundTrips, (std::vector<double>{110, 90, 70, 50, 30}));
}

TEST(Admission, ACandidateWithoutAPongIsLetGoAfter3SecondsAndTheNextMayJoin) {
  Fixture f;
  f.SayHello(1, kStart);
  f.SayHello(2, kStart + 100);  // while the first is measured the match counts as full
  ASSERT_EQ(f.door.SentOf(MessageKind::Refusal).size(), 1u);
  EXPECT_EQ(f.door.SentOf(MessageKind::Refusal)[0].peer, 2);

  f.admission.Look(kStart + 3000);
  EXPECT_TRUE(f.door.dropped.empty());
  f.admission.Look(kStart + 3001);
  EXPECT_EQ(f.door.dropped, std::vector<PeerId>{1});

  // A candidate that leaves frees the door too.
  f.SayHello(3, kStart + 4000);
  f.admission.Disconnected(3);
  f.SayHello(4, kStart + 4100);
  EXPECT_EQ(f.door.SentOf(MessageKind::Refusal).size(), 1u);
  f.admission.Look(kStart + 4100);
  const std::vector<Door::Sent> pings = f.door.SentOf(MessageKind::Ping);
  ASSERT_FALSE(pings.empty());
  EXPECT_EQ(pings.back().peer, 4);
  // A pong from anyone but the candidate counts for nothing.
  std::size_t answered = 0;
  f.Pong(1, kStart + 4110, answered);
  f.admission.Look(kStart + 7200);
  EXPECT_EQ(f.door.dropped, (std::vector<PeerId>{1, 4}));
}

// The joiner's transport to a host that is a Fixture's door, turned at each look for an event:
// what the joiner sends reaches the door at once, what the door sends comes back in order, and
// `forged` datagrams arrive first, as from the host's address.
class ToTheDoor final : public Transport {
 public:
  explicit ToTheDoor(Fixture& f) : f_(f) {}
  std::vector<std::vector<std::uint8_t>> joinerSent, forged;
  std::optional<Admission::Player> player;

  bool Next(TransportEvent& e, int) override {
    e.peer = 0;
    if (!connected_) {
      connected_ = true;
      e.kind = TransportEvent::Kind::Connected;
      return true;
    }
    now_ += 5;
    if (!player && (player = f_.admission.Look(now_))) f_.admission.Welcome(*player, 0xFEEDull, 3);
    if (!forged.empty()) {
      e.data = forged.front();
      forged.erase(forged.begin());
    } else if (passed_ < f_.door.raw.size()) {
      e.data = f_.door.raw[passed_++];
    } else {
      return false;
    }
    e.kind = TransportEvent::Kind::Received;
    return true;
  }
  void Send(PeerId, std::span<const std::uint8_t> bytes, bool) override {
    joinerSent.emplace_back(bytes.begin(), bytes.end());
    const std::optional<Message> m = Decode(bytes);
    ASSERT_TRUE(m.has_value());
    f_.admission.Received(Fixture::From(1), *m, now_);
  }
  void Flush() override {}
  void Disconnect(PeerId) override {}
  void Drop(PeerId) override {}
  TransportCounts Counts() const override { return {}; }

 private:
  Fixture& f_;
  bool connected_ = false;
  std::size_t passed_ = 0;
  std::int64_t now_ = kStart;
};

TEST(Admission, TheJoinerProvesTheCodeWithoutSendingItAndTakesOnlyAWelcomeSealedForThisMeeting) {
  Fixture f;
  f.Connect(1, kStart);
  ToTheDoor link(f);
  // Welcomes that are not the host's: unsealed, and sealed by a key made without the code.
  Message fake;
  fake.kind = MessageKind::Welcome;
  fake.welcome.seed = 666;
  std::vector<std::uint8_t> bytes;
  Encode(fake, bytes);
  link.forged.push_back(bytes);
  MatchSeal guess("ZZZZZZ", Nonce{}, Nonce{}, /*hostSide=*/true);
  guess.Seal(fake, bytes);
  link.forged.push_back(bytes);

  NetSetup setup;
  setup.seat = RiderId::Green;
  setup.gameVersion = "1.0";
  setup.joinCode = kCode;
  ASSERT_EQ(JoinHandshake(link, setup, "host:1", 5000), std::nullopt);
  ASSERT_TRUE(link.player.has_value());
  EXPECT_EQ(setup.seed, 0xFEEDull);
  EXPECT_EQ(setup.delay, 3);
  // No datagram of the joiner's holds the code.
  const std::string code = kCode;
  for (const std::vector<std::uint8_t>& sent : link.joinerSent) {
    EXPECT_EQ(std::search(sent.begin(), sent.end(), code.begin(), code.end()), sent.end());
  }
  // Both sides hold the same keys: each opens what the other seals, once.
  Message frames;
  frames.kind = MessageKind::Frames;
  link.player->seal.Seal(frames, bytes);
  ASSERT_TRUE(setup.seal.Open(bytes));
  EXPECT_FALSE(setup.seal.Open(bytes)) << "the same datagram again";
  setup.seal.Seal(frames, bytes);
  ASSERT_TRUE(link.player->seal.Open(bytes));

  // A wrong code is refused as it always was, on both sides.
  Fixture g;
  g.Connect(1, kStart);
  ToTheDoor wrong(g);
  setup.joinCode = "ABC235";
  EXPECT_EQ(JoinHandshake(wrong, setup, "host:1", 5000), "the host at host:1 refused the join code ABC235");
  EXPECT_EQ(g.lines, std::vector<std::string>{"refused 10.0.0.1:7777: wrong join code"});
}

}  // namespace
}  // namespace zb::net
