// The messages two copies of the game exchange to play one match, and their reader. Every message
// is one datagram: a header (magic, protocol version, kind) and the kind's fields, little-endian,
// frame numbers as variable-length integers (7 bits a byte), since a packet goes every frame.
// The reader checks every size, count and frame number before it uses it, and a message that is
// short, long, out of range or of another protocol is refused as a whole: nothing from outside is
// trusted. The header, and the version text that opens Hello and Refusal, never change between
// versions, so two different versions can always tell each other which they are. Every message
// of a match (all but Hello, Refusal, Ping and Pong) goes sealed by the match's key (MatchKey.h),
// which adds kSealBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"

namespace zb::net {

constexpr std::uint8_t kProtocolVersion = 2;
// Bytes of the largest message: well inside one unfragmented datagram.
constexpr std::size_t kMaxMessageBytes = 1200;
// A frame carries at most this many key presses of one side (the console's queue holds 16 in all).
constexpr int kMaxKeysPerFrame = 8;
// A Frames message carries at most this many consecutive frames.
constexpr int kMaxFramesPerMessage = 64;
// ... and at most this many round ends.
constexpr int kMaxRoundEndsPerMessage = 4;
constexpr std::size_t kMaxVersionBytes = 32;
constexpr std::size_t kJoinCodeBytes = 6;
// The random values each side brings to the meeting, and the joiner's proof that it holds the
// join code (the code itself never travels).
constexpr std::size_t kNonceBytes = 16;
constexpr std::size_t kProofBytes = 16;
using Nonce = std::array<std::uint8_t, kNonceBytes>;
using Proof = std::array<std::uint8_t, kProofBytes>;
// What a seal adds to a message: its sequence number and its tag.
constexpr std::size_t kSealBytes = 4 + 16;
// The input delay, in frames, is always within 1 .. kMaxDelayFrames.
constexpr int kMaxDelayFrames = 32;

// One side's input for one frame: the key presses that enter the queue, and Ctrl-Break.
struct FrameInput {
  std::uint8_t count = 0;
  bool breakPressed = false;
  std::array<KeyPress, kMaxKeysPerFrame> keys{};
  bool Empty() const { return count == 0 && !breakPressed; }
  bool operator==(const FrameInput& other) const;
};

// A round's end as one side saw it: the checksum of the surface at the first wait after the
// round's last tick, and (from the host) the input delay for the next round.
struct RoundEnd {
  std::uint32_t round = 0;  // 0 for the first round
  std::uint32_t checksum = 0;
  std::uint8_t nextDelay = 0;  // 0 from the joiner: it only follows
  bool operator==(const RoundEnd&) const = default;
};

enum class MessageKind : std::uint8_t {
  Hello = 1,    // joiner to host: who I am, and proof that I was given the code
  Refusal = 2,  // host to joiner: why not
  Ping = 3,     // host to joiner: measuring the round trip before play
  Pong = 4,     // joiner to host: the ping's stamp back
  Welcome = 5,  // host to joiner: the match's seed and first input delay (the first sealed one)
  Frames = 6,   // either way, through the match: keys, acknowledgements, round ends, clocks
  Bye = 7,      // either way: this side's game has ended
};

enum class RefusalReason : std::uint8_t { WrongCode = 1, Full = 2, Version = 3 };

struct Hello {
  std::uint8_t protocol = kProtocolVersion;
  std::string gameVersion;  // at most kMaxVersionBytes, printable ASCII
  Nonce nonce{};            // the joiner's, fresh for each meeting
  Proof proof{};            // HelloProof(code, nonce)
};

struct Refusal {
  std::uint8_t protocol = kProtocolVersion;
  RefusalReason reason = RefusalReason::WrongCode;
  std::string gameVersion;  // the host's
};

struct Ping {
  std::uint32_t stamp = 0;
};

struct Welcome {
  std::uint64_t seed = 0;
  std::uint8_t delay = 1;  // 1 .. kMaxDelayFrames
  Nonce nonce{};           // the host's, fresh for each meeting: with the joiner's, keys the match
};

struct Frames {
  // Frames of the receiver that the sender holds: all those below `ack`.
  std::uint32_t ack = 0;
  // The sender's frames [first, first + inputs.size()).
  std::uint32_t first = 0;
  std::vector<FrameInput> inputs;  // at most kMaxFramesPerMessage
  // Round ends of the receiver that the sender holds: all those below `roundAck`.
  std::uint32_t roundAck = 0;
  std::vector<RoundEnd> roundEnds;  // at most kMaxRoundEndsPerMessage, rounds in rising order
  // Clocks, in some messages only: the sender's milliseconds now (modulo 2^16), the last such
  // stamp it received from the receiver, and how many milliseconds ago it received it (at most
  // 255), for the round trip; and how long before they were needed the receiver's frames reach
  // the sender of late, in milliseconds (0 .. 255), so the two can keep their ticks in phase.
  bool hasClock = false;
  std::uint16_t stamp = 0;
  std::uint16_t echo = 0;
  std::uint8_t echoAge = 0;
  std::uint8_t slack = 0;
};

struct Bye {
  std::uint32_t frames = 0;  // frames the sender's game played before it ended
  std::uint8_t code = 0;     // its exit code
  bool left = false;         // the person left (closed the window), not the game's own end
};

struct Message {
  MessageKind kind = MessageKind::Frames;
  Hello hello;
  Refusal refusal;
  Ping ping;  // Ping and Pong
  Welcome welcome;
  Frames frames;
  Bye bye;
};

// Appends the encoded message to `out` (cleared first). The message must be sound: counts within
// their limits. Returns the size.
std::size_t Encode(const Message& message, std::vector<std::uint8_t>& out);

// Reads one unsealed message. Empty when it is not a sound message of this protocol; but a Hello
// or a Refusal of another protocol version is read as far as its version (what the handshake
// needs), whatever follows.
std::optional<Message> Decode(std::span<const std::uint8_t> bytes);

// A version string is sound when it is 1 .. kMaxVersionBytes of printable ASCII.
bool SoundText(const std::string& text, std::size_t maxBytes);

}  // namespace zb::net
