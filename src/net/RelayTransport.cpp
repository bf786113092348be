// The relay transport: the server's request and answer first, then ENet's packets passed through.
#include "net/RelayTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "lobby/Framing.h"
#include "net/Messages.h"

namespace zb::net {
namespace {

bool StartEnet() {
  static const bool started = enet_initialize() == 0;
  return started;
}

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

struct RelayTransport::State {
  ENetHost* host = nullptr;
  ENetPeer* server = nullptr;
  std::string serverText;   // "the match server at ADDRESS:PORT"
  std::string partnerText;  // the other player, for the lines
  bool paired = false;
  bool gone = false;     // the connection to the server has ended
  bool leaving = false;  // this side asked to end it
  std::deque<TransportEvent> queued;

  ~State() {
    if (host != nullptr) {
      enet_host_flush(host);
      enet_host_destroy(host);
    }
  }

  // Why the server's connection ended, from the reason it gave (0: none, as when ENet gave up
  // on a server that fell silent).
  std::string EndLine(std::uint32_t data) const {
    // The server pairs once: the player this side let go took the match's code with it.
    if (leaving) return "let go of the player who came through " + serverText + "; host again for a new code";
    if (data == static_cast<std::uint32_t>(server::Reason::OtherLeft)) {
      return "the other player left " + serverText;
    }
    if (data == 0 || data > static_cast<std::uint32_t>(server::Reason::Stopping)) {
      return serverText + " went away (no word from it for " +
             std::to_string(kServerSilenceMillis / 1000) + " seconds)";
    }
    return serverText + " closed the connection: " + server::ReasonText(static_cast<server::Reason>(data));
  }

  void Ended(std::uint32_t data) {
    gone = true;
    TransportEvent event;
    event.kind = TransportEvent::Kind::Disconnected;
    event.peer = paired ? kPartner : -1;
    event.address = partnerText;
    event.why = EndLine(data);
    queued.push_back(std::move(event));
  }

  // Handles one ENet event: queues what the session is to see.
  void Handle(const ENetEvent& event) {
    switch (event.type) {
      case ENET_EVENT_TYPE_RECEIVE: {
        const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
        if (!paired) {
          // Before pairing only the server speaks; a Paired answer brings the other player.
          const std::optional<server::Reply> reply = server::DecodeReply(bytes);
          if (reply && reply->kind == server::ReplyKind::Paired) {
            paired = true;
            TransportEvent connected;
            connected.kind = TransportEvent::Kind::Connected;
            connected.peer = kPartner;
            connected.address = partnerText;
            queued.push_back(std::move(connected));
          }
        } else if (bytes.size() <= kMaxMessageBytes) {
          TransportEvent received;
          received.kind = TransportEvent::Kind::Received;
          received.peer = kPartner;
          received.address = partnerText;
          received.data.assign(bytes.begin(), bytes.end());
          queued.push_back(std::move(received));
        }
        enet_packet_destroy(event.packet);
        return;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer == server && !gone) Ended(event.data);
        return;
      case ENET_EVENT_TYPE_CONNECT:
      case ENET_EVENT_TYPE_NONE:
        return;
    }
  }

  // Services ENet until something is queued or `waitMillis` has passed; bounded work per call.
  void Pump(int waitMillis) {
    if (gone) {
      if (queued.empty() && waitMillis > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMillis));
      return;
    }
    ENetEvent event{};
    for (int round = 0; round < 4 && queued.empty() && !gone; ++round) {
      const int got = enet_host_service(host, &event, static_cast<enet_uint32>(round == 0 ? std::max(0, waitMillis) : 0));
      if (got <= 0) {
        if (got < 0) return;
        continue;
      }
      Handle(event);
    }
    // ENet looks for a silent peer only when it resends, further and further apart; the server
    // answers at least every half second (ENet's pings), so its silence is measured here.
    if (!gone && server->state == ENET_PEER_STATE_CONNECTED &&
        ENET_TIME_DIFFERENCE(enet_time_get(), server->lastReceiveTime) >= kServerSilenceMillis) {
      enet_peer_reset(server);
      Ended(0);
    }
  }
};

RelayTransport::RelayTransport(std::unique_ptr<State> state) : state_(std::move(state)) {}
RelayTransport::~RelayTransport() = default;

namespace {

// Connects to the server and sends `request`; waits for the answer that `done` accepts. Null
// with `error` set when there is none in time.
std::unique_ptr<RelayTransport::State> Ask(const std::string& name, std::uint16_t port, const server::Request& request,
                                           std::int64_t timeoutMillis, std::optional<server::Reply>& answer,
                                           std::string& error) {
  auto state = std::make_unique<RelayTransport::State>();
  state->serverText = "the match server at " + name + ":" + std::to_string(port);
  state->partnerText = "the other player through " + state->serverText;
  if (!StartEnet()) {
    error = "the network library could not start";
    return nullptr;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, name.c_str()) != 0) {
    error = "could not reach " + state->serverText + ": unknown address '" + name + "'";
    return nullptr;
  }
  address.port = port;
  state->host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (state->host == nullptr) {
    error = "cannot open a UDP socket";
    return nullptr;
  }
  // The server checksums every datagram, as the game's own hosts do.
  state->host->checksum = enet_crc32;
  state->host->maximumPacketSize = kMaxMessageBytes;
  state->server = enet_host_connect(state->host, &address, 1, 0);
  if (state->server == nullptr) {
    error = "could not reach " + state->serverText;
    return nullptr;
  }
  // A lost connect or request is sent again after 100 ms, not ENet's half second.
  state->server->roundTripTime = 100;
  state->server->roundTripTimeVariance = 0;
  // The server's silence ends the connection after kServerSilenceMillis (see Pump); ENet must not
  // give up before that.
  enet_peer_timeout(state->server, 0, 15000, 20000);

  const std::int64_t until = NowMillis() + timeoutMillis;
  bool connected = false;
  ENetEvent event{};
  while (NowMillis() < until) {
    const int got = enet_host_service(state->host, &event, 10);
    if (got < 0) break;
    if (got == 0) continue;
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
      connected = true;
      const std::vector<std::uint8_t> bytes = server::EncodeRequest(request);
      ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
      if (packet != nullptr && enet_peer_send(state->server, 0, packet) != 0) enet_packet_destroy(packet);
      enet_host_flush(state->host);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      if (!connected) {
        error = "could not reach " + state->serverText;
      } else if (answer && answer->kind == server::ReplyKind::Refused) {
        error = state->serverText + " refused: " + server::ReasonText(answer->reason);
      } else {
        error = state->EndLine(event.data);
      }
      return nullptr;
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
      answer = server::DecodeReply(bytes);
      enet_packet_destroy(event.packet);
      if (!answer) {
        error = state->serverText + " gave an answer this program does not understand";
        enet_peer_disconnect_now(state->server, 0);
        return nullptr;
      }
      // A refusal is followed by the server's disconnection, which gives its reason too.
      if (answer->kind != server::ReplyKind::Refused) return state;
    }
  }
  if (answer && answer->kind == server::ReplyKind::Refused) {
    error = state->serverText + " refused: " + server::ReasonText(answer->reason);
  } else {
    error = (connected ? "no answer from " : "could not reach ") + state->serverText + " (no answer within " +
            std::to_string(timeoutMillis / 1000) + " seconds)";
  }
  enet_peer_disconnect_now(state->server, 0);
  return nullptr;
}

}  // namespace

std::unique_ptr<RelayTransport> RelayTransport::Create(const std::string& address, std::uint16_t port,
                                                       std::int64_t timeoutMillis, std::string& code,
                                                       std::string& error) {
  std::optional<server::Reply> answer;
  std::unique_ptr<State> state =
      Ask(address, port, {.kind = server::RequestKind::Create, .code = {}}, timeoutMillis, answer, error);
  if (!state) return nullptr;
  if (answer->kind != server::ReplyKind::Created) {
    error = state->serverText + " gave an answer this program does not understand";
    return nullptr;
  }
  code = answer->code;
  return std::unique_ptr<RelayTransport>(new RelayTransport(std::move(state)));
}

std::unique_ptr<RelayTransport> RelayTransport::Join(const std::string& address, std::uint16_t port,
                                                     const std::string& code, std::int64_t timeoutMillis,
                                                     std::string& error) {
  std::optional<server::Reply> answer;
  std::unique_ptr<State> state =
      Ask(address, port, {.kind = server::RequestKind::Join, .code = code}, timeoutMillis, answer, error);
  if (!state) return nullptr;
  if (answer->kind != server::ReplyKind::Paired) {
    error = state->serverText + " gave an answer this program does not understand";
    return nullptr;
  }
  state->paired = true;
  TransportEvent connected;
  connected.kind = TransportEvent::Kind::Connected;
  connected.peer = kPartner;
  connected.address = state->partnerText;
  state->queued.push_back(std::move(connected));
  return std::unique_ptr<RelayTransport>(new RelayTransport(std::move(state)));
}

bool RelayTransport::Next(TransportEvent& event, int waitMillis) {
  if (state_->queued.empty()) state_->Pump(waitMillis);
  if (state_->queued.empty()) return false;
  event = std::move(state_->queued.front());
  state_->queued.pop_front();
  return true;
}

void RelayTransport::Send(PeerId peer, std::span<const std::uint8_t> bytes, bool reliable) {
  if (peer != kPartner || !state_->paired || state_->gone || state_->server->state != ENET_PEER_STATE_CONNECTED) {
    return;
  }
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (packet != nullptr && enet_peer_send(state_->server, 0, packet) != 0) enet_packet_destroy(packet);
}

void RelayTransport::Flush() {
  if (!state_->gone) enet_host_flush(state_->host);
}

// The server pairs once: letting go of the other player ends the connection to the server.
void RelayTransport::Disconnect(PeerId peer) {
  if (peer != kPartner || state_->gone) return;
  state_->leaving = true;
  enet_peer_disconnect_later(state_->server, 0);
}

void RelayTransport::Drop(PeerId peer) {
  if (peer != kPartner || state_->gone) return;
  state_->leaving = true;
  enet_peer_disconnect_now(state_->server, 0);
  state_->Ended(0);
}

TransportCounts RelayTransport::Counts() const {
  const ENetHost* host = state_->host;
  return TransportCounts{host->totalSentData, host->totalReceivedData, host->totalSentPackets,
                         host->totalReceivedPackets};
}

const std::string& RelayTransport::ServerText() const { return state_->serverText; }

}  // namespace zb::net
