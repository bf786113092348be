// The desktops' way in: ENet over UDP, serviced on the server's one io_context (woken when the
// socket has datagrams, and every few milliseconds for ENet's resends and time-outs). Each ENet
// peer is one of the hub's links.
#pragma once

#include <boost/asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "server/Hub.h"

namespace zb::server {

class EnetLeg {
 public:
  // Listens on UDP `port` of the IPv4 `address` (dotted; empty: every address). Null with `error`
  // set when it cannot.
  static std::unique_ptr<EnetLeg> Open(boost::asio::io_context& io, Hub& hub, const Limits& limits,
                                       const std::string& address, std::uint16_t port, std::string& error);
  ~EnetLeg();
  EnetLeg(const EnetLeg&) = delete;
  EnetLeg& operator=(const EnetLeg&) = delete;
  // Stops waiting on the socket and the clock, so the io_context can run out.
  void Stop();

  // Peers ENet can hold: its protocol's largest peer number.
  static constexpr int kMaxPeers = 4095;
  // A connection still being made is let go before ENet would send its answer a second time
  // (its first resend comes after 500 ms), so a connect datagram sent with someone else's
  // address as its source earns that address one answer, no bigger than the datagram.
  static constexpr std::int64_t kPendingMillis = 400;

 private:
  struct State;
  explicit EnetLeg(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zb::server
