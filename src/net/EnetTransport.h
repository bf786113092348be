// The transport between two desktop machines: UDP through ENet. One ENet host of a few peers (a
// third machine that knocks is told no rather than ignored), one channel, datagrams of at most
// kMaxMessageBytes and a bound on what each peer may hold in waiting, so whatever arrives from
// elsewhere costs bounded memory and bounded work per call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Transport.h"

namespace zb::net {

class EnetTransport final : public Transport {
 public:
  // Listens on `port` of every address of this machine. Null with `error` set when it cannot.
  static std::unique_ptr<EnetTransport> Listen(std::uint16_t port, std::string& error);
  // Starts connecting to `address`:`port` (a name or a dotted address); the Connected event (or
  // Disconnected, when it fails) comes through Next. Null with `error` set when the address is
  // not one.
  static std::unique_ptr<EnetTransport> Connect(const std::string& address, std::uint16_t port,
                                                std::string& error);
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  bool Next(TransportEvent& event, int waitMillis) override;
  void Send(PeerId peer, std::span<const std::uint8_t> bytes, bool reliable) override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  TransportCounts Counts() const override;
  void Drop(PeerId peer) override;

  // Peers the host holds at once: the player, and room to refuse others politely.
  static constexpr int kPeers = 4;
  // What one peer may hold in waiting (ENet's reassembly and queues), in bytes.
  static constexpr std::size_t kMaxWaitingBytes = 16 * 1024;
  // Reads of the socket in one Next call that finds no event.
  static constexpr int kReadRounds = 4;
  // A connection still being made is let go when nothing more came from it for this long, and
  // when a newer one from the same address is being made: copies of one connect datagram from
  // many ports would otherwise hold every peer for ENet's own time-out, 30 s.
  static constexpr std::int64_t kPendingMillis = 1000;
  // ENet resends what is not acknowledged after its idea of the round trip, doubling each time;
  // it starts from half a second, and a few losses in a row when connecting or saying hello
  // would use up the joiner's patience. Every peer starts from this instead.
  static constexpr std::uint32_t kFirstRoundTripMillis = 100;

 private:
  struct State;  // ENet's host, kept out of this header
  explicit EnetTransport(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The dotted IPv4 addresses of this machine's interfaces that are up, loopback last.
std::vector<std::string> MachineAddresses();

}  // namespace zb::net
