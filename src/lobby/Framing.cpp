// The server's request and reply layouts: a fixed header ("ZBS", the framing's version, the
// kind), the kind's fields, zero padding to a fixed size, all of it checked on reading.
#include "lobby/Framing.h"

#include <algorithm>
#include <cstring>

namespace zb::server {
namespace {

// Turns requests and replies into byte messages and back. Both encoders start from the same
// zero-filled buffer with its header set and write only what the kind carries, so a kind without
// fields is just header and zeros. Both decoders check size, magic and version first, then the
// kind, then its fields and every byte after them, and give nullopt at the first mismatch. A field
// added to a kind therefore has to move the offset where its zero check starts, or its own bytes
// make the message fail.
constexpr std::uint8_t kMagic[3] = {'Z', 'B', 'S'};
// Three magic bytes, the version at index 3 and the kind at index 4, so the fields start at index
// 5.
constexpr std::size_t kHeaderBytes = 5;

// `size` must be at least kHeaderBytes, since the header is written without a check. The zero fill
// is the padding that ZeroFrom later insists on.
std::vector<std::uint8_t> Header(std::size_t size, std::uint8_t kind) {
  std::vector<std::uint8_t> out(size, 0);
  std::memcpy(out.data(), kMagic, sizeof kMagic);
  out[3] = kFramingVersion;
  out[4] = kind;
  return out;
}

bool HeaderIs(std::span<const std::uint8_t> bytes, std::size_t size) {
  // The size is compared first, so a short or empty message ends here before any byte is read.
  return bytes.size() == size && std::equal(kMagic, kMagic + 3, bytes.begin()) && bytes[3] == kFramingVersion;
}

bool ZeroFrom(std::span<const std::uint8_t> bytes, std::size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [](std::uint8_t b) { return b == 0; });
}

std::string CodeAt(std::span<const std::uint8_t> bytes, std::size_t at) {
  return {reinterpret_cast<const char*>(bytes.data() + at), kCodeLetters};
}

}  // namespace

bool IsCode(const std::string& code) {
  return code.size() == kCodeLetters && std::all_of(code.begin(), code.end(), [](char c) {
           // strchr also finds the terminator of the alphabet string, so without the first test a
           // zero byte would pass as a code letter.
           return c != '\0' && std::strchr(kCodeAlphabet, c) != nullptr;
         });
}

std::string ReasonText(Reason reason) {
  switch (reason) {
    case Reason::None: return "no reason given";
    case Reason::OtherLeft: return "the other player left";
    case Reason::WrongCode: return "no match waits with that code";
    case Reason::Guessing: return "too many wrong codes from this address; try again later";
    case Reason::Full: return "the server is full";
    case Reason::Expired: return "nobody joined in time";
    case Reason::Garbage: return "the server did not understand this program";
    case Reason::Flooding: return "too many messages";
    case Reason::Idle: return "nothing came for too long";
    case Reason::Stopping: return "the server is stopping";
  }
  // Reached by a value that has no case above: 200 cast to Reason gives "reason 200".
  return "reason " + std::to_string(static_cast<int>(reason));
}

std::vector<std::uint8_t> EncodeRequest(const Request& request) {
  std::vector<std::uint8_t> out = Header(kRequestBytes, static_cast<std::uint8_t>(request.kind));
  if (request.kind == RequestKind::Join) {
    // A code that is too short leaves zeros in its place, which IsCode refuses on reading; a
    // longer one is cut to kCodeLetters.
    std::memcpy(out.data() + kHeaderBytes, request.code.data(), std::min(request.code.size(), kCodeLetters));
  }
  return out;
}

std::optional<Request> DecodeRequest(std::span<const std::uint8_t> bytes) {
  if (!HeaderIs(bytes, kRequestBytes)) return std::nullopt;
  Request request;
  if (bytes[4] == static_cast<std::uint8_t>(RequestKind::Create)) {
    if (!ZeroFrom(bytes, kHeaderBytes)) return std::nullopt;
    request.kind = RequestKind::Create;
    return request;
  }
  if (bytes[4] != static_cast<std::uint8_t>(RequestKind::Join)) return std::nullopt;
  request.kind = RequestKind::Join;
  request.code = CodeAt(bytes, kHeaderBytes);
  if (!IsCode(request.code) || !ZeroFrom(bytes, kHeaderBytes + kCodeLetters)) return std::nullopt;
  return request;
}

std::vector<std::uint8_t> EncodeReply(const Reply& reply) {
  std::vector<std::uint8_t> out = Header(kReplyBytes, static_cast<std::uint8_t>(reply.kind));
  if (reply.kind == ReplyKind::Created) {
    std::memcpy(out.data() + kHeaderBytes, reply.code.data(), std::min(reply.code.size(), kCodeLetters));
  } else if (reply.kind == ReplyKind::Refused) {
    out[kHeaderBytes] = static_cast<std::uint8_t>(reply.reason);
  }
  return out;
}

std::optional<Reply> DecodeReply(std::span<const std::uint8_t> bytes) {
  if (!HeaderIs(bytes, kReplyBytes)) return std::nullopt;
  Reply reply;
  switch (bytes[4]) {
    case static_cast<std::uint8_t>(ReplyKind::Created):
      reply.kind = ReplyKind::Created;
      reply.code = CodeAt(bytes, kHeaderBytes);
      if (!IsCode(reply.code) || !ZeroFrom(bytes, kHeaderBytes + kCodeLetters)) return std::nullopt;
      return reply;
    case static_cast<std::uint8_t>(ReplyKind::Paired):
      reply.kind = ReplyKind::Paired;
      if (!ZeroFrom(bytes, kHeaderBytes)) return std::nullopt;
      return reply;
    case static_cast<std::uint8_t>(ReplyKind::Refused):
      reply.kind = ReplyKind::Refused;
      // Zero is refused too, so a Refused reply encoded with reason value 0 does not decode.
      // Stopping is the upper bound: a reason numbered above it would be refused here until the
      // bound moves.
      if (bytes[kHeaderBytes] == 0 || bytes[kHeaderBytes] > static_cast<std::uint8_t>(Reason::Stopping) ||
          !ZeroFrom(bytes, kHeaderBytes + 1)) {
        return std::nullopt;
      }
      reply.reason = static_cast<Reason>(bytes[kHeaderBytes]);
      return reply;
    default: return std::nullopt;
  }
}

}  // namespace zb::server
