// The relay transport against a stand-in for the match server on loopback (a plain ENet host on a
// thread of its own, answering as a script says): creating and joining, the other player as one
// peer, each message's reliable flag kept both ways, and the line for each way the connection
// to the server ends.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lobby/Framing.h"
#include "net/RelayTransport.h"

namespace zb::net {
namespace {

using server::Reason;
using server::Reply;
using server::ReplyKind;

// An ENet host on a free port of 34000-35999 that hands each event to `script` on its thread,
// for at most 10 s, until the script returns false.
class StandIn {
 public:
  using Script = std::function<bool(ENetHost*, const ENetEvent&)>;
  // The thread starts only in the body, once every member is set, because it reads script_, host_
  // and stop_ through this. That captured pointer is also why copying is deleted.
  explicit StandIn(Script script) : script_(std::move(script)) {
    EXPECT_EQ(enet_initialize(), 0);
    std::mt19937 pick(std::random_device{}());
    // A random pick can hit a port already in use, where enet_host_create returns null, so up to
    // 20 ports are tried. For example, a pick of 4321 gives 34000 + 321 = 34321.
    for (int i = 0; i < 20 && host_ == nullptr; ++i) {
      ENetAddress address{};
      address.host = ENET_HOST_ANY;
      port_ = static_cast<std::uint16_t>(34000 + pick() % 2000);
      address.port = port_;
      host_ = enet_host_create(&address, 4, 1, 0, 0);
    }
    // With no host the thread is never started, so the destructor has to cope with both an
    // unjoinable thread and a null host.
    if (host_ == nullptr) {
      ADD_FAILURE() << "no free port for the stand-in";
      return;
    }
    // ENet checks each datagram with this function, so both ends must set the same one or their
    // packets are dropped.
    host_->checksum = enet_crc32;  // as the real server's
    thread_ = std::thread([this] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      ENetEvent event{};
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        // The wait of at most 5 ms keeps stop_ and the 10 s limit looked at often, even when
        // nothing arrives.
        if (enet_host_service(host_, &event, 5) <= 0) continue;
        const bool more = script_(host_, event);
        // The packet is freed as soon as the script returns, so a script must copy what it wants
        // to keep from event.packet.
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (!more) break;
      }
      // Replies and disconnects that a script queues go out only while the host is serviced. These
      // up to 20 rounds of 5 ms send them even when the loop ended right after the script's last
      // call.
      for (int i = 0; i < 20; ++i) enet_host_service(host_, &event, 5);  // lets the last words go
    });
  }
  // The order matters: the thread uses host_ until it ends, so it is told to stop and joined
  // before the host is destroyed.
  ~StandIn() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (host_ != nullptr) enet_host_destroy(host_);
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;
  std::uint16_t Port() const { return port_; }

 private:
  Script script_;
  ENetHost* host_ = nullptr;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// ENet copies the bytes into the packet and frees it after sending. Call this from a script only:
// it then runs on the thread that services the host, and an ENet host must not be used from two
// threads at once.
void SendTo(ENetPeer* peer, const std::vector<std::uint8_t>& bytes, bool reliable) {
  enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
}

// The next event within `millis`, or false.
bool NextWithin(Transport& transport, TransportEvent& event, int millis) {
  // Polls in short waits until the deadline. With millis at 0 the transport is not asked at all,
  // so a check for "nothing more" calls Next(event, 0) directly.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
  while (std::chrono::steady_clock::now() < until) {
    if (transport.Next(event, 10)) return true;
  }
  return false;
}

TEST(RelayTransport, CreatesAPairsAndCarriesEachMessageWithItsFlagUntilTheOtherLeaves) {
  // What the stand-in took from the other player's side: each message's first byte and flag.
  std::vector<std::pair<std::uint8_t, bool>> took;
  // Declared before standIn, like took, so both outlive the thread that writes them through
  // references.
  std::atomic<bool> done{false};
  StandIn standIn([&](ENetHost*, const ENetEvent& event) {
    if (event.type != ENET_EVENT_TYPE_RECEIVE) return true;
    const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
    // Only the first message may be read as a request. Once took has an entry, the players' own
    // bytes are recorded as they are, even if they happened to decode as one.
    if (const auto request = server::DecodeRequest(bytes); request && took.empty()) {
      EXPECT_EQ(request->kind, server::RequestKind::Create);
      SendTo(event.peer, server::EncodeReply({.kind = ReplyKind::Created, .code = "ABCDEFGHJK", .reason = {}}), true);
      SendTo(event.peer, server::EncodeReply({.kind = ReplyKind::Paired, .code = {}, .reason = {}}), true);
      // Unreliable, yet it can't overtake the reliable Paired before it: ENet holds an unreliable
      // packet back until the earlier reliable ones on its channel are delivered.
      SendTo(event.peer, {7, 7, 7}, false);
      // A placeholder for the request itself, which makes took non-empty and so moves the script
      // on to recording.
      took.emplace_back(0, true);
      return true;
    }
    took.emplace_back(bytes[0], (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0);
    // Three entries are the placeholder and the two messages the test sends. The disconnect leaves
    // on the thread's next service call, after done is set, so the test sees done and the full
    // list once Disconnected reaches it.
    if (took.size() == 3) {
      enet_peer_disconnect_later(event.peer, static_cast<std::uint32_t>(Reason::OtherLeft));
      done = true;
    }
    return true;
  });
  std::string code, error;
  const auto relay = RelayTransport::Create("127.0.0.1", standIn.Port(), 3000, code, error);
  ASSERT_TRUE(relay) << error;
  EXPECT_EQ(code, "ABCDEFGHJK");
  const std::string server = "the match server at 127.0.0.1:" + std::to_string(standIn.Port());
  EXPECT_EQ(relay->ServerText(), server);

  TransportEvent event;
  // This Connected stands for the Paired reply, that is, for the other player and not for the link
  // to the server.
  ASSERT_TRUE(NextWithin(*relay, event, 3000));
  EXPECT_EQ(event.kind, TransportEvent::Kind::Connected);
  EXPECT_EQ(event.peer, RelayTransport::kPartner);
  EXPECT_EQ(event.address, "the other player through " + server);
  ASSERT_TRUE(NextWithin(*relay, event, 3000));
  EXPECT_EQ(event.kind, TransportEvent::Kind::Received);
  EXPECT_EQ(event.data, (std::vector<std::uint8_t>{7, 7, 7}));

  const std::uint8_t reliable[] = {1}, unreliable[] = {2};
  relay->Send(RelayTransport::kPartner, reliable, true);
  relay->Send(RelayTransport::kPartner, unreliable, false);
  relay->Send(5, reliable, true);  // no such peer: nothing goes
  relay->Flush();
  ASSERT_TRUE(NextWithin(*relay, event, 5000));
  EXPECT_EQ(event.kind, TransportEvent::Kind::Disconnected);
  EXPECT_EQ(event.peer, RelayTransport::kPartner);
  // The text comes from the Reason number carried in the disconnect, since no reply was sent with
  // it.
  EXPECT_EQ(event.why, "the other player left " + server);
  EXPECT_TRUE(done);
  EXPECT_EQ(took, (std::vector<std::pair<std::uint8_t, bool>>{{0, true}, {1, true}, {2, false}}));
  EXPECT_FALSE(relay->Next(event, 0));
}

TEST(RelayTransport, JoinsOrSaysWhyNotNamingTheServer) {
  struct Case {
    const char* what;
    std::function<void(ENetPeer*)> answer;  // to the join request; null: no stand-in at all
    std::string error;                      // empty: joined, the other player's Connected first
  };
  // Each error is a fragment, because the full line holds a port that changes from run to run.
  // "cut off" sends no reply, so its reason can only come from the disconnect's number; "silent"
  // accepts the connection but leaves the request unanswered.
  const Case cases[] = {
      {"paired",
       [](ENetPeer* peer) { SendTo(peer, server::EncodeReply({.kind = ReplyKind::Paired, .code = {}, .reason = {}}), true); },
       ""},
      {"refused",
       [](ENetPeer* peer) {
         SendTo(peer, server::EncodeReply({.kind = ReplyKind::Refused, .code = {}, .reason = Reason::WrongCode}), true);
         // Disconnecting later lets the queued refusal arrive first. The expected line says
         // "refused", not "closed the connection" as in the next case.
         enet_peer_disconnect_later(peer, static_cast<std::uint32_t>(Reason::WrongCode));
       },
       " refused: no match waits with that code"},
      {"cut off", [](ENetPeer* peer) { enet_peer_disconnect(peer, static_cast<std::uint32_t>(Reason::Full)); },
       " closed the connection: the server is full"},
      {"garbage", [](ENetPeer* peer) { SendTo(peer, std::vector<std::uint8_t>(16, 0), true); },
       " gave an answer this program does not understand"},
      {"silent", [](ENetPeer*) {}, "no answer from the match server at 127.0.0.1:"},
      {"nobody", nullptr, "could not reach the match server at 127.0.0.1:"},
  };
  for (const Case& c : cases) {
    std::mutex mutex;
    std::string joined;
    StandIn standIn([&](ENetHost*, const ENetEvent& event) {
      if (event.type != ENET_EVENT_TYPE_RECEIVE) return true;
      const auto request = server::DecodeRequest({event.packet->data, event.packet->dataLength});
      if (request) {
        const std::lock_guard<std::mutex> lock(mutex);
        joined = request->code;
      }
      if (c.answer) c.answer(event.peer);
      return true;
    });
    // Nobody: a port beside the stand-in's, where nothing listens.
    const std::uint16_t port = standIn.Port();
    std::string error;
    // Flipping the lowest bit gives the neighbour within the same range: 34000 becomes 34001, and
    // 34001 becomes 34000.
    const auto relay = c.answer ? RelayTransport::Join("127.0.0.1", port, "ABCDEFGHJK", 1500, error)
                                : RelayTransport::Join("127.0.0.1", static_cast<std::uint16_t>(port ^ 1), "ABCDEFGHJK",
                                                       1500, error);
    if (c.error.empty()) {
      ASSERT_TRUE(relay) << c.what << ": " << error;
      const std::lock_guard<std::mutex> lock(mutex);
      EXPECT_EQ(joined, "ABCDEFGHJK");
      TransportEvent event;
      // No waiting here: when Join returns, the Connected event must already be there to take.
      ASSERT_TRUE(relay->Next(event, 0)) << c.what;
      EXPECT_EQ(event.kind, TransportEvent::Kind::Connected) << c.what;
    } else {
      EXPECT_FALSE(relay) << c.what;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
      EXPECT_NE(error.find("the match server at 127.0.0.1:"), std::string::npos) << c.what << ": " << error;
    }
  }
}

}  // namespace
}  // namespace zb::net
