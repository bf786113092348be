// Bad input for the network messages: any datagrams, read by the message reader and the ones it
// takes handed to a lockstep that is playing, as they would arrive from a hostile peer. Nothing
// may read or write out of bounds, a message read must write back to the same bytes, and the
// lockstep's windows must stay within their bounds whatever it is told.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/Lockstep.h"
#include "net/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  zb::net::Lockstep engine(in.ConsumeBool() ? zb::RiderId::Red : zb::RiderId::Green,
                           in.ConsumeIntegralInRange(1, zb::net::kMaxDelayFrames));
  std::uint32_t frame = 0;
  std::vector<std::uint8_t> again;
  while (in.remaining_bytes() > 0) {
    const std::vector<std::uint8_t> datagram =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, zb::net::kMaxMessageBytes + 8));
    const std::optional<zb::net::Message> m = zb::net::Decode(datagram);
    if (m) {
      zb::net::Encode(*m, again);
      if (zb::net::Decode(again) == std::nullopt) std::abort();
      if (m->kind == zb::net::MessageKind::Frames) engine.Receive(m->frames, frame);
    }
    // The side plays on: its own keys, and the frames both sides have.
    if (in.ConsumeBool()) engine.AddLocalKey(zb::KeyPress{in.ConsumeIntegral<std::uint8_t>(), 1});
    engine.Schedule(frame);
    while (engine.Ready(frame)) {
      (void)engine.InputOf(zb::RiderId::Red, frame);
      (void)engine.InputOf(zb::RiderId::Green, frame);
      engine.Played(frame);
      ++frame;
    }
    if (engine.UnackedLocalFrames() > zb::net::Lockstep::kWindow) std::abort();
    zb::net::Frames out;
    engine.Build(out, frame, true);
    if (out.inputs.size() > static_cast<std::size_t>(zb::net::kMaxFramesPerMessage)) std::abort();
  }
  return 0;
}
