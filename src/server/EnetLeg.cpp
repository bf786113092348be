// ENet's host on the io_context, and its peers as the hub's links.
#include "server/EnetLeg.h"

#include <enet/enet.h>

#include <algorithm>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <unordered_map>
#include <vector>

namespace zb::server {
namespace {

// Runs ENet's host on the io_context: a wait on the UDP socket and a short timer both lead to a
// service round, whose events open, feed and close clients of the hub. The hub answers through the
// link kept here for the peer; what it sends is queued in ENet and flushed when the round ends. A
// link's id tells whether the hub still knows the client, so an ending is reported to the hub only
// while the id is set.
constexpr auto kServiceEvery = std::chrono::milliseconds(5);
// Bounds one round, so a busy socket cannot hold the io_context; events left over wait for the
// next wake, which the timer brings within about 5 ms.
constexpr int kEventsPerRound = 256;

// Steady time, not the time of day: the hub compares differences, and a changed system clock must
// not expire anybody.
std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Leaves the port out, because the hub counts connections by this text. Addresses that cannot be
// written all count together as "?".
std::string AddressText(const ENetAddress& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) return "?";
  return text;
}

}  // namespace

struct EnetLeg::State {
  struct PeerLink final : Link {
    ENetPeer* peer = nullptr;
    std::optional<ClientId> id;  // empty once the hub has let it go
    void Send(std::span<const std::uint8_t> bytes, bool reliable) override {
      // A peer that is already disconnecting takes no more messages; they are dropped.
      if (peer->state != ENET_PEER_STATE_CONNECTED) return;
      ENetPacket* packet =
          enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
      // ENet owns the packet once it is queued; after a failed send it is still ours to destroy.
      if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
    }
    void Close(Reason reason) override {
      // Cleared first, so packets that still arrive are ignored and the later disconnect event is
      // not reported to a hub that has already forgotten the client.
      id.reset();
      // A refusal's answer goes first; a flood or garbage is cut at once.
      if (reason == Reason::Flooding || reason == Reason::Garbage) {
        enet_peer_disconnect(peer, static_cast<std::uint32_t>(reason));
      } else {
        enet_peer_disconnect_later(peer, static_cast<std::uint32_t>(reason));
      }
    }
  };

  State(boost::asio::io_context& io, Hub& h, ENetHost* e) : hub(h), host(e), socket(io, e->socket), timer(io) {}
  ~State() {
    // Must come before the members are destroyed, or the descriptor would be closed twice.
    socket.release();  // ENet closes its own socket
    for (auto& [peer, link] : links) enet_peer_reset(peer);
    enet_host_destroy(host);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The wait reads nothing itself, it only tells that ENet has something to read. It fires once,
  // so each round arms it again.
  void WaitForDatagrams() {
    if (stopped) return;
    socket.async_wait(boost::asio::posix::descriptor_base::wait_read, [this](const boost::system::error_code& error) {
      // The error is tested first: a cancelled wait may complete after this State is gone, and
      // then no member may be touched.
      if (error || stopped) return;
      Service();
      WaitForDatagrams();
    });
  }

  void WaitForClock() {
    if (stopped) return;
    timer.expires_after(kServiceEvery);
    timer.async_wait([this](const boost::system::error_code& error) {
      if (error || stopped) return;
      Service();
      LetGoOfPending();
      WaitForClock();
    });
  }

  void Service() {
    ENetEvent event;
    for (int n = 0; n < kEventsPerRound && enet_host_service(host, &event, 0) > 0; ++n) Handle(event);
    // Sends now what the hub queued while handling the events, instead of leaving it for the next
    // round.
    enet_host_flush(host);
  }

  void Handle(const ENetEvent& event) {
    const std::int64_t now = NowMillis();
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // ENet reuses its peers, so an old start time must not count against the next connection
        // on this one.
        pendingSince.erase(event.peer);
        auto link = std::make_unique<PeerLink>();
        link->peer = event.peer;
        // The hub keeps a pointer to the link. Holding it by unique_ptr keeps that address fixed
        // when it moves into the map or the map grows.
        link->id = hub.Open(*link, AddressText(event.peer->address), now);
        if (!link->id) {
          enet_peer_disconnect(event.peer, static_cast<std::uint32_t>(Reason::Full));
          return;
        }
        links[event.peer] = std::move(link);
        return;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const auto it = links.find(event.peer);
        if (it != links.end() && it->second->id) {
          const bool reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
          // The id is passed by value, as the hub may close this link during the call and so clear
          // the stored one.
          hub.Receive(*it->second->id, {event.packet->data, event.packet->dataLength}, reliable, now);
        }
        enet_packet_destroy(event.packet);
        return;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const auto it = links.find(event.peer);
        if (it == links.end()) return;
        const std::optional<ClientId> id = it->second->id;
        it->second->id.reset();
        links.erase(it);
        if (id) hub.Closed(*id);
        return;
      }
      case ENET_EVENT_TYPE_NONE: return;
    }
  }

  // ENet answers a connect datagram and, unanswered, answers it again and again: a connect
  // from a forged address is let go before the first repeat.
  void LetGoOfPending() {
    const std::int64_t now = NowMillis();
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* peer = &host->peers[i];
      if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
        if (!pendingSince.empty()) pendingSince.erase(peer);
        continue;
      }
      // The first sight of a pending peer only notes the time. Seen first at 1000, it is reset by
      // the first check at or after 1400, unless it has connected by then.
      const auto [it, fresh] = pendingSince.try_emplace(peer, now);
      if (!fresh && now - it->second >= kPendingMillis) {
        pendingSince.erase(it);
        enet_peer_reset(peer);
      }
    }
    // A peer that the hub let go but that never acknowledged its disconnection is forgotten
    // when ENet's own time-out ends it; links of peers that ENet reset are dropped here.
    for (auto it = links.begin(); it != links.end();) {
      if (it->first->state == ENET_PEER_STATE_DISCONNECTED) {
        // Copy the id, drop the link, then tell the hub: closing the partner changes that link's
        // fields but not this map, so the iterator stays valid.
        const std::optional<ClientId> id = it->second->id;
        it = links.erase(it);
        if (id) hub.Closed(*id);
      } else {
        ++it;
      }
    }
  }

  Hub& hub;
  ENetHost* host;
  boost::asio::posix::stream_descriptor socket;
  boost::asio::steady_timer timer;
  std::unordered_map<ENetPeer*, std::unique_ptr<PeerLink>> links;
  std::unordered_map<ENetPeer*, std::int64_t> pendingSince;
  bool stopped = false;
};

std::unique_ptr<EnetLeg> EnetLeg::Open(boost::asio::io_context& io, Hub& hub, const Limits& limits,
                                       const std::string& listenAddress, std::uint16_t port,
                                       std::string& error) {
  // Runs once for the process; a failure is remembered and fails later calls too.
  static const bool started = enet_initialize() == 0;
  if (!started) {
    error = "could not start ENet";
    return nullptr;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  if (!listenAddress.empty() && enet_address_set_host_ip(&address, listenAddress.c_str()) != 0) {
    error = "not an IPv4 address to listen on: '" + listenAddress + "'";
    return nullptr;
  }
  // The hub's default of 20000 connections becomes 4095 here, the most ENet can number.
  const auto peers = static_cast<std::size_t>(std::clamp(limits.connections, 1, kMaxPeers));
  // One channel, number 0, which Send uses; the two zeros leave bandwidth unlimited.
  ENetHost* host = enet_host_create(&address, peers, 1, 0, 0);
  if (host == nullptr) {
    error = "could not listen on UDP port " + std::to_string(port) + " (is it in use?)";
    return nullptr;
  }
  // The game's ENet checksums every datagram (over the connection's id, so a datagram made up
  // without having seen the connection begin is dropped); the server speaks the same.
  host->checksum = enet_crc32;
  host->maximumPacketSize = limits.messageBytes;
  // What one peer may have waiting undelivered: 4800 bytes at the default of 1200 a message.
  host->maximumWaitingData = 4 * limits.messageBytes;
  host->duplicatePeers = static_cast<std::size_t>(std::max(limits.connectionsPerAddress, 1));
  auto state = std::make_unique<State>(io, hub, host);
  state->WaitForDatagrams();
  state->WaitForClock();
  return std::unique_ptr<EnetLeg>(new EnetLeg(std::move(state)));
}

EnetLeg::EnetLeg(std::unique_ptr<State> state) : state_(std::move(state)) {}
EnetLeg::~EnetLeg() = default;

void EnetLeg::Stop() {
  // Set before the last round, so a wait that has already completed does not arm itself again;
  // that round also flushes what is still queued.
  state_->stopped = true;
  state_->Service();
  boost::system::error_code ignored;
  state_->socket.cancel(ignored);
  state_->timer.cancel();
}

}  // namespace zb::server
