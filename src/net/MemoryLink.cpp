// The in-memory link: datagrams wait in each end's inbox until the clock reaches them.
#include "net/MemoryLink.h"

#include <algorithm>

#include "net/Messages.h"

namespace zb::net {

// One end of the link. It keeps only its side number; the inboxes, counts and clock are the
// link's, so it must not outlive the link. Next ignores the wait it is given, since only the
// link's clock makes a datagram due.
class MemoryLink::Endpoint final : public Transport {
 public:
  Endpoint(MemoryLink& link, int side) : link_(link), side_(side) {}
  bool Next(TransportEvent& event, int) override {
    event.peer = 0;
    event.address = side_ == 0 ? "memory:1" : "memory:0";
    // Each side hears Connected once, on its first Next, before any datagram, even one already
    // due.
    if (!link_.announced_[static_cast<std::size_t>(side_)]) {
      link_.announced_[static_cast<std::size_t>(side_)] = true;
      event.kind = TransportEvent::Kind::Connected;
      return true;
    }
    auto& inbox = link_.inbox_[static_cast<std::size_t>(side_)];
    // Jitter can make a later datagram due earlier, so the whole inbox is searched. Among equal
    // times min_element takes the first, which keeps the order of posting.
    auto due = std::min_element(inbox.begin(), inbox.end(),
                                [](const Datagram& a, const Datagram& b) { return a.due < b.due; });
    if (due == inbox.end() || due->due > link_.now_) return false;
    event.kind = TransportEvent::Kind::Received;
    event.data = std::move(due->bytes);
    inbox.erase(due);
    TransportCounts& c = link_.counts_[static_cast<std::size_t>(side_)];
    c.bytesReceived += event.data.size();
    ++c.packetsReceived;
    return true;
  }
  void Send(PeerId, std::span<const std::uint8_t> bytes, bool reliable) override { link_.Post(side_, bytes, reliable); }
  void Flush() override {}
  void Disconnect(PeerId) override {}
  void Drop(PeerId) override {}
  TransportCounts Counts() const override { return link_.counts_[static_cast<std::size_t>(side_)]; }

 private:
  MemoryLink& link_;
  int side_;
};

// The generator would stay at zero for ever if it started there, so the lowest bit is set; seeds 2
// and 3 therefore give the same run.
MemoryLink::MemoryLink(Conditions conditions, std::uint64_t seed) : conditions_(conditions), random_(seed | 1) {
  ends_[0] = std::make_unique<Endpoint>(*this, 0);
  ends_[1] = std::make_unique<Endpoint>(*this, 1);
}

std::uint64_t MemoryLink::Random() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 7;
  random_ ^= random_ << 17;
  return random_;
}

void MemoryLink::Post(int from, std::span<const std::uint8_t> bytes, bool reliable) {
  if (bytes.size() > kMaxMessageBytes) return;
  TransportCounts& c = counts_[static_cast<std::size_t>(from)];
  // Counted before any loss, so the sender's count can exceed what the other end receives.
  c.bytesSent += bytes.size();
  ++c.packetsSent;
  if (down_ && !reliable) return;
  // With lossPercent 10 the remainders 0 to 9 are lost. Reliable datagrams draw no number here.
  if (!reliable && static_cast<int>(Random() % 100) < conditions_.lossPercent) return;
  std::int64_t delay = conditions_.delayMillis;
  if (conditions_.jitterMillis > 0) {
    // With jitterMillis 5 the remainder is 0 to 10, which shifts the delay by -5 to +5.
    delay += static_cast<std::int64_t>(Random() % static_cast<std::uint64_t>(2 * conditions_.jitterMillis + 1)) -
             conditions_.jitterMillis;
  }
  // A reliable datagram is late rather than lost, as a transport that resends it would make it.
  if (down_) delay += 1000;
  // Jitter larger than the delay could put the due time in the past; it is held at now.
  inbox_[static_cast<std::size_t>(1 - from)].push_back(Datagram{now_ + std::max<std::int64_t>(0, delay),
                                                                {bytes.begin(), bytes.end()}});
}

}  // namespace zb::net
