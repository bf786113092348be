// SHA-256 and HMAC-SHA-256, small and dependency-free: what keys and signs the messages of a
// match over the network (see MatchKey.h). Streaming, so a message and its fields can be hashed
// without being copied together.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zb::net {

using Digest256 = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  // Adds bytes to the message; any number of calls.
  void Update(std::span<const std::uint8_t> bytes);
  // The digest of everything added. The object is spent afterwards (make a new one).
  Digest256 Finish();

 private:
  void Compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> block_{};
  std::size_t blockUsed_ = 0;
  std::uint64_t totalBytes_ = 0;
};

// HMAC-SHA-256 under `key` of any length, over everything given to Update.
class HmacSha256 {
 public:
  explicit HmacSha256(std::span<const std::uint8_t> key);
  void Update(std::span<const std::uint8_t> bytes) { inner_.Update(bytes); }
  Digest256 Finish();

 private:
  Sha256 inner_;
  std::array<std::uint8_t, 64> outerPad_{};
};

Digest256 HashOf(std::span<const std::uint8_t> bytes);
Digest256 HmacOf(std::span<const std::uint8_t> key, std::span<const std::uint8_t> bytes);

// Compares two byte strings in a time that depends only on their lengths.
bool SameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace zb::net
