// Controllers to key presses: the stick's direction with its dead zone and hysteresis, the edges
// of the buttons, and which controller steers which player.
#include "hosts/common/Gamepads.h"

#include <cstdlib>

namespace zb {
namespace {

// The pad's button for each heading, by HeadingIndex.
constexpr PadButton kPadButtons[] = {kPadUp, kPadDown, kPadLeft, kPadRight};
constexpr PadButton kFaceButtons[] = {kPadA, kPadB, kPadX, kPadY};

bool Vertical(std::optional<Heading> d) { return d == Heading::Up || d == Heading::Down; }
bool Horizontal(std::optional<Heading> d) { return d == Heading::Left || d == Heading::Right; }

void Add(PadKeys& keys, KeyPress key) {
  if (keys.count < PadKeys::kMax) keys.keys[keys.count++] = key;
}

}  // namespace

std::optional<Heading> StickDirection(std::optional<Heading> held, int x, int y) {
  const int ax = std::abs(x), ay = std::abs(y);
  // The dominant axis; the held direction's axis keeps the stick until the other one clearly wins.
  bool horizontal = ax > ay;
  if (Vertical(held)) horizontal = ax * kStickSwitchDenominator > ay * kStickSwitchNumerator;
  if (Horizontal(held)) horizontal = !(ay * kStickSwitchDenominator > ax * kStickSwitchNumerator);
  const Heading direction = horizontal ? (x < 0 ? Heading::Left : Heading::Right) : (y < 0 ? Heading::Up : Heading::Down);
  const int deflection = horizontal ? ax : ay;
  // A held direction stays down to the release level, so a stick resting at the dead zone's edge
  // does not give the same direction again and again.
  const int needed = direction == held ? kStickRelease : kStickDeadZone + 1;
  return deflection >= needed ? std::optional<Heading>(direction) : std::nullopt;
}

Gamepads::Slot* Gamepads::Find(std::int32_t id) {
  for (Slot& slot : slots_)
    if (slot.used && slot.id == id) return &slot;
  return nullptr;
}

const Gamepads::Slot* Gamepads::Find(std::int32_t id) const {
  for (const Slot& slot : slots_)
    if (slot.used && slot.id == id) return &slot;
  return nullptr;
}

bool Gamepads::PlayerTaken(RiderId player) const {
  for (const Slot& slot : slots_)
    if (slot.used && slot.player == player) return true;
  return false;
}

std::optional<RiderId> Gamepads::Connect(std::int32_t id, const PadState& now) {
  if (Find(id) == nullptr) {
    Slot* free = nullptr;
    for (Slot& slot : slots_) {
      if (!slot.used) {
        free = &slot;
        break;
      }
    }
    if (free == nullptr) return std::nullopt;
    *free = Slot{};
    free->used = true;
    free->id = id;
    free->arrival = arrivals_++;
    free->state = now;
    free->stick = StickDirection(std::nullopt, now.stickX, now.stickY);
    for (const RiderId player : kRiderIds) {
      if (!PlayerTaken(player)) {
        free->player = player;
        break;
      }
    }
  }
  return PlayerOf(id);
}

void Gamepads::Disconnect(std::int32_t id) {
  Slot* gone = Find(id);
  if (gone == nullptr) return;
  const std::optional<RiderId> player = gone->player;
  *gone = Slot{};
  if (!player) return;
  Slot* longest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.used && !slot.player && (longest == nullptr || slot.arrival < longest->arrival))
      longest = &slot;
  }
  // It keeps its state as the starting point: only what it presses from now on counts.
  if (longest != nullptr) longest->player = player;
}

PadKeys Gamepads::Update(std::int32_t id, const PadState& now) {
  PadKeys keys;
  Slot* slot = Find(id);
  if (slot == nullptr) return keys;
  const PadState& was = slot->state;
  const std::optional<Heading> stick = StickDirection(slot->stick, now.stickX, now.stickY);
  if (slot->player) {
    const RiderId player = *slot->player;
    for (const Heading heading : kHeadings) {
      const PadButton b = kPadButtons[HeadingIndex(heading)];
      if (now.buttons[b] && !was.buttons[b]) Add(keys, KeyFor(player, heading));
    }
    if (stick && stick != slot->stick) Add(keys, KeyFor(player, *stick));
    for (PadButton b : kFaceButtons) {
      if (now.buttons[b] && !was.buttons[b]) Add(keys, CharKey(' '));
    }
    const bool quit = now.buttons[kPadStart] && now.buttons[kPadBack];
    const bool wasQuit = was.buttons[kPadStart] && was.buttons[kPadBack];
    if (quit && !wasQuit) Add(keys, ExtendedKey(kScanAltQ));
  }
  slot->state = now;
  slot->stick = stick;
  return keys;
}

const PadState* Gamepads::StateOf(std::int32_t id) const {
  const Slot* slot = Find(id);
  return slot == nullptr ? nullptr : &slot->state;
}

std::optional<RiderId> Gamepads::PlayerOf(std::int32_t id) const {
  const Slot* slot = Find(id);
  return slot == nullptr ? std::nullopt : slot->player;
}

std::optional<std::int32_t> Gamepads::ControllerOf(RiderId player) const {
  for (const Slot& slot : slots_)
    if (slot.used && slot.player == player) return slot.id;
  return std::nullopt;
}

int Gamepads::Connected() const {
  int n = 0;
  for (const Slot& slot : slots_) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace zb
