// The match's key and the seal on its messages. The join code never travels: the joiner's hello
// carries a fresh nonce and a proof (an HMAC of that nonce under a key made from the code); the
// host's Welcome carries its own fresh nonce; from the code and both nonces each side derives one
// key per direction, and from then on every message goes sealed: its sequence number and a tag,
// an HMAC-SHA-256 under the sender's key truncated to 128 bits.
//
// A datagram that is not sealed by the other side's key for this meeting (forged, altered, from
// an earlier match, or one of this side's own sent back) is dropped unread, and so is one whose
// sequence number was already taken or lies too far behind the newest: the lockstep repeats what
// it sends and takes each frame once, so a copy is harmless, but an old message played back
// could still move the clocks it carries.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/Messages.h"
#include "net/Sha256.h"

namespace zb::net {

// kNonceBytes from the system's random source.
Nonce FreshNonce();

// The joiner's proof that it holds `joinCode`, bound to its nonce.
Proof HelloProof(const std::string& joinCode, const Nonce& joinerNonce);
// Whether `proof` is that proof, compared in a time that says nothing of how much of it was right.
bool ProofHolds(const std::string& joinCode, const Nonce& joinerNonce, const Proof& proof);

class MatchSeal {
 public:
  // Messages in a window this wide behind the newest received may still come, once each.
  static constexpr std::uint32_t kReplayWindow = 64;

  // Unkeyed: seals nothing worth opening and opens nothing.
  MatchSeal() = default;
  // The seal of one side (`hostSide`: the host's) of the meeting of these two nonces.
  MatchSeal(const std::string& joinCode, const Nonce& joinerNonce, const Nonce& hostNonce, bool hostSide);
  bool Keyed() const { return keyed_; }

  // Encodes the message into `out` and seals it with the next sequence number.
  void Seal(const Message& message, std::vector<std::uint8_t>& out);
  // Seals bytes already in `out` (an encoded message) by appending the sequence number and tag.
  void SealEncoded(std::vector<std::uint8_t>& out);
  // The message of a datagram sealed by the other side, once its tag and sequence number hold
  // (the number is then taken); empty otherwise.
  std::optional<Message> Open(std::span<const std::uint8_t> bytes);
  // The message inside a sealed datagram, unchecked: only to read the nonce of a Welcome, which
  // keys the seal that must then open the same datagram before anything in it is believed.
  static std::optional<Message> Peek(std::span<const std::uint8_t> bytes);

 private:
  Digest256 Tag(const Digest256& key, std::span<const std::uint8_t> body, std::uint32_t sequence) const;

  bool keyed_ = false;
  Digest256 sendKey_{}, receiveKey_{};
  std::uint32_t sent_ = 0;      // the last sequence number sealed (the first is 1)
  std::uint32_t newest_ = 0;    // the newest opened
  std::uint64_t opened_ = 0;    // bit i: newest_ - i was opened
};

}  // namespace zb::net
