// Writing and reading the messages: a small cursor over the datagram that fails once and stays
// failed, so every field is read through one bounds check.
#include "net/Messages.h"

#include <algorithm>

namespace zb::net {
namespace {

// Turns a Message into bytes and back. Encode writes a three-byte header (mark, protocol, kind)
// through a Writer and then the fields of that kind; Decode reads the same order through a Reader,
// so a field changed on one side must change on the other. Frames messages have their own pair,
// WriteFrames and ReadFrames, which pack runs of empty frames and leave out blocks that a flags
// byte says are absent. Range checks sit beside the reads, and Decode yields a message only when
// each of them held.
constexpr std::uint8_t kMagic = 0xB7;
constexpr std::uint8_t kHasRounds = 1, kHasClock = 2;
// Each frame of a Frames message starts with a byte: the number of keys (0 .. 8) and the break
// bit; or, with the run bit alone, a run of 1 .. 64 empty frames (most frames are empty, and a
// message repeats every frame not yet acknowledged).
constexpr std::uint8_t kBreakBit = 0x80;
constexpr std::uint8_t kRunBit = 0x40;
constexpr std::uint8_t kCountMask = 0x0F;
constexpr std::uint8_t kRunMask = 0x3F;

// Appends to the caller's vector, held by reference, so that vector must outlive the Writer.
// Numbers go out low byte first whatever the machine's own order.
class Writer {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
  void U8(std::uint8_t v) { out_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(static_cast<std::uint16_t>(v));
    U16(static_cast<std::uint16_t>(v >> 16));
  }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v));
    U32(static_cast<std::uint32_t>(v >> 32));
  }
  // Seven bits a byte, lowest group first, the top bit saying that more follow. 300 goes as 0xAC
  // 0x02, and values below 128 take one byte.
  void Var(std::uint32_t v) {
    while (v >= 0x80) {
      U8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    U8(static_cast<std::uint8_t>(v));
  }
  // The length has one byte, so the text must be no longer than 255 bytes.
  void Text(const std::string& s) {
    U8(static_cast<std::uint8_t>(s.size()));
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void Bytes(std::span<const std::uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

 private:
  std::vector<std::uint8_t>& out_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return ok_ && at_ == bytes_.size(); }
  std::uint8_t U8() {
    // A failed read yields 0 and does not move the cursor, so callers may read several fields and
    // ask ok() once afterwards.
    if (!ok_ || at_ >= bytes_.size()) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  std::uint16_t U16() {
    // The low half is read in a statement of its own because C++ does not fix which operand of |
    // is evaluated first. U32 and U64 do likewise.
    const std::uint16_t lo = U8();
    return static_cast<std::uint16_t>(lo | (U8() << 8));
  }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    return lo | (static_cast<std::uint32_t>(U16()) << 16);
  }
  std::uint64_t U64() {
    const std::uint64_t lo = U32();
    return lo | (static_cast<std::uint64_t>(U32()) << 32);
  }
  // At most five bytes, and a value that fits 32 bits.
  std::uint32_t Var() {
    // Five groups of seven make 35 bits, so the sum is kept in 64 and compared before it is
    // narrowed.
    std::uint64_t v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const std::uint8_t b = U8();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        if (v > 0xFFFFFFFFull) ok_ = false;
        return ok_ ? static_cast<std::uint32_t>(v) : 0;
      }
    }
    ok_ = false;
    return 0;
  }
  // A length-prefixed text of at most `maxBytes`, checked to be printable.
  std::string Text(std::size_t maxBytes) {
    const std::size_t n = U8();
    // at_ never passes the end, so the subtraction cannot wrap.
    if (!ok_ || n > maxBytes || bytes_.size() - at_ < n) {
      ok_ = false;
      return {};
    }
    std::string s(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                  bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + n));
    at_ += n;
    if (!SoundText(s, maxBytes)) ok_ = false;
    return s;
  }
  // No length travels with these bytes: the size of `out` decides how many are taken, and on
  // failure `out` is left as it was.
  void Bytes(std::span<std::uint8_t> out) {
    if (!ok_ || bytes_.size() - at_ < out.size()) {
      ok_ = false;
      return;
    }
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), out.size(), out.begin());
    at_ += out.size();
  }
  // For a value that was read whole but lies outside its range; it then counts like a datagram
  // that ended early.
  void Fail() { ok_ = false; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void WriteFrames(Writer& w, const Frames& f) {
  // With nothing acknowledged and no round ends, the whole block is left out and costs only its
  // clear flag bit.
  const bool rounds = f.roundAck != 0 || !f.roundEnds.empty();
  w.U8(static_cast<std::uint8_t>((rounds ? kHasRounds : 0) | (f.hasClock ? kHasClock : 0)));
  w.Var(f.first);
  w.Var(f.ack);
  // One byte is enough because Lockstep::Build caps the list at kMaxFramesPerMessage, the same
  // bound ReadFrames enforces.
  w.U8(static_cast<std::uint8_t>(f.inputs.size()));
  for (std::size_t i = 0; i < f.inputs.size();) {
    const FrameInput& input = f.inputs[i];
    if (input.Empty()) {
      std::size_t run = 1;
      while (i + run < f.inputs.size() && run <= kRunMask && f.inputs[i + run].Empty()) ++run;
      // The length goes as one less, so 64 fits in six bits. A hundred empty frames take two
      // bytes: 0x7F for 64 and 0x63 for the other 36.
      w.U8(static_cast<std::uint8_t>(kRunBit | (run - 1)));
      i += run;
      continue;
    }
    w.U8(static_cast<std::uint8_t>(input.count | (input.breakPressed ? kBreakBit : 0)));
    for (int k = 0; k < input.count; ++k) {
      w.U8(input.keys[static_cast<std::size_t>(k)].character);
      w.U8(input.keys[static_cast<std::size_t>(k)].scanCode);
    }
    ++i;
  }
  if (rounds) {
    w.Var(f.roundAck);
    w.U8(static_cast<std::uint8_t>(f.roundEnds.size()));
    for (const RoundEnd& r : f.roundEnds) {
      w.Var(r.round);
      w.U32(r.checksum);
      w.U8(r.nextDelay);
    }
  }
  if (f.hasClock) {
    w.U16(f.stamp);
    w.U16(f.echo);
    w.U8(f.echoAge);
    w.U8(f.slack);
  }
}

bool ReadFrames(Reader& r, Frames& f) {
  const std::uint8_t flags = r.U8();
  // An unknown flag would mean a block of unknown length, so the message is refused.
  if ((flags & ~(kHasRounds | kHasClock)) != 0) return false;
  f.first = r.Var();
  f.ack = r.Var();
  const int count = r.U8();
  if (count > kMaxFramesPerMessage) return false;
  // The last frame's number must not wrap around.
  if (static_cast<std::uint64_t>(f.first) + static_cast<std::uint64_t>(count) > 0xFFFFFFFFull) return false;
  // Sized only after the count was checked, and filled with empty frames, so a run needs nothing
  // written.
  f.inputs.assign(static_cast<std::size_t>(count), FrameInput{});
  for (std::size_t i = 0; i < f.inputs.size(); ++i) {
    const std::uint8_t head = r.U8();
    if ((head & (kBreakBit | kRunBit)) == kRunBit) {
      const std::size_t run = (head & kRunMask) + 1u;
      if (run > f.inputs.size() - i) return false;
      i += run - 1;  // the frames are empty already
      continue;
    }
    // Refuses the run and break bits together, as in 0xC0, and the two bits that have no meaning
    // in a key head.
    if ((head & ~(kBreakBit | kCountMask)) != 0) return false;
    FrameInput& input = f.inputs[i];
    input.count = head & kCountMask;
    input.breakPressed = (head & kBreakBit) != 0;
    // The mask lets through up to 15, so this must come before the loop that indexes keys.
    if (input.count > kMaxKeysPerFrame) return false;
    for (int k = 0; k < input.count; ++k) {
      KeyPress& key = input.keys[static_cast<std::size_t>(k)];
      key.character = r.U8();
      key.scanCode = r.U8();
    }
    if (!r.ok()) return false;
  }
  if ((flags & kHasRounds) != 0) {
    f.roundAck = r.Var();
    const int rounds = r.U8();
    if (rounds > kMaxRoundEndsPerMessage) return false;
    f.roundEnds.resize(static_cast<std::size_t>(rounds));
    for (std::size_t i = 0; i < f.roundEnds.size(); ++i) {
      RoundEnd& end = f.roundEnds[i];
      end.round = r.Var();
      end.checksum = r.U32();
      end.nextDelay = r.U8();
      if (end.nextDelay > kMaxDelayFrames) return false;
      // Strictly rising rounds matter to Lockstep::Receive, which checks only the front one
      // against what it expects and then takes them in order.
      if (i > 0 && end.round <= f.roundEnds[i - 1].round) return false;
    }
  }
  f.hasClock = (flags & kHasClock) != 0;
  if (f.hasClock) {
    f.stamp = r.U16();
    f.echo = r.U16();
    f.echoAge = r.U8();
    f.slack = r.U8();
  }
  return r.ok();
}

}  // namespace

// Keys beyond `count` are ignored, so leftovers in unused slots do not make two inputs differ.
bool FrameInput::operator==(const FrameInput& other) const {
  return count == other.count && breakPressed == other.breakPressed &&
         std::equal(keys.begin(), keys.begin() + count, other.keys.begin());
}

bool SoundText(const std::string& text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return false;
  // Space is refused too. Bytes from 128 up fail whether char is signed (negative) or unsigned
  // (too large).
  return std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

// Clears `out` first; MatchSeal::Seal then appends its number and tag to the same buffer.
std::size_t Encode(const Message& m, std::vector<std::uint8_t>& out) {
  out.clear();
  Writer w(out);
  w.U8(kMagic);
  const bool versionedByField = m.kind == MessageKind::Hello || m.kind == MessageKind::Refusal;
  w.U8(versionedByField ? (m.kind == MessageKind::Hello ? m.hello.protocol : m.refusal.protocol)
                        : kProtocolVersion);
  w.U8(static_cast<std::uint8_t>(m.kind));
  switch (m.kind) {
    case MessageKind::Hello:
      w.Text(m.hello.gameVersion);
      w.Bytes(m.hello.nonce);
      w.Bytes(m.hello.proof);
      break;
    case MessageKind::Refusal:
      w.U8(static_cast<std::uint8_t>(m.refusal.reason));
      w.Text(m.refusal.gameVersion);
      break;
    case MessageKind::Ping:
    case MessageKind::Pong:
      w.U32(m.ping.stamp);
      break;
    case MessageKind::Welcome:
      w.U64(m.welcome.seed);
      w.U8(m.welcome.delay);
      w.Bytes(m.welcome.nonce);
      break;
    case MessageKind::Frames:
      WriteFrames(w, m.frames);
      break;
    case MessageKind::Bye:
      w.Var(m.bye.frames);
      w.U8(m.bye.code);
      w.U8(m.bye.left ? 1 : 0);
      break;
  }
  return out.size();
}

// MatchSeal::Peek calls this before any tag is checked, so it must stand arbitrary bytes. `bytes`
// must hold the message alone, since a seal left on would fail the check for the end.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxMessageBytes) return std::nullopt;
  Reader r(bytes);
  if (r.U8() != kMagic) return std::nullopt;
  const std::uint8_t protocol = r.U8();
  const std::uint8_t kind = r.U8();
  if (!r.ok()) return std::nullopt;
  Message m;
  // The byte may name no kind at all; the switch's default refuses it.
  m.kind = static_cast<MessageKind>(kind);
  // Only Hello and Refusal are read from another protocol: they are how versions meet.
  if (protocol != kProtocolVersion && m.kind != MessageKind::Hello && m.kind != MessageKind::Refusal) {
    return std::nullopt;
  }
  switch (m.kind) {
    case MessageKind::Hello:
      m.hello.protocol = protocol;
      m.hello.gameVersion = r.Text(kMaxVersionBytes);
      // Another protocol's hello is read for its version alone: what follows is its own.
      if (protocol != kProtocolVersion) return r.ok() ? std::optional<Message>(m) : std::nullopt;
      r.Bytes(m.hello.nonce);
      r.Bytes(m.hello.proof);
      break;
    case MessageKind::Refusal: {
      m.refusal.protocol = protocol;
      const std::uint8_t reason = r.U8();
      if (reason < 1 || reason > 3) r.Fail();
      m.refusal.reason = static_cast<RefusalReason>(reason);
      m.refusal.gameVersion = r.Text(kMaxVersionBytes);
      // Leaves before the check for the end, so another protocol's refusal may carry more after
      // its version.
      if (protocol != kProtocolVersion) return r.ok() ? std::optional<Message>(m) : std::nullopt;
      break;
    }
    case MessageKind::Ping:
    case MessageKind::Pong:
      m.ping.stamp = r.U32();
      break;
    case MessageKind::Welcome:
      m.welcome.seed = r.U64();
      m.welcome.delay = r.U8();
      if (m.welcome.delay < 1 || m.welcome.delay > kMaxDelayFrames) r.Fail();
      r.Bytes(m.welcome.nonce);
      break;
    case MessageKind::Frames:
      // The result must be looked at here: ReadFrames can refuse a value while the Reader itself
      // is still ok.
      if (!ReadFrames(r, m.frames)) return std::nullopt;
      break;
    case MessageKind::Bye: {
      m.bye.frames = r.Var();
      m.bye.code = r.U8();
      const std::uint8_t left = r.U8();
      if (left > 1) r.Fail();
      m.bye.left = left == 1;
      break;
    }
    default:
      return std::nullopt;
  }
  // Catches both a failure noted earlier and bytes left over after the last field.
  if (!r.AtEnd()) return std::nullopt;
  return m;
}

}  // namespace zb::net
