// What the match server allows one connection, one address and the whole machine. Every field
// has a safe default; the server's options change them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zb::server {

struct Limits {
  std::size_t messageBytes = 1200;          // a relayed message; longer ones cut the sender off
  int messagesPerSecond = 200;              // per connection (a match sends 66.7 each way)
  int connectionsPerAddress = 16;           // open at once, from one address, both legs together
  int connections = 20000;                  // open at once, in all
  int matchesPerAddress = 4;                // matches one address has created and that are alive
  int matches = 10000;                      // alive at once, in all
  std::int64_t helloMillis = 10'000;        // a connection that has not asked for a match by then
  std::int64_t codeMillis = 10 * 60'000;    // a created match nobody has joined
  std::int64_t idleMillis = 30'000;         // a paired player who has sent nothing for this long
  int wrongCodesPerMinute = 10;             // from one address, then ...
  std::int64_t guessBlockMillis = 10 * 60'000;  // ... it may not join for this long
};

// A token bucket: `rate` messages a second on average, at most `rate` at once.
class RateLimit {
 public:
  explicit RateLimit(int rate) : rate_(rate), tokens_(rate * kScale) {}
  // True when one more message at `nowMillis` is within the rate (and takes its token).
  bool Take(std::int64_t nowMillis) {
    if (nowMillis > last_) {
      const std::int64_t refill = (nowMillis - last_) * rate_ * kScale / 1000;
      tokens_ = refill >= rate_ * kScale - tokens_ ? rate_ * kScale : tokens_ + refill;
      last_ = nowMillis;
    }
    if (tokens_ < kScale) return false;
    tokens_ -= kScale;
    return true;
  }

 private:
  static constexpr std::int64_t kScale = 1000;  // tokens in thousandths, so slow rates refill
  std::int64_t rate_;
  std::int64_t tokens_;
  std::int64_t last_ = 0;
};

}  // namespace zb::server
