// The lobby, relay and limits of the match server, driven through fake links on a clock the test
// moves.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "server/Hub.h"

namespace zb::server {
namespace {

// Drives a Hub without a network: Lobby opens FakeLinks on it and passes client messages in with
// Say, while the fakes record what the hub sends and the reason it closes them with. Time is
// Lobby's now, handed over with each open, message and tick, so a limit can be met to the
// millisecond. Moving now has no effect until the next such call, which is why the tests call Tick
// after a jump. Lobby replies are decoded from the last message sent; relayed messages are
// compared byte for byte.
struct FakeLink final : Link {
  std::vector<std::vector<std::uint8_t>> sent;
  std::optional<Reason> closed;
  std::size_t bytesSent = 0;
  void Send(std::span<const std::uint8_t> bytes, bool) override {
    sent.emplace_back(bytes.begin(), bytes.end());
    bytesSent += bytes.size();
  }
  void Close(Reason reason) override { closed = reason; }
  // Looks at the newest message only: once Paired has followed Created, the code can no longer be
  // read from here, so Host takes it straight after its request.
  std::optional<Reply> LastReply() const { return sent.empty() ? std::nullopt : DecodeReply(sent.back()); }
};

// The hub's callbacks use counter and lines through this, so both are declared before hub: they
// exist before it is built and outlive it.
struct Lobby {
  Limits limits;
  std::uint32_t counter = 0;
  std::vector<std::string> lines;
  std::unique_ptr<Hub> hub;
  std::map<ClientId, std::unique_ptr<FakeLink>> links;
  std::int64_t now = 1000;

  explicit Lobby(const Limits& l = {}) : limits(l) {
    hub = std::make_unique<Hub>(limits, [this] { return counter++ * 2654435761U; },
                                [this](const std::string& line) { lines.push_back(line); });
  }
  std::pair<ClientId, FakeLink*> Open(const std::string& address = "10.0.0.1") {
    auto link = std::make_unique<FakeLink>();
    const std::optional<ClientId> id = hub->Open(*link, address, now);
    // A refused connection has no id; its link dies here, and callers see the null pointer.
    if (!id) return {0, nullptr};
    FakeLink* raw = link.get();
    // The hub was given the link by reference. Moving the unique_ptr leaves the object where it
    // is, and the map keeps it after a close so that tests can still read closed and sent.
    links[*id] = std::move(link);
    return {*id, raw};
  }
  void Say(ClientId id, const std::vector<std::uint8_t>& bytes) { hub->Receive(id, bytes, false, now); }
  // A host with a match: its id, link and code.
  std::tuple<ClientId, FakeLink*, std::string> Host(const std::string& address = "10.0.0.1") {
    auto [id, link] = Open(address);
    Say(id, EncodeRequest({.kind = RequestKind::Create, .code = {}}));
    return {id, link, link->LastReply()->code};
  }
  // The join may be refused; the caller finds out from the link's last reply.
  std::pair<ClientId, FakeLink*> Join(const std::string& code, const std::string& address = "10.0.0.2") {
    auto [id, link] = Open(address);
    Say(id, EncodeRequest({.kind = RequestKind::Join, .code = code}));
    return {id, link};
  }
};

TEST(Hub, PairsByCodeRelaysBothWaysAndRefusesAThird) {
  Lobby lobby;
  auto [hostId, host, code] = lobby.Host();
  EXPECT_TRUE(IsCode(code));
  EXPECT_EQ(lobby.hub->Matches(), 1);
  auto [joinId, joiner] = lobby.Join(code);
  ASSERT_EQ(joiner->LastReply()->kind, ReplyKind::Paired);
  ASSERT_EQ(host->LastReply()->kind, ReplyKind::Paired);
  EXPECT_EQ(lobby.hub->Players(), 2);

  const std::vector<std::uint8_t> game = {0x5A, 0x42, 1, 2, 3}, back = {9, 8, 7};
  lobby.Say(joinId, game);
  lobby.Say(hostId, back);
  EXPECT_EQ(host->sent.back(), game);
  EXPECT_EQ(joiner->sent.back(), back);

  // A code that is already used up gets the same answer as one that never existed, and the attempt
  // leaves the pair alone.
  auto [thirdId, third] = lobby.Join(code, "10.0.0.3");
  EXPECT_EQ(third->LastReply()->reason, Reason::WrongCode);
  EXPECT_EQ(third->closed, Reason::WrongCode);
  EXPECT_FALSE(host->closed);

  // Reporting one side's end is enough: the hub closes the other side and drops both from its
  // counts, without waiting for a second Closed.
  lobby.hub->Closed(joinId);
  EXPECT_EQ(host->closed, Reason::OtherLeft);
  EXPECT_EQ(lobby.hub->Matches(), 0);
  EXPECT_EQ(lobby.hub->Connections(), 0);
  for (const std::string& line : lobby.lines) EXPECT_EQ(line.find(code), std::string::npos) << line;
}

TEST(Hub, GuessingIsLimitedPerAddressAndForgiven) {
  Limits limits;
  limits.wrongCodesPerMinute = 3;
  limits.guessBlockMillis = 60'000;
  Lobby lobby(limits);
  auto [hostId, host, code] = lobby.Host();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lobby.Join("0000000000", "10.0.0.9").second->LastReply()->reason, Reason::WrongCode);
  // Blocked: even the right code is refused from there, but not from elsewhere.
  EXPECT_EQ(lobby.Join(code, "10.0.0.9").second->LastReply()->reason, Reason::Guessing);
  EXPECT_FALSE(host->closed);
  // One millisecond past the block. The host's code has to outlast this jump too, since the same
  // code is then used to pair.
  lobby.now += 60'001;
  lobby.hub->Tick(lobby.now);
  host->sent.clear();
  EXPECT_EQ(lobby.Join(code, "10.0.0.9").second->LastReply()->kind, ReplyKind::Paired);

  // Wrong codes spread over more than a minute are not guessing.
  Lobby slow(limits);
  // At 31 seconds apart, a third code comes 62 seconds after the first, so no minute holds more
  // than two, below the limit of 3, though six are sent in all. No Tick is needed for old ones to
  // stop counting.
  for (int i = 0; i < 6; ++i, slow.now += 31'000) {
    EXPECT_EQ(slow.Join("0000000000").second->LastReply()->reason, Reason::WrongCode);
  }
}

TEST(Hub, WhatWaitsTooLongIsClosed) {
  Lobby lobby;
  auto [hostId, host, code] = lobby.Host();
  auto [quietId, quiet] = lobby.Open("10.0.0.5");
  // Both connections are equally old here, but the host has already made its request, so only the
  // silent one falls to helloMillis. The limit counts as reached at exactly that age.
  lobby.now += lobby.limits.helloMillis;
  lobby.hub->Tick(lobby.now);
  EXPECT_EQ(quiet->closed, Reason::Expired);
  EXPECT_FALSE(host->closed);
  lobby.now += lobby.limits.codeMillis;
  lobby.hub->Tick(lobby.now);
  EXPECT_EQ(host->closed, Reason::Expired);
  EXPECT_EQ(lobby.Join(code).second->LastReply()->reason, Reason::WrongCode);

  auto [h2, host2, code2] = lobby.Host();
  auto [j2, joiner2] = lobby.Join(code2);
  // Silence is measured for each side by itself. At idleMillis - 1 the joiner speaks, which does
  // not renew the host's time; one millisecond later the host reaches the limit and takes the
  // joiner with it.
  lobby.now += lobby.limits.idleMillis - 1;
  lobby.Say(j2, {1});
  lobby.hub->Tick(lobby.now);
  EXPECT_FALSE(host2->closed);  // the joiner spoke: the host's silence alone ends it a bit later
  lobby.now += 1;
  lobby.hub->Tick(lobby.now);
  EXPECT_EQ(host2->closed, Reason::Idle);
  EXPECT_EQ(joiner2->closed, Reason::OtherLeft);
}

TEST(Hub, GarbageFloodsAndLongMessagesAreCutOffWhileOtherMatchesGoOn) {
  Lobby lobby;
  auto [junkId, junk] = lobby.Open();
  // These 22 bytes are no valid request but long enough to be answered with a refusal before the
  // close, unlike the single byte sent in the last test.
  const std::string http = "GET /status HTTP/1.1\r\n";
  lobby.Say(junkId, {http.begin(), http.end()});
  EXPECT_EQ(junk->LastReply()->reason, Reason::Garbage);
  EXPECT_EQ(junk->closed, Reason::Garbage);

  auto [aId, a, codeA] = lobby.Host("10.0.1.1");
  auto [bId, b] = lobby.Join(codeA, "10.0.1.2");
  auto [cId, c, codeC] = lobby.Host("10.0.2.1");
  auto [dId, d] = lobby.Join(codeC, "10.0.2.2");
  // A flood: a second's messages at four times the rate.
  for (int i = 0; i < 4 * lobby.limits.messagesPerSecond && !a->closed; ++i) {
    // Four messages for each 5 ms make 800 a second. The other host sends one in twelve, so one
    // every 15 ms, and must stay connected throughout.
    if (i % 4 == 0) lobby.now += 5;
    lobby.Say(aId, {1, 2, 3});
    if (i % 12 == 0) lobby.Say(cId, {4});  // the other match's host, at the game's pace
  }
  EXPECT_EQ(a->closed, Reason::Flooding);
  EXPECT_EQ(b->closed, Reason::OtherLeft);
  EXPECT_FALSE(c->closed);
  lobby.Say(cId, {4, 4});
  EXPECT_EQ(d->sent.back(), (std::vector<std::uint8_t>{4, 4}));

  // One byte over the limit ends a match even after pairing, when the content of messages is
  // otherwise passed on unread.
  lobby.Say(dId, std::vector<std::uint8_t>(lobby.limits.messageBytes + 1, 0));
  EXPECT_EQ(d->closed, Reason::Garbage);
  EXPECT_EQ(c->closed, Reason::OtherLeft);
}

TEST(Hub, ConnectionsAndMatchesAreLimitedPerAddressAndInAll) {
  Limits limits;
  limits.connectionsPerAddress = 2;
  limits.connections = 3;
  limits.matchesPerAddress = 1;
  Lobby lobby(limits);
  auto [h, host, code] = lobby.Host("10.0.0.1");
  auto [s, second] = lobby.Open("10.0.0.1");
  lobby.Say(s, EncodeRequest({.kind = RequestKind::Create, .code = {}}));
  EXPECT_EQ(second->LastReply()->reason, Reason::Full);  // one match an address
  // Brings the address to its two connections whether or not the refused request gave its place
  // back, so the next open has to fail.
  lobby.Open("10.0.0.1");
  EXPECT_EQ(lobby.Open("10.0.0.1").second, nullptr);  // two connections an address
  // The third connection in all. The address after it has none of its own, so only the overall
  // limit can turn it away.
  lobby.Open("10.0.0.2");
  EXPECT_EQ(lobby.Open("10.0.0.3").second, nullptr);  // three in all
  lobby.hub->Stop();
  EXPECT_EQ(host->closed, Reason::Stopping);
  EXPECT_EQ(lobby.hub->Connections(), 0);
}

TEST(Hub, BeforePairingNoClientIsSentMoreThanItSent) {
  Limits limits;
  limits.wrongCodesPerMinute = 2;
  Lobby lobby(limits);
  auto [h, host, code] = lobby.Host();
  auto [j, joiner] = lobby.Join(code);
  // The host's single request has by now earned two replies, Created and Paired, and both together
  // must fit into its size.
  for (const FakeLink* link : {host, joiner}) EXPECT_LE(link->bytesSent, kRequestBytes);
  // With a limit of two wrong codes, the four joins cover both refusals, for a wrong code and for
  // guessing. Each runs on a new connection that has sent just one request.
  for (int i = 0; i < 4; ++i) EXPECT_LE(lobby.Join("ZZZZZZZZZZ", "10.9.9.9").second->bytesSent, kRequestBytes);
  auto [s, shortJunk] = lobby.Open("10.9.9.8");
  lobby.Say(s, {1});
  EXPECT_EQ(shortJunk->bytesSent, 0U);  // too short to earn even a refusal
  EXPECT_EQ(shortJunk->closed, Reason::Garbage);
  auto [w, waiting] = lobby.Open();
  for (int i = 0; i < 3; ++i) lobby.Say(w, EncodeRequest({.kind = RequestKind::Create, .code = {}}));
  EXPECT_LE(waiting->bytesSent, 3 * kRequestBytes);
  EXPECT_EQ(waiting->sent.size(), 1U);  // once waiting, more requests get no answer
}

}  // namespace
}  // namespace zb::server
