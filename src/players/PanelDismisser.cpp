// Timing the waits for a key and pressing the space bar.
#include "players/PanelDismisser.h"

#include <cstring>

#include "platform/Console.h"
#include "platform/KeyCodes.h"
#include "platform/Surface.h"

namespace zb::players {
namespace {

// Every panel stands at (100, 100) and is at most 300 by 100 pixels; the title covers it too.
constexpr int kLeft = 100, kTop = 100, kRight = 400, kBottom = 200;

std::uint64_t Digest(const Surface& screen) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  const std::uint8_t* pixels = screen.Pixels();
  for (int y = kTop; y <= kBottom; ++y) {
    const std::uint8_t* row = pixels + y * Surface::kWidth + kLeft;
    for (int x = 0; x + 8 <= kRight - kLeft + 1; x += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, row + x, sizeof word);
      h = (h ^ word) * 0x100000001B3ull;
    }
  }
  return h;
}

}  // namespace

void PanelDismisser::AtWait(const Surface& screen, Console& keys, std::int64_t nowMicros) {
  // A new wait, or a new panel drawn because someone else ended the last one: time it afresh.
  const std::uint64_t shown = Digest(screen);
  if (!waiting_ || shown != shown_) {
    waiting_ = true;
    since_ = nowMicros;
    shown_ = shown;
    return;
  }
  if (nowMicros - since_ < kShowMicros) return;
  if (keys.PushKey(CharKey(' '))) ++pressed_;
  waiting_ = false;
}

}  // namespace zb::players
