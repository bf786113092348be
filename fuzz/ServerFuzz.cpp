// Bad input for the match server's own readers: any bytes read as a request and a reply (a
// request read must write back to the same bytes), and a stream of messages from a few clients
// of any address into the hub, with the clock moving, as hostile clients would send them. Nothing
// may read or write out of bounds, and before a client is paired it is never sent more bytes
// than it sent.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "lobby/Framing.h"
#include "server/Hub.h"

namespace {

struct CountingLink final : zb::server::Link {
  std::size_t sent = 0, received = 0;
  bool paired = false, closed = false;
  void Send(std::span<const std::uint8_t> bytes, bool) override {
    if (const auto reply = zb::server::DecodeReply(bytes); reply && reply->kind == zb::server::ReplyKind::Paired) {
      paired = true;
    }
    if (!paired) sent += bytes.size();
  }
  void Close(zb::server::Reason) override { closed = true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zb::server;
  if (const auto request = DecodeRequest({data, size})) {
    if (EncodeRequest(*request) != std::vector<std::uint8_t>(data, data + size)) std::abort();
  }
  if (const auto reply = DecodeReply({data, size})) {
    if (EncodeReply(*reply) != std::vector<std::uint8_t>(data, data + size)) std::abort();
  }

  FuzzedDataProvider in(data, size);
  Limits limits;
  limits.connectionsPerAddress = 3;
  limits.matchesPerAddress = 2;
  limits.wrongCodesPerMinute = 3;
  limits.messagesPerSecond = 20;
  std::uint32_t counter = 0;
  Hub hub(limits, [&counter] { return counter++; }, [](const std::string&) {});
  std::map<ClientId, std::unique_ptr<CountingLink>> links;
  std::vector<ClientId> ids;
  std::int64_t now = 0;
  std::string lastCode = "0000000000";
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        auto link = std::make_unique<CountingLink>();
        const std::string address = "10.0.0." + std::to_string(in.ConsumeIntegralInRange(0, 3));
        if (const auto id = hub.Open(*link, address, now)) {
          links[*id] = std::move(link);
          ids.push_back(*id);
        }
        break;
      }
      case 1:
      case 2: {
        if (ids.empty()) break;
        const ClientId id = ids[in.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)];
        std::vector<std::uint8_t> bytes;
        if (in.ConsumeBool()) {
          bytes = EncodeRequest({.kind = in.ConsumeBool() ? RequestKind::Create : RequestKind::Join, .code = lastCode});
        } else {
          bytes = in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, 1300));
        }
        links[id]->received += bytes.size();
        hub.Receive(id, bytes, in.ConsumeBool(), now);
        for (const auto& [other, link] : links) {
          if (!link->paired && link->sent > link->received) std::abort();
          (void)other;
        }
        break;
      }
      case 3:
        if (!ids.empty()) hub.Closed(ids[in.ConsumeIntegralInRange<std::size_t>(0, ids.size() - 1)]);
        break;
      case 4:
        now += in.ConsumeIntegralInRange<std::int64_t>(0, 20 * 60'000);
        hub.Tick(now);
        break;
      default: {
        const std::string code = in.ConsumeBytesAsString(kCodeLetters);
        if (IsCode(code)) lastCode = code;
        break;
      }
    }
  }
  hub.Stop();
  if (hub.Connections() != 0 || hub.Matches() != 0 || hub.Players() != 0) std::abort();
  return 0;
}
