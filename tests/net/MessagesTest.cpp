// The messages: each kind read back as written, and every damaged or hostile datagram refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/Messages.h"

namespace zb::net {
namespace {

// Base message the tests below damage or resize, so it must stay one that decodes. Its three
// inputs cover an empty frame, a frame with keys and a frame with only a break. They take 7 bytes,
// a number the size check on runs relies on, and its round ends rise, 3 then 4.
Message SampleFrames() {
  Message m;
  m.kind = MessageKind::Frames;
  m.frames.ack = 70000;
  m.frames.first = 69990;
  FrameInput keys;
  keys.count = 2;
  keys.keys[0] = ExtendedKey(kScanUp);
  keys.keys[1] = CharKey(' ');
  FrameInput brk;
  brk.breakPressed = true;
  m.frames.inputs = {FrameInput{}, keys, brk};
  m.frames.roundAck = 3;
  m.frames.roundEnds = {RoundEnd{3, 0xDEADBEEF, 4}, RoundEnd{4, 7, 0}};
  m.frames.hasClock = true;
  m.frames.stamp = 65535;
  m.frames.echo = 12;
  m.frames.echoAge = 200;
  return m;
}

// One message of each kind, with fields set at their upper ends where that matters (stamp
// 0xFFFFFFFF, delay kMaxDelayFrames, code 255). A kind missing from this list is not covered by
// the round-trip test.
std::vector<Message> Samples() {
  std::vector<Message> all;
  Message m;
  m.kind = MessageKind::Hello;
  m.hello.gameVersion = "1.0.0";
  m.hello.nonce.fill(0xA5);
  m.hello.proof.fill(0x5A);
  all.push_back(m);
  m = {};
  m.kind = MessageKind::Refusal;
  m.refusal.reason = RefusalReason::Version;
  m.refusal.gameVersion = "1.2.3";
  all.push_back(m);
  m = {};
  m.kind = MessageKind::Ping;
  m.ping.stamp = 0xFFFFFFFF;
  all.push_back(m);
  // There is no reset here, so the Pong keeps the Ping's stamp of 0xFFFFFFFF.
  m.kind = MessageKind::Pong;
  all.push_back(m);
  m = {};
  m.kind = MessageKind::Welcome;
  m.welcome.seed = 0x0123456789ABCDEFull;
  m.welcome.delay = kMaxDelayFrames;
  m.welcome.nonce.fill(0xC3);
  all.push_back(m);
  all.push_back(SampleFrames());
  m = {};
  m.kind = MessageKind::Bye;
  m.bye.frames = 123456;
  m.bye.code = 255;
  m.bye.left = true;
  all.push_back(m);
  return all;
}

std::vector<std::uint8_t> Bytes(const Message& m) {
  std::vector<std::uint8_t> out;
  Encode(m, out);
  return out;
}

TEST(Messages, EveryKindReadsBackAsWrittenAndNoShorterOrLongerDatagramIsRead) {
  for (const Message& m : Samples()) {
    const std::vector<std::uint8_t> bytes = Bytes(m);
    const std::optional<Message> back = Decode(bytes);
    ASSERT_TRUE(back) << static_cast<int>(m.kind);
    // Read again, its encoding is the same bytes: every field came back.
    EXPECT_EQ(Bytes(*back), bytes);
    // Every proper prefix is tried, from the empty datagram to one byte short.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
      EXPECT_FALSE(Decode(std::span(bytes.data(), n))) << static_cast<int>(m.kind) << " cut to " << n;
    }
    // One spare zero byte is enough for refusal: for this protocol's messages the decoder must use
    // up the datagram exactly.
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer)) << static_cast<int>(m.kind);
  }
}

TEST(Messages, FieldsBeyondTheirLimitsAreRefused) {
  struct Case {
    const char* what;
    void (*damage)(Message&);
  };
  // Each case breaks one rule and leaves the rest sound. For the last one, three inputs from
  // 0xFFFFFFFE would be numbered 0xFFFFFFFE, 0xFFFFFFFF and 0x100000000, which no longer fits 32
  // bits.
  const Case cases[] = {
      {"too many frames", [](Message& m) { m.frames.inputs.resize(kMaxFramesPerMessage + 1); }},
      {"too many keys in a frame", [](Message& m) { m.frames.inputs[1].count = kMaxKeysPerFrame + 1; }},
      {"too many round ends",
       [](Message& m) {
         // Rounds 5, 6 and 7 follow 3 and 4 in order, so only the count of five is wrong.
         for (std::uint32_t r = 5; r < 8; ++r) m.frames.roundEnds.push_back(RoundEnd{r, 0, 0});
       }},
      {"round ends out of order", [](Message& m) { m.frames.roundEnds[1].round = 3; }},
      {"a delay beyond the limit", [](Message& m) { m.frames.roundEnds[0].nextDelay = kMaxDelayFrames + 1; }},
      {"frames past the last number", [](Message& m) { m.frames.first = 0xFFFFFFFE; }},
  };
  for (const Case& c : cases) {
    // A fresh sample for each case keeps one case's damage out of the next.
    Message m = SampleFrames();
    c.damage(m);
    EXPECT_FALSE(Decode(Bytes(m))) << c.what;
  }
  Message welcome;
  welcome.kind = MessageKind::Welcome;
  // A welcome needs a delay of at least 1, whereas a round end may carry 0, as the sample's second
  // one does.
  welcome.welcome.delay = 0;
  EXPECT_FALSE(Decode(Bytes(welcome))) << "a delay of 0";
  Message hello;
  hello.kind = MessageKind::Hello;
  // Empty, one byte over the limit, and holding a space: each is refused.
  for (const std::string& version : {std::string(), std::string(kMaxVersionBytes + 1, '1'), std::string("1 0")}) {
    hello.hello.gameVersion = version;
    EXPECT_FALSE(Decode(Bytes(hello))) << "version '" << version << "'";
  }
}

TEST(Messages, ByteLevelDamageIsRefused) {
  const std::vector<std::uint8_t> good = Bytes(SampleFrames());
  // Header: magic, protocol, kind; then the flags byte.
  auto damaged = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> b = good;
    b[at] = value;
    return b;
  };
  EXPECT_FALSE(Decode(damaged(0, 0x00))) << "magic";
  EXPECT_FALSE(Decode(damaged(1, kProtocolVersion + 1))) << "another protocol's frames";
  EXPECT_FALSE(Decode(damaged(2, 99))) << "unknown kind";
  EXPECT_FALSE(Decode(damaged(3, 0x80))) << "unknown flags";
  // A frame number of six bytes, and one of five that overflows 32 bits.
  std::vector<std::uint8_t> six = {good[0], good[1], good[2], 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
  // Each byte carries seven bits and its top bit says another follows, so 32 bits never need more
  // than five bytes.
  EXPECT_FALSE(Decode(six));
  // Four 0xFF bytes give 28 bits and 0x1F adds five more, 33 in all; a fifth byte may be at most
  // 0x0F.
  std::vector<std::uint8_t> big = {good[0], good[1], good[2], 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0, 0};
  EXPECT_FALSE(Decode(big));
  EXPECT_FALSE(Decode(std::vector<std::uint8_t>(kMaxMessageBytes + 1, 0xB7)));
}

TEST(Messages, AHelloOrRefusalOfAnotherProtocolIsStillReadSoVersionsCanMeet) {
  Message hello;
  hello.kind = MessageKind::Hello;
  hello.hello.protocol = kProtocolVersion + 1;
  hello.hello.gameVersion = "2.0.0";
  const std::optional<Message> back = Decode(Bytes(hello));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->hello.protocol, kProtocolVersion + 1);
  EXPECT_EQ(back->hello.gameVersion, "2.0.0");
  // The hello of the first protocol, which carried the code as text after the version: its
  // version still reads, and so does its refusal.
  const std::vector<std::uint8_t> first = {0xB7, 1, 1, 3, '1', '.', '0', 6, 'A', 'B', 'C', 'D', 'E', 'F'};
  // The seven bytes after the version, a length of 6 and the code, are passed over here, though an
  // extra byte in a message of the current protocol is refused.
  const std::optional<Message> old = Decode(first);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->hello.protocol, 1);
  EXPECT_EQ(old->hello.gameVersion, "1.0");
  const std::vector<std::uint8_t> refusal = {0xB7, 1, 2, 3, 3, '1', '.', '0'};
  ASSERT_TRUE(Decode(refusal));
  EXPECT_EQ(Decode(refusal)->refusal.reason, RefusalReason::Version);
}

TEST(Messages, RunsOfEmptyFramesTakeOneByteAndNeverOverrunTheCount) {
  Message m = SampleFrames();
  m.frames.inputs.assign(kMaxFramesPerMessage, FrameInput{});
  m.frames.inputs[40].count = 1;
  m.frames.inputs[40].keys[0] = CharKey('w');
  const std::vector<std::uint8_t> bytes = Bytes(m);
  const std::optional<Message> back = Decode(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->frames.inputs.size(), m.frames.inputs.size());
  for (std::size_t i = 0; i < m.frames.inputs.size(); ++i) EXPECT_TRUE(back->frames.inputs[i] == m.frames.inputs[i]) << i;
  // 40 empty frames, one with a key, 23 empty: a run byte, a frame of one key, a run byte.
  EXPECT_EQ(bytes.size(), Bytes(SampleFrames()).size() - 7 + 1 + 3 + 1);
  // A run longer than the frames the message holds.
  Message two = SampleFrames();
  two.frames.inputs.assign(2, FrameInput{});
  std::vector<std::uint8_t> b = Bytes(two);
  // The search skips the four header and flag bytes and takes the first 0x41, so no field written
  // before the inputs may encode to that byte; the sample's numbers do not.
  const auto run = std::find(b.begin() + 4, b.end(), std::uint8_t{0x41});  // a run of two
  ASSERT_NE(run, b.end());
  *run = 0x42;  // a run of three
  // The message still announces two frames, so a run of three would write past them.
  EXPECT_FALSE(Decode(b));
}

TEST(Messages, TheLargestFramesMessageFitsOneDatagram) {
  Message m = SampleFrames();
  FrameInput full;
  full.count = kMaxKeysPerFrame;
  full.breakPressed = true;
  // No frame is empty, so none shrinks into a run.
  m.frames.inputs.assign(kMaxFramesPerMessage, full);
  m.frames.roundEnds.clear();
  for (std::uint32_t r = 0; r < kMaxRoundEndsPerMessage; ++r) m.frames.roundEnds.push_back(RoundEnd{0xFFFFFFF0 + r, 1, 1});
  // High numbers take the full five bytes each, yet leave room for the frames that follow first,
  // so the message stays valid.
  m.frames.first = m.frames.ack = m.frames.roundAck = 0xFFFFFF00;
  const std::vector<std::uint8_t> bytes = Bytes(m);
  EXPECT_LE(bytes.size() + kSealBytes, kMaxMessageBytes) << "sealed, too";
  // Counts exactly at their limits are accepted; only one more is refused.
  EXPECT_TRUE(Decode(bytes));
}

}  // namespace
}  // namespace zb::net
