// The server's own messages: what a client says before it is paired (create a match, or join
// one by its code) and what the server answers, plus why it closes a connection. After pairing
// the server reads nothing: each message goes to the other player unchanged. A request is
// padded to kRequestBytes, more than every answer to it together, so that before a player is
// paired the server never sends more than it was sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zb::server {

// A match's code: kCodeLetters of kCodeAlphabet, the ten digits and the letters but I, L, O and U
// (none a look-alike of another), 5 bits each: 50 bits.
constexpr std::size_t kCodeLetters = 10;
constexpr char kCodeAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
static_assert(sizeof kCodeAlphabet - 1 == 32, "5 bits a letter");
constexpr std::size_t kRequestBytes = 32;
constexpr std::size_t kReplyBytes = 16;
constexpr std::uint8_t kFramingVersion = 1;

enum class RequestKind : std::uint8_t { Create = 1, Join = 2 };
struct Request {
  RequestKind kind = RequestKind::Create;
  std::string code;  // Join: the match's code
};

enum class ReplyKind : std::uint8_t { Created = 0x11, Paired = 0x12, Refused = 0x13 };
// Why the server refuses a request or closes a connection; the same numbers travel as ENet's
// disconnect data and (plus 4000) as a WebSocket close code.
enum class Reason : std::uint8_t {
  None = 0,
  OtherLeft = 1,     // the other player's connection ended
  WrongCode = 2,     // no match waits with that code
  Guessing = 3,      // too many wrong codes from this address
  Full = 4,          // too many matches or connections (here or in all)
  Expired = 5,       // nobody joined in time, or nothing came
  Garbage = 6,       // not a request, or a message too long
  Flooding = 7,      // more messages than the rate allows
  Idle = 8,          // nothing came for too long
  Stopping = 9,      // the server is stopping
};
struct Reply {
  ReplyKind kind = ReplyKind::Refused;
  std::string code;  // Created
  Reason reason = Reason::None;  // Refused
};

// One line for a person, such as "no match waits with that code".
std::string ReasonText(Reason reason);

std::vector<std::uint8_t> EncodeRequest(const Request& request);
// Nullopt unless `bytes` is exactly one well-formed request.
std::optional<Request> DecodeRequest(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::span<const std::uint8_t> bytes);
// Is `code` kCodeLetters letters of the alphabet?
bool IsCode(const std::string& code);

}  // namespace zb::server
