// The seal on a match's messages: what the other side of this meeting sealed opens once, and
// nothing else does: no altered byte, no other code or nonce, no message of this side sent back,
// no copy, nothing from too far back.
#include <gtest/gtest.h>

#include <vector>

#include "net/MatchKey.h"

namespace zb::net {
namespace {

Nonce Filled(std::uint8_t b) {
  Nonce n{};
  n.fill(b);
  return n;
}

struct Pair {
  MatchSeal host{"K7QMZP", Filled(1), Filled(2), true};
  MatchSeal joiner{"K7QMZP", Filled(1), Filled(2), false};
};

std::vector<std::uint8_t> SealedFrames(MatchSeal& seal, std::uint32_t ack) {
  Message m;
  m.kind = MessageKind::Frames;
  m.frames.ack = ack;
  m.frames.inputs.resize(3);
  m.frames.roundEnds = {RoundEnd{0, 0xABCD, 2}};
  std::vector<std::uint8_t> out;
  seal.Seal(m, out);
  return out;
}

TEST(MatchSeal, OpensWhatTheOtherSideSealedAndNothingAlteredOrKeyedOtherwise) {
  Pair p;
  const std::vector<std::uint8_t> good = SealedFrames(p.host, 7);
  // Every byte, the message's, the sequence number's and the tag's, counts.
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::vector<std::uint8_t> bad = good;
    bad[at] ^= 0x01;
    EXPECT_FALSE(p.joiner.Open(bad)) << "byte " << at;
  }
  EXPECT_FALSE(p.joiner.Open(std::span(good).first(good.size() - 1)));
  EXPECT_FALSE(p.host.Open(good)) << "its own message sent back";
  for (MatchSeal other : {MatchSeal("K7QMZQ", Filled(1), Filled(2), false), MatchSeal("K7QMZP", Filled(3), Filled(2), false),
                          MatchSeal("K7QMZP", Filled(1), Filled(3), false), MatchSeal()}) {
    EXPECT_FALSE(other.Open(good));
  }
  const std::optional<Message> m = p.joiner.Open(good);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->frames.ack, 7u);
  EXPECT_EQ(m->frames.roundEnds.front().checksum, 0xABCDu);
  // Both ways: the joiner's messages open at the host.
  EXPECT_TRUE(p.host.Open(SealedFrames(p.joiner, 1)));
  // An unsealed message, however sound, is not opened.
  std::vector<std::uint8_t> plain;
  Encode(*m, plain);
  EXPECT_FALSE(p.joiner.Open(plain));
}

TEST(MatchSeal, EachMessageOpensOnceInAnyOrderWithinTheWindow) {
  Pair p;
  std::vector<std::vector<std::uint8_t>> sent;
  for (std::uint32_t i = 0; i < 200; ++i) sent.push_back(SealedFrames(p.host, i));
  // Sequence numbers 1 .. 200. Late ones within the window still open, once.
  EXPECT_TRUE(p.joiner.Open(sent[10]));
  EXPECT_TRUE(p.joiner.Open(sent[3]));
  EXPECT_FALSE(p.joiner.Open(sent[3]));
  EXPECT_FALSE(p.joiner.Open(sent[10]));
  EXPECT_TRUE(p.joiner.Open(sent[9]));
  // A jump ahead leaves those more than the window behind it closed for good.
  const std::size_t far = 10 + MatchSeal::kReplayWindow;
  EXPECT_TRUE(p.joiner.Open(sent[far]));
  EXPECT_FALSE(p.joiner.Open(sent[10])) << "taken already";
  EXPECT_FALSE(p.joiner.Open(sent[far - MatchSeal::kReplayWindow])) << "just out of the window";
  EXPECT_TRUE(p.joiner.Open(sent[far - MatchSeal::kReplayWindow + 1])) << "just inside it";
  EXPECT_TRUE(p.joiner.Open(sent[199]));
  EXPECT_FALSE(p.joiner.Open(sent[far]));
  EXPECT_TRUE(p.joiner.Open(sent[198]));
}

TEST(MatchSeal, TheProofHoldsOnlyForTheCodeAndNonceItWasMadeFrom) {
  const Proof proof = HelloProof("K7QMZP", Filled(9));
  EXPECT_TRUE(ProofHolds("K7QMZP", Filled(9), proof));
  EXPECT_FALSE(ProofHolds("K7QMZQ", Filled(9), proof));
  EXPECT_FALSE(ProofHolds("K7QMZP", Filled(8), proof));
  EXPECT_NE(FreshNonce(), FreshNonce());
}

}  // namespace
}  // namespace zb::net
