// SHA-256 and HMAC-SHA-256 against the published test vectors, including messages that end on
// and around the block's padding edge and messages fed in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/Sha256.h"

namespace zb::net {
namespace {

// The text's bytes without a terminating zero, which would change the digest.
std::vector<std::uint8_t> Of(const std::string& text) { return {text.begin(), text.end()}; }

// Two lower-case digits for each byte, high half first, to match how the expected values are
// written: 0xba gives 11 and 10, so "ba".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

TEST(Sha256, TheStandardsExamplesWholeAndInPieces) {
  const struct {
    std::string message, digest;
  } cases[] = {
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      // 56 bytes: the length no longer fits the block, so the padding takes a second one.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Each message is hashed in one call and again in pieces, and both must give the same digest.
  // The empty message never enters the inner loop, so there Finish is checked with no Update
  // before it.
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes = Of(c.message);
    EXPECT_EQ(Hex(HashOf(bytes)), c.digest) << c.message.size() << " bytes";
    // Fed 1, 2, 3, ... bytes at a time: the block boundaries fall everywhere.
    Sha256 pieces;
    // at moves on by the old n before n grows, so pieces start at 0, 1, 3, 6, 10 and so on. The
    // last is cut to what is left: 56 bytes go as 1 to 10 (55 bytes) and then 1. In the
    // million-byte message the pieces grow past a 64-byte block, so one Update must also handle
    // several blocks.
    for (std::size_t at = 0, n = 1; at < bytes.size(); at += n, ++n) {
      pieces.Update(std::span(bytes).subspan(at, std::min(n, bytes.size() - at)));
    }
    EXPECT_EQ(Hex(pieces.Finish()), c.digest) << c.message.size() << " bytes in pieces";
  }
}

TEST(HmacSha256, TheRfcTestCases) {
  std::vector<std::uint8_t> key25;
  // The key is the 25 bytes 0x01 to 0x19.
  for (std::uint8_t b = 1; b <= 25; ++b) key25.push_back(b);
  const struct {
    std::vector<std::uint8_t> key, data;
    std::string mac;
  } cases[] = {
      {std::vector<std::uint8_t>(20, 0x0b), Of("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Of("Jefe"), Of("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {key25, std::vector<std::uint8_t>(50, 0xcd), "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
      // Truncated to 128 bits, as the messages are.
      {std::vector<std::uint8_t>(20, 0x0c), Of("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
      // Keys longer than the block are hashed first.
      {std::vector<std::uint8_t>(131, 0xaa), Of("Test Using Larger Than Block-Size Key - Hash Key First"),
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {std::vector<std::uint8_t>(131, 0xaa),
       Of("This is a test using a larger than block-size key and a larger than block-size data. The key needs to be "
          "hashed before being used by the HMAC algorithm."),
       "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
  };
  for (const auto& c : cases) {
    const Digest256 mac = HmacOf(c.key, c.data);
    // Two hex digits stand for one byte, so the length of mac says how much of the result to
    // compare: 64 digits take all 32 bytes, and the truncated case's 32 digits take the first 16.
    EXPECT_EQ(Hex(std::span(mac).first(c.mac.size() / 2)), c.mac);
  }
}

TEST(SameBytes, EqualOnlyWhenLengthAndEveryByteAgree) {
  const std::vector<std::uint8_t> a = Of("abcdef");
  EXPECT_TRUE(SameBytes(a, Of("abcdef")));
  // A difference in the last byte and then in the first, so that a comparison skipping either end
  // would fail.
  EXPECT_FALSE(SameBytes(a, Of("abcdeg")));
  EXPECT_FALSE(SameBytes(a, Of("bbcdef")));
  // A shorter input that matches as far as it goes is still unequal, while two empty ones are
  // equal.
  EXPECT_FALSE(SameBytes(a, Of("abcde")));
  EXPECT_TRUE(SameBytes({}, {}));
}

}  // namespace
}  // namespace zb::net
