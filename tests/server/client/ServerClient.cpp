// A client of the real match server for the loopback test: ENet players as the desktop is one,
// a WebSocket player (Beast) as a page is one, and plain HTTP. It plays the whole scene against
// the server at 127.0.0.1:PORT and says in one line what went wrong, exit code 1, or exit 0.
#include <enet/enet.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lobby/Framing.h"

namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Bytes = std::vector<std::uint8_t>;
using namespace zb::server;

// std::exit runs no destructors for main's locals, so players still open at a failure are dropped
// without enet_host_destroy or a WebSocket close.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "server client: %s\n", what.c_str());
  std::exit(1);
}

// Both player types and Get read this when they connect, so main sets it before it makes the first
// player.
std::uint16_t gPort = 0;

// Owns one ENet host with a single peer and channel. Nothing runs in the background: incoming
// messages and a disconnect are noticed only while Receive services the host.
struct EnetPlayer {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  // Stays empty until Receive meets a disconnect, then holds the number sent with it, which main
  // compares with Reason values. Empty after a nullopt therefore means the wait ran out.
  std::optional<std::uint32_t> closedWith;

  EnetPlayer() {
    host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host == nullptr) Fail("no ENet host");
    host->checksum = enet_crc32;  // as the game's and the server's hosts
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = gPort;
    peer = enet_host_connect(host, &address, 1, 0);
    ENetEvent event;
    // enet_host_connect only queues the request; this call sends it and waits up to 3 s for the
    // handshake, so the checksum has to be set before it.
    if (enet_host_service(host, &event, 3000) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) Fail("no ENet connection");
  }
  ~EnetPlayer() { enet_host_destroy(host); }
  EnetPlayer(const EnetPlayer&) = delete;
  EnetPlayer& operator=(const EnetPlayer&) = delete;

  void Send(const Bytes& bytes, bool reliable = true) {
    // Without the no-allocate flag ENet copies the bytes, so callers may pass a temporary.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(peer, 0, packet);
    // Sends at once instead of at the next service call. A flush reads nothing, so a player that
    // only sends never learns it was closed.
    enet_host_flush(host);
  }
  // The next message within `millis`, or nullopt (closedWith set if the server closed).
  std::optional<Bytes> Receive(int millis) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    ENetEvent event;
    while (std::chrono::steady_clock::now() < end) {
      // Waits in slices of 10 ms, so even Receive(1) may take about 10 ms. Errors and empty slices
      // both go round again until the deadline.
      if (enet_host_service(host, &event, 10) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        // The bytes live in the packet, so they are copied out before it is destroyed.
        Bytes bytes(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        return bytes;
      }
      if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        closedWith = event.data;
        return std::nullopt;
      }
    }
    return std::nullopt;
  }
  // The very next message must be a reply: a relayed message still queued would end the run here.
  Reply Answer(const std::string& what) {
    const std::optional<Bytes> bytes = Receive(3000);
    if (!bytes) Fail("no answer " + what);
    const std::optional<Reply> reply = DecodeReply(*bytes);
    if (!reply) Fail("not a reply " + what);
    return *reply;
  }
};

struct WsPlayer {
  asio::io_context io;
  // Built on io, so it must stay declared after it: members are destroyed in reverse order.
  beast::websocket::stream<tcp::socket> ws{io};
  explicit WsPlayer(const std::string& origin = "") {
    tcp::resolver resolver(io);
    asio::connect(ws.next_layer(), resolver.resolve("127.0.0.1", std::to_string(gPort)));
    timeval limit{5, 0};  // no read waits for ever
    setsockopt(ws.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!origin.empty()) {
      // The decorator edits the upgrade request, so it must be set before the handshake. With an
      // empty origin no Origin header is added.
      ws.set_option(beast::websocket::stream_base::decorator(
          [origin](beast::websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
    }
    // Beast sends text frames by default, and those must be valid UTF-8; a byte such as the 255 in
    // toHost would not be.
    ws.binary(true);
    // Throws if the server declines the upgrade, which the foreign origin check in main relies on.
    ws.handshake("127.0.0.1:" + std::to_string(gPort), "/");
  }
  void Send(const Bytes& bytes) { ws.write(asio::buffer(bytes)); }
  Bytes Receive() {
    beast::flat_buffer buffer;
    ws.read(buffer);
    const auto* data = static_cast<const std::uint8_t*>(buffer.cdata().data());
    return {data, data + buffer.size()};
  }
};

// Sends the target exactly as given, with no path clean-up, so dot segments reach the server. An
// error status is not an exception; it comes back through `status`.
std::string Get(const std::string& target, int& status) {
  asio::io_context io;
  tcp::socket socket(io);
  tcp::resolver resolver(io);
  asio::connect(socket, resolver.resolve("127.0.0.1", std::to_string(gPort)));
  beast::http::request<beast::http::empty_body> request{beast::http::verb::get, target, 11};
  request.set(beast::http::field::host, "127.0.0.1");
  beast::http::write(socket, request);
  beast::flat_buffer buffer;
  beast::http::response<beast::http::string_body> response;
  beast::http::read(socket, buffer, response);
  status = response.result_int();
  return response.body();
}

void Expect(bool ok, const std::string& what) {
  if (!ok) Fail(what);
  std::printf("ok: %s\n", what.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage: zb_server_client PORT");
  gPort = static_cast<std::uint16_t>(std::atoi(argv[1]));
  if (enet_initialize() != 0) Fail("no ENet");

  // A desktop creates a match and a page joins it.
  EnetPlayer host;
  host.Send(EncodeRequest({.kind = RequestKind::Create, .code = {}}));
  const Reply created = host.Answer("to create");
  Expect(created.kind == ReplyKind::Created && IsCode(created.code), "a desktop creates a match");
  WsPlayer page;
  page.Send(EncodeRequest({.kind = RequestKind::Join, .code = created.code}));
  Expect(DecodeReply(page.Receive())->kind == ReplyKind::Paired, "a page joins it by its code");
  // This reply comes without a request from the desktop. It must be taken here, or the later
  // Receive would return it in place of toHost.
  Expect(host.Answer("to the join").kind == ReplyKind::Paired, "the desktop hears it is paired");

  // Both ways, unchanged, reliable or not.
  const Bytes toPage = {0x5A, 0x42, 2, 0, 1, 2, 3}, toHost = {0x5A, 0x42, 2, 7, 255};
  host.Send(toPage, false);
  Expect(page.Receive() == toPage, "the desktop's message reaches the page unchanged");
  page.Send(toHost);
  Expect(host.Receive(3000) == toHost, "the page's message reaches the desktop unchanged");

  // A wrong code and a third player with the right one are refused.
  EnetPlayer wrong;
  wrong.Send(EncodeRequest({.kind = RequestKind::Join, .code = "0000000000"}));
  Expect(wrong.Answer("to a wrong code").reason == Reason::WrongCode, "a wrong code is refused");
  EnetPlayer third;
  third.Send(EncodeRequest({.kind = RequestKind::Join, .code = created.code}));
  // The reason is the same as for an unknown code, so the reply does not reveal that the match
  // exists.
  Expect(third.Answer("to a third player").reason == Reason::WrongCode, "a third player is refused");

  // Pages of other sites may not open a WebSocket.
  bool refused = false;
  try {
    WsPlayer evil("https://evil.example");
  } catch (const std::exception&) {
    refused = true;
  }
  Expect(refused, "a WebSocket from another site's page is refused");

  // A second match whose host floods: it is cut off, its partner told, the first match goes on.
  EnetPlayer flooder;
  flooder.Send(EncodeRequest({.kind = RequestKind::Create, .code = {}}));
  const Reply second = flooder.Answer("to the second match");
  EnetPlayer victim;
  victim.Send(EncodeRequest({.kind = RequestKind::Join, .code = second.code}));
  victim.Answer("to the second join");
  // Takes the pairing notice off the queue before the flood begins.
  flooder.Answer("to the second pairing");
  for (int i = 0; i < 3000 && !flooder.closedWith; ++i) {
    flooder.Send(Bytes(100, static_cast<std::uint8_t>(i)), false);
    // Send never reads, so every hundredth round services the host to let a disconnect show and
    // end the loop early.
    if (i % 100 == 0) flooder.Receive(1);
  }
  for (int i = 0; i < 300 && !flooder.closedWith; ++i) flooder.Receive(10);
  // An empty optional equals no value, so a flooder that was never closed fails here too.
  Expect(flooder.closedWith == static_cast<std::uint32_t>(Reason::Flooding), "a flooding player is cut off");
  // Discards the flood messages relayed before the cut; the loop ends at the disconnect or after 3
  // s of silence.
  while (victim.Receive(3000)) {
  }
  Expect(victim.closedWith == static_cast<std::uint32_t>(Reason::OtherLeft), "its partner is told the other left");
  host.Send(toPage, false);
  Expect(page.Receive() == toPage, "the first match goes on");

  int status = 0;
  const std::string json = Get("/status", status);
  // Only host and page remain in a match: the flooded one is gone, and the two refused players,
  // though still connected here, must not be counted.
  Expect(status == 200 && json.find("\"matches\":1") != std::string::npos &&
             json.find("\"players\":2") != std::string::npos,
         "the status counts one match of two players: " + json.substr(0, json.find('\n')));
  Get("/../../etc/passwd", status);
  Expect(status == 404, "no file outside the web directory");

  // The page leaves: the desktop is told.
  page.ws.close(beast::websocket::close_code::normal);
  while (host.Receive(3000)) {
  }
  Expect(host.closedWith == static_cast<std::uint32_t>(Reason::OtherLeft), "the desktop is told the page left");
  return 0;
}
