// The browser's touch screen: the page's touch events and its on-screen controls (page/touch.js),
// taken in one call each, fed to the host-neutral finger mapping (hosts/common/Touch.h).
// Supports:
//  - fingers anywhere on the page but its buttons, links and panels, in CSS pixels of the
//    window, which the page's events carry along with the window's width whenever it changes;
//  - the riders the screen steers, from the page's options: the person's rider when the
//    computer rides the other, both by halves when nobody plays the computer, none when the
//    computer rides both (taps still end the title and the panels);
//  - the on-screen pads' buttons and the End control, which the page queues as events too.
// A new run forgets every finger still down: what it does from then on starts afresh.
#pragma once

#include <array>
#include <cstdint>

#include "platform/KeyCodes.h"
#include "hosts/common/Touch.h"

namespace zb {

class WebTouch {
 public:
  // The key presses of one read, in the order they go into the queue, and whether a Ctrl-Break
  // was asked for.
  struct Keys {
    static constexpr int kMax = 64;
    std::array<KeyPress, kMax> keys{};
    int count = 0;
    bool interrupt = false;
    const KeyPress* begin() const { return keys.data(); }
    const KeyPress* end() const { return keys.data() + count; }
  };

  explicit WebTouch(TouchSteering steering) : steering_(steering) {}

  // Takes every event the page has queued since the last read.
  const Keys& Read();
  // A new run: every finger is forgotten.
  void Clear() { touch_.Clear(); }

 private:
  Touch touch_;
  TouchSteering steering_;
  Keys keys_;
};

}  // namespace zb
