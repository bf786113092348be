// The browser's game controllers: the page's Gamepad API (page/gamepads.js), read in one call
// into the page, fed to the host-neutral player assignment and key mapping (platform/Gamepads.h).
// Supports:
//  - controllers in the standard layout: its pad (buttons 12 to 15), its face buttons (0 to 3),
//    Start (9) and Back (8), and its left stick (axes 0 and 1, -1 to 1, scaled to the 16-bit
//    range), so the same dead zone, hysteresis and buttons as on the desktop;
//  - plugging in and pulling out at any moment: controllers take the players in the order they
//    arrived, a waiting one takes a freed player, and one that leaves leaves nothing held;
//  - reading only when asked (Read), at the end of every pause and in the waits for a key, which
//    the page wakes when a controller changes; the browser is not asked while none is connected,
//    and not even listened to while nobody is at the page (see page/gamepads.js);
//  - the line under the canvas that says which controller steers which rider, brought up to
//    date whenever a controller comes or goes or a player changes hands.
// Not supported: controllers in another layout (the page names them as not used).
#pragma once

#include <array>
#include <cstdint>

#include "platform/Gamepads.h"
#include "platform/KeyCodes.h"

namespace zb {

class WebGamepads {
 public:
  // The key presses of one read, in the order they go into the queue.
  struct Keys {
    std::array<KeyPress, Gamepads::kMaxControllers * PadKeys::kMax> keys{};
    int count = 0;
    const KeyPress* begin() const { return keys.data(); }
    const KeyPress* end() const { return keys.data() + count; }
  };

  // Reads every controller once: departures first, then arrivals and changes in the order the
  // controllers arrived. Gives the presses of what changed since the last read.
  const Keys& Read();

 private:
  void Forget(std::int32_t id);
  bool Known(std::int32_t id) const;
  void ShowPlayers(bool cameOrWent);

  Gamepads gamepads_;
  std::array<std::int32_t, Gamepads::kMaxControllers> known_{};  // the ids gamepads_ follows
  int knownCount_ = 0;
  Keys keys_;
  // What the page's line says now: the controllers of Red and Green (-1: the keyboard alone).
  std::int32_t shownRed_ = -2, shownGreen_ = -2;
};

}  // namespace zb
