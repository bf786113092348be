// A touch screen as the players' keyboard: fingers on the screen, as a host reads them, become
// the key presses the keyboard would give, for the console's one queue. Host-neutral, like the
// controllers (Gamepads.h): the browser host feeds it from the page's touch events, and any
// other host with a touch screen could.
// Supports:
//  - one person against the computer: a swipe anywhere steers the person's rider, in the
//    swipe's direction (its dominant axis);
//  - two players on one screen: each half steers its player's rider, Green the left half and
//    Red the right one, as they sit at the keyboard and as the riders start; a finger belongs to
//    the half it came down in for as long as it stays on the screen;
//  - the codes of the player's own keys (Red's arrows, Green's letters), one entry for each new
//    direction: a finger that keeps moving the same way gives nothing more, a turn gives the new
//    direction, each new swipe gives its direction again;
//  - a tap (a finger lifted before it moved a swipe's distance) gives a Space: the key that the
//    title and the panels wait for;
//  - an on-screen pad's buttons, one entry per press, for the player whose pad it is;
//  - the End control's confirmed request: Alt+Q, which ends the match in play and at the title,
//    or Ctrl-Break at a panel, where Alt+Q would only be the panel's key.
// Fingers beyond kMaxFingers at once are ignored until one lifts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/KeyCodes.h"
#include "riders/Riders.h"

namespace zb {

// Which riders the screen steers.
enum class TouchSteering : std::uint8_t {
  Halves,  // two players: the left half Green, the right half Red
  Red,     // one person, on Red: the whole screen
  Green,   // one person, on Green: the whole screen
  None,    // nobody steers (the computer rides both): taps only
};

// A finger steers once it has moved this far from where its direction began, in the host's
// units (CSS pixels in the browser): far enough that a tap's wobble is no swipe, short enough
// for a thumb's flick on a phone.
constexpr int kSwipeDistance = 24;

// The key presses of one touch event, in the order they go into the queue, and whether it asks
// for a Ctrl-Break.
struct TouchKeys {
  static constexpr int kMax = 2;
  std::array<KeyPress, kMax> keys{};
  int count = 0;
  bool interrupt = false;
  const KeyPress* begin() const { return keys.data(); }
  const KeyPress* end() const { return keys.data() + count; }
};

class Touch {
 public:
  static constexpr int kMaxFingers = 10;

  // The screen is `width` units wide (its left edge at 0); the next fingers steer as `steering`
  // says. Fingers already down keep the player they had.
  void SetArea(int width, TouchSteering steering);

  // A finger came down at (x, y): nothing yet. A known id starts afresh.
  TouchKeys Down(std::int32_t id, int x, int y);
  // The finger moved to (x, y): its direction once it has moved a swipe's distance from where
  // its last direction began (or from where it came down), if that is a new one.
  TouchKeys Move(std::int32_t id, int x, int y);
  // The finger lifted at (x, y): what its last move gives, and a Space if it never steered.
  TouchKeys Up(std::int32_t id, int x, int y);
  // The finger was taken away by the system (a gesture of its own, a call): it gives nothing.
  void Cancel(std::int32_t id);
  // Every finger leaves at once (a new run, the page hidden).
  void Clear() { fingers_ = {}; }

  // A button of `player`'s on-screen pad was pressed: that direction's key (none for a code
  // that is no heading).
  static TouchKeys Pad(RiderId player, Heading direction);
  // The End control, confirmed: Alt+Q, or a Ctrl-Break when the game waits at a panel.
  static TouchKeys End(bool atPanel);

  // The player a finger at x steers now; none with TouchSteering::None.
  std::optional<RiderId> PlayerAt(int x) const;
  int FingersDown() const;

 private:
  struct Finger {
    bool used = false;
    std::int32_t id = 0;
    std::optional<RiderId> player;  // none for a finger that steers nobody
    int fromX = 0, fromY = 0;  // where its present direction began
    std::optional<Heading> direction;
    bool swiped = false;  // it has moved a swipe's distance: no tap when it lifts
  };
  Finger* Find(std::int32_t id);
  TouchKeys Follow(Finger& finger, int x, int y);

  std::array<Finger, kMaxFingers> fingers_{};
  int width_ = 0;
  TouchSteering steering_ = TouchSteering::None;
};

}  // namespace zb
