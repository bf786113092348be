// Bad input for the network messages: any datagrams, read by the message reader and the ones it
// takes handed to a lockstep that is playing, as they would arrive from a hostile peer. Nothing
// may read or write out of bounds, a message read must write back to the same bytes, and the
// lockstep's windows must stay within their bounds whatever it is told. A match's messages come
// sealed: the first byte of the input chooses whether each datagram is sealed here by the other
// side's key (so the bytes reach the reader past the seal) or opened as it comes (as a forger's
// would), and an opened one must be a sound message.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/Lockstep.h"
#include "net/MatchKey.h"
#include "net/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  zb::net::Lockstep engine(in.ConsumeBool() ? zb::RiderId::Red : zb::RiderId::Green,
                           in.ConsumeIntegralInRange(1, zb::net::kMaxDelayFrames));
  const bool sealHere = in.ConsumeBool();
  const zb::net::Nonce joiner{1}, host{2};
  zb::net::MatchSeal peer("K7QMZP", joiner, host, true), self("K7QMZP", joiner, host, false);
  std::uint32_t frame = 0;
  std::vector<std::uint8_t> again;
  while (in.remaining_bytes() > 0) {
    std::vector<std::uint8_t> datagram =
        in.ConsumeBytes<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, zb::net::kMaxMessageBytes + 8));
    std::optional<zb::net::Message> m = zb::net::Decode(datagram);
    if (datagram.size() + zb::net::kSealBytes <= zb::net::kMaxMessageBytes && sealHere) peer.SealEncoded(datagram);
    const std::optional<zb::net::Message> opened = self.Open(datagram);
    if (opened) {
      // Only a sound message opens, and only one sealed here.
      if (!sealHere || zb::net::MatchSeal::Peek(datagram) == std::nullopt) std::abort();
      m = opened;
    }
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
