// Game controllers as a player's second keyboard: each controller's state, as a host reads it,
// becomes the key presses the keyboard would give, for the console's one queue. Host-neutral: the
// desktop host feeds it from SDL's game controller events, the browser host from the Gamepad API.
// Supports:
//  - two players: the first controller connected steers Red, the second Green; one connected
//    while both are taken waits, and takes the first player whose controller leaves;
//  - the directional pad and the left stick: Red gets the arrow keys' codes, Green its letters
//    w, x, a, d, one entry for each new direction, none while a direction is held;
//  - the stick with a dead zone of a quarter of its travel, read along its dominant axis, with
//    hysteresis near the diagonals and at the dead zone's edge, so it never flickers;
//  - any face button (A, B, X, Y) gives a Space; Start together with Back gives Alt+Q;
//  - a controller that leaves leaves nothing behind: the game only ever sees presses.
// The Guide button, the shoulders, the triggers and the right stick give nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/KeyCodes.h"
#include "riders/Riders.h"

namespace zb {

// The buttons the game listens to, as the standard controller layout names them.
enum PadButton : std::uint8_t {
  kPadUp,  // directional pad
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadA,  // face buttons: the bottom, right, left and top one
  kPadB,
  kPadX,
  kPadY,
  kPadStart,
  kPadBack,  // also called Select, View or Share
  kPadButtonCount
};

// A controller's state at one moment.
struct PadState {
  std::array<bool, kPadButtonCount> buttons{};  // true while held
  std::int16_t stickX = 0;  // left stick: -32768 fully left .. 32767 fully right
  std::int16_t stickY = 0;  // -32768 fully up (away from the player) .. 32767 fully down
};

// The stick leaves its centre when its dominant axis is deflected by more than this (a quarter of
// the travel from the centre to either end), and comes back to it only below kStickRelease.
constexpr int kStickDeadZone = 8192;
constexpr int kStickRelease = 7168;
// Near a diagonal the axis of the held direction keeps it until the other axis is larger by a
// quarter (about 6 degrees past the diagonal).
constexpr int kStickSwitchNumerator = 5, kStickSwitchDenominator = 4;

// The direction a stick at (x, y) gives (none at its centre), when it gave `held` before. Pure.
std::optional<Heading> StickDirection(std::optional<Heading> held, int x, int y);

// The key presses of one update, in the order they go into the queue.
struct PadKeys {
  static constexpr int kMax = 10;  // four pad directions, the stick, four face buttons, quit
  std::array<KeyPress, kMax> keys{};
  int count = 0;
  const KeyPress* begin() const { return keys.data(); }
  const KeyPress* end() const { return keys.data() + count; }
};

// Every connected controller, each known by an id that its host gives it, and the players they
// steer. No allocation: at most kMaxControllers are followed; more are ignored.
class Gamepads {
 public:
  static constexpr int kMaxControllers = 8;

  // A controller arrived holding `now`; what it holds already gives nothing. It steers the first
  // free player (Red before Green), which is returned, or waits when both are taken (nothing is
  // returned, as for a controller beyond kMaxControllers). Connecting a known id changes nothing.
  std::optional<RiderId> Connect(std::int32_t id, const PadState& now);
  // The controller left. Its player goes back to the keyboard alone, or to the controller that
  // has waited longest, whose buttons and stick held at that moment give nothing.
  void Disconnect(std::int32_t id);
  // The controller's state is now `now`: the presses it gives, if it steers a player. In one
  // update, pad directions come first (up, down, left, right), then the stick, the face buttons
  // (A, B, X, Y) and Alt+Q. An unknown id gives nothing.
  PadKeys Update(std::int32_t id, const PadState& now);
  // Every controller leaves at once.
  void Clear() { slots_ = {}; }

  // The state last given for `id`, nullptr for an unknown id.
  const PadState* StateOf(std::int32_t id) const;
  std::optional<RiderId> PlayerOf(std::int32_t id) const;
  std::optional<std::int32_t> ControllerOf(RiderId player) const;
  int Connected() const;

 private:
  struct Slot {
    bool used = false;
    std::int32_t id = 0;
    std::uint32_t arrival = 0;  // order of connection, for the longest-waiting controller
    std::optional<RiderId> player;  // none while waiting
    PadState state;
    std::optional<Heading> stick;
  };
  Slot* Find(std::int32_t id);
  const Slot* Find(std::int32_t id) const;
  bool PlayerTaken(RiderId player) const;

  std::array<Slot, kMaxControllers> slots_{};
  std::uint32_t arrivals_ = 0;
};

}  // namespace zb
