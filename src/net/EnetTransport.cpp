// ENet under the Transport interface.
#include "net/EnetTransport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <deque>

#include "net/Messages.h"

namespace zb::net {
namespace {

// The static local runs enet_initialize on the first call alone and keeps its result, so a failed
// start is not tried again.
bool StartEnet() {
  static const bool started = enet_initialize() == 0;
  return started;
}

std::string AddressText(const ENetAddress& address) {
  char text[64] = {};
  if (enet_address_get_host_ip(&address, text, sizeof text) != 0) std::strcpy(text, "?");
  return std::string(text) + ":" + std::to_string(address.port);
}

ENetHost* CreateHost(const ENetAddress* address) {
  ENetHost* host = enet_host_create(address, EnetTransport::kPeers, 1, 0, 0);
  if (host == nullptr) return nullptr;
  host->maximumPacketSize = kMaxMessageBytes;
  host->maximumWaitingData = EnetTransport::kMaxWaitingBytes;
  // Several peers from one machine are only ever a test's or an intruder's; both are answered.
  host->duplicatePeers = EnetTransport::kPeers;
  // Our seal guards the game's messages, but ENet's own commands (a disconnect, acknowledgements,
  // resends) would be taken from anyone who sends from the player's address. With a checksum
  // that covers the connection's id, a datagram made up without having seen the connection
  // begin is dropped whole: random bodies, and copies of a real header with other commands.
  host->checksum = enet_crc32;
  return host;
}

// Our own silence limit ends a match after 10 seconds; ENet must not give up before it.
void PatientPeer(ENetPeer* peer) { enet_peer_timeout(peer, 0, 15000, 20000); }

void QuickFirstResend(ENetPeer* peer) {
  peer->roundTripTime = EnetTransport::kFirstRoundTripMillis;
  peer->roundTripTimeVariance = 0;
}

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A peer id is a slot number in the host's peer array. One outside it gives null, which Send,
// Disconnect and Drop take as nothing to do.
ENetPeer* PeerOf(ENetHost* host, PeerId id) {
  if (id < 0 || static_cast<std::size_t>(id) >= host->peerCount) return nullptr;
  return &host->peers[id];
}

}  // namespace

struct EnetTransport::State {
  ENetHost* host;
  // Each peer slot's connection while it is being made (ENet's acknowledging-connect state).
  struct Pending {
    bool watched = false;
    enet_uint32 connectId = 0;
    std::int64_t since = 0;       // when it came
    std::int64_t lastSign = 0;    // when the last datagram from it came
    enet_uint32 received = 0;     // its bytes received then
  };
  std::array<Pending, kPeers> pending{};
  std::deque<TransportEvent> refused;
  // Lets go of connections being made that fell silent or have a newer one from their address,
  // and starts every free slot's resends from kFirstRoundTripMillis.
  void LookAtPending();
  void Refuse(ENetPeer* peer, const std::string& why);
};

void EnetTransport::State::Refuse(ENetPeer* peer, const std::string& why) {
  TransportEvent event;
  event.kind = TransportEvent::Kind::Refused;
  event.peer = static_cast<PeerId>(peer - host->peers);
  event.address = AddressText(peer->address);
  event.why = why;
  // A flood of connects is answered by at most a few lines at a time.
  if (refused.size() < 16) refused.push_back(std::move(event));
  enet_peer_reset(peer);
  QuickFirstResend(peer);
  pending[static_cast<std::size_t>(peer - host->peers)].watched = false;
}

void EnetTransport::State::LookAtPending() {
  const std::int64_t now = NowMillis();
  for (std::size_t i = 0; i < host->peerCount && i < pending.size(); ++i) {
    ENetPeer* peer = &host->peers[i];
    Pending& p = pending[i];
    if (peer->state == ENET_PEER_STATE_DISCONNECTED) QuickFirstResend(peer);
    if (peer->state != ENET_PEER_STATE_ACKNOWLEDGING_CONNECT) {
      p.watched = false;
      continue;
    }
    if (!p.watched || p.connectId != peer->connectID) {
      p = Pending{true, peer->connectID, now, now, peer->incomingDataTotal};
    } else if (peer->incomingDataTotal != p.received) {
      p.received = peer->incomingDataTotal;
      p.lastSign = now;
    }
  }
  for (std::size_t i = 0; i < host->peerCount && i < pending.size(); ++i) {
    ENetPeer* peer = &host->peers[i];
    const Pending& p = pending[i];
    if (!p.watched) continue;
    bool newer = false;
    for (std::size_t j = 0; j < host->peerCount && j < pending.size(); ++j) {
      const Pending& q = pending[j];
      if (j != i && q.watched && host->peers[j].address.host == peer->address.host &&
          (q.since > p.since || (q.since == p.since && j > i))) {
        newer = true;
      }
    }
    if (newer) {
      Refuse(peer, "a newer connection from that address came while this one was being made");
    } else if (now - p.lastSign >= kPendingMillis) {
      Refuse(peer, "it did not finish connecting within a second");
    }
  }
}

EnetTransport::EnetTransport(std::unique_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<EnetTransport> EnetTransport::Listen(std::uint16_t port, std::string& error) {
  if (!StartEnet()) {
    error = "the network library could not start";
    return nullptr;
  }
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* host = CreateHost(&address);
  if (host == nullptr) {
    error = "cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
    return nullptr;
  }
  return std::unique_ptr<EnetTransport>(new EnetTransport(std::make_unique<State>(State{host, {}, {}})));
}

std::unique_ptr<EnetTransport> EnetTransport::Connect(const std::string& name, std::uint16_t port,
                                                      std::string& error) {
  if (!StartEnet()) {
    error = "the network library could not start";
    return nullptr;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = "unknown address '" + name + "'";
    return nullptr;
  }
  address.port = port;
  ENetHost* host = CreateHost(nullptr);
  if (host == nullptr) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  for (std::size_t i = 0; i < host->peerCount; ++i) QuickFirstResend(&host->peers[i]);
  ENetPeer* peer = enet_host_connect(host, &address, 1, 0);
  if (peer == nullptr) {
    enet_host_destroy(host);
    error = "cannot connect to " + name;
    return nullptr;
  }
  PatientPeer(peer);
  return std::unique_ptr<EnetTransport>(new EnetTransport(std::make_unique<State>(State{host, {}, {}})));
}

// Destroying the host resets its peers without telling them, so what is still queued is sent
// first.
EnetTransport::~EnetTransport() {
  enet_host_flush(state_->host);
  enet_host_destroy(state_->host);
}

bool EnetTransport::Next(TransportEvent& out, int waitMillis) {
  ENetHost* host = state_->host;
  state_->LookAtPending();
  if (!state_->refused.empty()) {
    out = std::move(state_->refused.front());
    state_->refused.pop_front();
    return true;
  }
  ENetEvent event{};
  // ENet reads at most 256 datagrams a call: a few calls read a flood of stray datagrams away
  // before it crowds out the other player's in the socket's buffer, and still bound the work.
  int emptyCalls = 0;
  for (;;) {
    const int got = enet_host_service(host, &event, static_cast<enet_uint32>(std::max(0, waitMillis)));
    if (got < 0) return false;
    if (got == 0) {
      if (++emptyCalls >= kReadRounds) return false;
      waitMillis = 0;
      state_->LookAtPending();
      continue;
    }
    const PeerId id = static_cast<PeerId>(event.peer - host->peers);
    out.peer = id;
    out.address = AddressText(event.peer->address);
    out.data.clear();
    out.why.clear();
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        PatientPeer(event.peer);
        out.kind = TransportEvent::Kind::Connected;
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        out.kind = TransportEvent::Kind::Disconnected;
        return true;
      case ENET_EVENT_TYPE_RECEIVE: {
        const bool fits = event.packet->dataLength <= kMaxMessageBytes;
        if (fits) out.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        if (!fits) break;
        out.kind = TransportEvent::Kind::Received;
        return true;
      }
      default:
        break;
    }
    waitMillis = 0;  // an event we skip does not earn another wait
  }
}

void EnetTransport::Send(PeerId id, std::span<const std::uint8_t> bytes, bool reliable) {
  ENetPeer* peer = PeerOf(state_->host, id);
  // Bytes for a peer still connecting or already leaving are dropped without a word, even reliable
  // ones.
  if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
  // destroy.
  if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::Flush() { enet_host_flush(state_->host); }

// Packets already queued for the peer go out before the disconnect does.
void EnetTransport::Disconnect(PeerId id) {
  if (ENetPeer* peer = PeerOf(state_->host, id)) enet_peer_disconnect_later(peer, 0);
}

// Cuts the peer off at once: queued packets are lost, the other side is not told, and no
// Disconnected event follows here.
void EnetTransport::Drop(PeerId id) {
  if (ENetPeer* peer = PeerOf(state_->host, id)) enet_peer_reset(peer);
}

TransportCounts EnetTransport::Counts() const {
  const ENetHost* host = state_->host;
  // Totals over all peers, counted in UDP datagrams with ENet's own headers and acknowledgements,
  // not in messages given to Send.
  return TransportCounts{host->totalSentData, host->totalReceivedData, host->totalSentPackets,
                         host->totalReceivedPackets};
}

std::vector<std::string> MachineAddresses() {
  std::vector<std::string> found, loopback;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {"127.0.0.1"};
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    // An interface may have no address at all, so the null check has to come before the family is
    // read.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) == nullptr) continue;
    // Each list drops its own repeats and keeps the system's order; joining them at the end puts
    // loopback last.
    std::vector<std::string>& into = (a->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : found;
    if (std::find(into.begin(), into.end(), text) == into.end()) into.emplace_back(text);
  }
  freeifaddrs(list);
  found.insert(found.end(), loopback.begin(), loopback.end());
  return found;
}

}  // namespace zb::net
