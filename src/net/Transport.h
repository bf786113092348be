// What carries the messages between the two machines: datagrams to and from peers, unreliable
// unless asked, with connections that come and go. The lockstep knows only this, so another
// transport (an in-memory one for tests, a browser's) carries the same messages.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zb::net {

using PeerId = int;

struct TransportEvent {
  // Refused: the transport let go of a connection that was still being made (`why` says why),
  // so no Connected or Disconnected comes for it.
  enum class Kind { Connected, Received, Disconnected, Refused };
  Kind kind = Kind::Received;
  PeerId peer = -1;
  std::string address;             // of the peer, for the lines a person reads
  std::vector<std::uint8_t> data;  // Received: the datagram, never longer than kMaxMessageBytes
  // Refused: one line. Disconnected: empty, or the line that names what else ended the
  // connection (the match server that carried it went away, say), for the person to read.
  std::string why;
};

struct TransportCounts {
  std::uint64_t bytesSent = 0, bytesReceived = 0;  // datagram payloads, transport headers included
  std::uint64_t packetsSent = 0, packetsReceived = 0;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // Takes one event, waiting at most `waitMillis` for it (0: never waits). False when none came.
  // Each call does a bounded amount of work, however much arrives.
  virtual bool Next(TransportEvent& event, int waitMillis) = 0;
  // Queues a datagram for `peer`; `reliable` ones are resent until they arrive.
  virtual void Send(PeerId peer, std::span<const std::uint8_t> bytes, bool reliable) = 0;
  // Sends what is queued now.
  virtual void Flush() = 0;
  // Ends the connection once what was queued for it has gone.
  virtual void Disconnect(PeerId peer) = 0;
  // Forgets a peer at once, sending nothing more to it.
  virtual void Drop(PeerId peer) = 0;
  virtual TransportCounts Counts() const = 0;
};

}  // namespace zb::net
