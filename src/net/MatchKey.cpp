// Deriving the match's keys from the join code and the two nonces, and sealing and opening its
// messages: encoded message, then its sequence number (4 bytes, little-endian), then the tag.
#include "net/MatchKey.h"

#include <algorithm>
#include <random>
#include <string_view>

namespace zb::net {
namespace {

constexpr std::size_t kTagBytes = kSealBytes - 4;

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Every key of a meeting comes from this one, so a code is hashed with this game's label first.
Digest256 CodeKey(const std::string& joinCode) {
  return HmacOf(BytesOf("zelbarrovantine join code"), BytesOf(joinCode));
}

Digest256 Labelled(const Digest256& key, std::string_view label, std::span<const std::uint8_t> a = {},
                   std::span<const std::uint8_t> b = {}) {
  HmacSha256 h(key);
  h.Update(BytesOf(label));
  h.Update(a);
  h.Update(b);
  return h.Finish();
}

}  // namespace

Nonce FreshNonce() {
  std::random_device device;
  std::uniform_int_distribution<int> byte(0, 255);
  Nonce nonce{};
  for (std::uint8_t& b : nonce) b = static_cast<std::uint8_t>(byte(device));
  return nonce;
}

Proof HelloProof(const std::string& joinCode, const Nonce& joinerNonce) {
  const Digest256 mac = Labelled(CodeKey(joinCode), "hello", joinerNonce);
  Proof proof{};
  std::copy_n(mac.begin(), proof.size(), proof.begin());
  return proof;
}

bool ProofHolds(const std::string& joinCode, const Nonce& joinerNonce, const Proof& proof) {
  return SameBytes(HelloProof(joinCode, joinerNonce), proof);
}

MatchSeal::MatchSeal(const std::string& joinCode, const Nonce& joinerNonce, const Nonce& hostNonce, bool hostSide)
    : keyed_(true) {
  const Digest256 match = Labelled(CodeKey(joinCode), "match", joinerNonce, hostNonce);
  const Digest256 fromHost = Labelled(match, "host to joiner");
  const Digest256 fromJoiner = Labelled(match, "joiner to host");
  sendKey_ = hostSide ? fromHost : fromJoiner;
  receiveKey_ = hostSide ? fromJoiner : fromHost;
}

Digest256 MatchSeal::Tag(const Digest256& key, std::span<const std::uint8_t> body, std::uint32_t sequence) const {
  const std::array<std::uint8_t, 4> number = {static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8),
                                              static_cast<std::uint8_t>(sequence >> 16),
                                              static_cast<std::uint8_t>(sequence >> 24)};
  HmacSha256 h(key);
  h.Update(body);
  h.Update(number);
  return h.Finish();
}

void MatchSeal::Seal(const Message& message, std::vector<std::uint8_t>& out) {
  Encode(message, out);
  SealEncoded(out);
}

void MatchSeal::SealEncoded(std::vector<std::uint8_t>& out) {
  // After 2^32 - 1 messages (two years of play) the number stays, and the other side drops them.
  if (sent_ != UINT32_MAX) ++sent_;
  const Digest256 tag = Tag(sendKey_, out, sent_);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(sent_ >> shift));
  out.insert(out.end(), tag.begin(), tag.begin() + kTagBytes);
}

std::optional<Message> MatchSeal::Peek(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kSealBytes || bytes.size() > kMaxMessageBytes) return std::nullopt;
  return Decode(bytes.first(bytes.size() - kSealBytes));
}

std::optional<Message> MatchSeal::Open(std::span<const std::uint8_t> bytes) {
  if (!keyed_ || bytes.size() < kSealBytes || bytes.size() > kMaxMessageBytes) return std::nullopt;
  const std::span<const std::uint8_t> body = bytes.first(bytes.size() - kSealBytes);
  const std::span<const std::uint8_t> number = bytes.subspan(body.size(), 4);
  const std::uint32_t sequence = std::uint32_t{number[0]} | (std::uint32_t{number[1]} << 8) |
                                 (std::uint32_t{number[2]} << 16) | (std::uint32_t{number[3]} << 24);
  if (sequence == 0) return std::nullopt;
  // Too old, or already taken: nothing more to learn, and the tag need not be reckoned.
  if (sequence <= newest_) {
    const std::uint32_t behind = newest_ - sequence;
    if (behind >= kReplayWindow || (opened_ >> behind & 1u) != 0) return std::nullopt;
  }
  const Digest256 tag = Tag(receiveKey_, body, sequence);
  if (!SameBytes(std::span(tag).first(kTagBytes), bytes.last(kTagBytes))) return std::nullopt;
  std::optional<Message> message = Decode(body);
  // A sound tag on an unsound message: the other side's fault, but never believed.
  if (!message) return std::nullopt;
  if (sequence > newest_) {
    const std::uint32_t ahead = sequence - newest_;
    opened_ = ahead >= 64 ? 0 : opened_ << ahead;
    newest_ = sequence;
  }
  opened_ |= std::uint64_t{1} << (newest_ - sequence);
  return message;
}

}  // namespace zb::net
