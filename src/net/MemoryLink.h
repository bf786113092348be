// Two transports joined in memory, with the delay, jitter and loss of a real network on a clock
// the caller moves: for tests of the lockstep, and for anything that must run without sockets.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "net/Transport.h"

namespace zb::net {

class MemoryLink {
 public:
  struct Conditions {
    std::int64_t delayMillis = 0;   // each way
    std::int64_t jitterMillis = 0;  // each datagram's delay lies within delay +- jitter
    int lossPercent = 0;            // of the unreliable datagrams
  };
  explicit MemoryLink(Conditions conditions, std::uint64_t seed = 1);

  // The two ends: 0 and 1. Each sees the other as peer 0 and gets a Connected event first.
  Transport& Side(int side) { return *ends_[static_cast<std::size_t>(side)]; }
  void Advance(std::int64_t millis) { now_ += millis; }
  std::int64_t Now() const { return now_; }
  // Cuts the link (nothing passes) or mends it.
  void SetDown(bool down) { down_ = down; }
  void SetConditions(Conditions conditions) { conditions_ = conditions; }

 private:
  class Endpoint;
  struct Datagram {
    std::int64_t due;
    std::vector<std::uint8_t> bytes;
  };
  void Post(int from, std::span<const std::uint8_t> bytes, bool reliable);
  std::uint64_t Random();

  Conditions conditions_;
  std::uint64_t random_;
  std::int64_t now_ = 0;
  bool down_ = false;
  std::array<std::deque<Datagram>, 2> inbox_;  // to each end
  std::array<std::unique_ptr<Transport>, 2> ends_;
  std::array<TransportCounts, 2> counts_{};
  std::array<bool, 2> announced_{};
};

}  // namespace zb::net
