// SHA-256 as the standard defines it (eight 32-bit words of state, 64 rounds a 64-byte block,
// big-endian words), and HMAC on it.
#include "net/Sha256.h"

#include <algorithm>

namespace zb::net {
namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Holds for n from 1 to 31: with n = 0 the left shift would be by 32, which is undefined for a
// 32-bit value. The callers here pass constants from 2 to 25.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Folds one block into state_. It reads exactly 64 bytes from `block`, so Update calls it only
// when block_ is full.
void Sha256::Compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
           (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
  }
  // Each word builds on earlier ones, so the order matters: w[16] comes from w[0], w[1], w[9] and
  // w[14]. The sums wrap modulo 2^32, as the algorithm requires.
  for (std::size_t i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (std::size_t i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // Moves from h down to a, so that each variable takes its neighbour's old value; t1 and t2
    // were worked out before any of them changed.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The rounds' result is added to the state from before the block, which chains each block to
  // those before it.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

void Sha256::Update(std::span<const std::uint8_t> bytes) {
  totalBytes_ += bytes.size();
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Takes what fits in the block: with 60 bytes held and 10 arriving, 4 complete the block and
    // are compressed, then 6 start the next one.
    const std::size_t take = std::min(block_.size() - blockUsed_, bytes.size() - at);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), take,
                block_.begin() + static_cast<std::ptrdiff_t>(blockUsed_));
    blockUsed_ += take;
    at += take;
    if (blockUsed_ == block_.size()) {
      Compress(block_.data());
      blockUsed_ = 0;
    }
  }
}

// Pads through Update and so changes the state: a second call, or more data afterwards, would hash
// the padding as part of the message.
Digest256 Sha256::Finish() {
  // Taken before the padding, because Update counts those bytes in totalBytes_ too.
  const std::uint64_t bits = totalBytes_ * 8;
  // A one bit, zeros up to 56 bytes into a block, then the length in bits, big-endian.
  const std::uint8_t one = 0x80;
  Update(std::span(&one, 1));
  // After a 60-byte message the one bit's byte makes 61, so three zeros complete that block and 56
  // more go into another.
  const std::uint8_t zero = 0;
  while (blockUsed_ != 56) Update(std::span(&zero, 1));
  std::array<std::uint8_t, 8> length{};
  for (std::size_t i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  // These eight bytes bring the block from 56 to 64, so Update compresses it and leaves state_
  // final.
  Update(length);
  Digest256 out{};
  for (std::size_t i = 0; i < 8; ++i) {
    for (std::size_t j = 0; j < 4; ++j) out[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
  }
  return out;
}

// A key over 64 bytes is replaced by its 32-byte hash; a shorter one is filled up with zeros. The
// inner hash starts with its pad here, while outerPad_ waits for Finish.
HmacSha256::HmacSha256(std::span<const std::uint8_t> key) {
  std::array<std::uint8_t, 64> block{};
  if (key.size() > block.size()) {
    const Digest256 hashed = HashOf(key);
    std::copy(hashed.begin(), hashed.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::array<std::uint8_t, 64> innerPad{};
  for (std::size_t i = 0; i < block.size(); ++i) {
    innerPad[i] = static_cast<std::uint8_t>(block[i] ^ 0x36);
    outerPad_[i] = static_cast<std::uint8_t>(block[i] ^ 0x5c);
  }
  inner_.Update(innerPad);
}

Digest256 HmacSha256::Finish() {
  const Digest256 innerDigest = inner_.Finish();
  Sha256 outer;
  outer.Update(outerPad_);
  outer.Update(innerDigest);
  return outer.Finish();
}

Digest256 HashOf(std::span<const std::uint8_t> bytes) {
  Sha256 h;
  h.Update(bytes);
  return h.Finish();
}

Digest256 HmacOf(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes) {
  HmacSha256 h(key);
  h.Update(bytes);
  return h.Finish();
}

// Gathers the differences over the whole length instead of stopping at the first, so the time
// taken does not show how many leading bytes match. Only unequal lengths return early.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size()) return false;
  unsigned differ = 0;
  for (std::size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned>(a[i] ^ b[i]);
  return differ == 0;
}

}  // namespace zb::net
