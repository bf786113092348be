// The browser's game controllers: the page's Gamepad API (page/gamepads.js), read in one call
// into the page (the host makes it), fed to the host-neutral player assignment and key mapping
// (hosts/common/Gamepads.h). No call into the page of its own, so it builds anywhere.
// Supports:
//  - controllers in the standard layout: its pad (buttons 12 to 15), its face buttons (0 to 3),
//    Start (9) and Back (8), and its left stick (axes 0 and 1, -1 to 1, scaled to the 16-bit
//    range), so the same dead zone, hysteresis and buttons as on the desktop;
//  - plugging in and pulling out at any moment: controllers take the players in the order they
//    arrived, a waiting one takes a freed player, and one that leaves leaves nothing held;
//  - reading only when asked (Read), at the end of every pause, in the waits for a key and while
//    the Pause key holds the game, which the page wakes when a controller changes; the browser
//    is not asked while none is connected, and not even listened to while nobody is at the page
//    (see page/gamepads.js);
//  - the line under the canvas that says which controller steers which rider, brought up to
//    date whenever a controller comes or goes or a player changes hands.
// Not supported: controllers in another layout (the page names them as not used).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "hosts/common/Gamepads.h"
#include "platform/KeyCodes.h"
#include "riders/Riders.h"

namespace zb {

class WebGamepads {
 public:
  // The key presses of one read, in the order they go into the queue, and whether a button of
  // a followed controller went down in it (what resumes a pause, keys or none).
  struct Keys {
    std::array<KeyPress, Gamepads::kMaxControllers * PadKeys::kMax> keys{};
    int count = 0;
    bool buttonDown = false;
    const KeyPress* begin() const { return keys.data(); }
    const KeyPress* end() const { return keys.data() + count; }
  };

  // What the page writes for each controller: its number, its buttons (bit i for PadButton i),
  // its stick's x and y.
  static constexpr int kFields = 4;

  // What the line under the canvas says: the controllers of Red and Green (-1: the keyboard
  // alone).
  struct Line {
    std::int32_t red = -1, green = -1;
  };

  // One read of every controller, as the page wrote it: `count` controllers of kFields numbers
  // each at `fields` (a count out of range reads as none). Departures first, then arrivals and
  // changes in the order the controllers arrived. Gives the presses of what changed since the
  // last read.
  const Keys& Read(const std::int32_t* fields, int count);
  // The line to show, when a controller came or went or a player changed hands since it was
  // last taken.
  std::optional<Line> TakeLine();

  // Whether the controller numbered `id` is followed, and the player it steers (none while it
  // waits or is not followed).
  bool Follows(std::int32_t id) const { return Known(id); }
  std::optional<RiderId> PlayerOf(std::int32_t id) const { return gamepads_.PlayerOf(id); }

 private:
  void Forget(std::int32_t id);
  bool Known(std::int32_t id) const;

  Gamepads gamepads_;
  std::array<std::int32_t, Gamepads::kMaxControllers> known_{};  // the ids gamepads_ follows
  int knownCount_ = 0;
  Keys keys_;
  // What the page's line says now (-2: nothing shown yet), and whether a controller came or went
  // since.
  std::int32_t shownRed_ = -2, shownGreen_ = -2;
  bool cameOrWent_ = false;
};

}  // namespace zb
