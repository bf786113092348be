// Controllers to key presses: the stick's direction with its dead zone and hysteresis, the edges
// of the buttons, and which controller steers which player.
#include "hosts/common/Gamepads.h"

#include <cstdlib>

namespace zb {
namespace {

constexpr PadDirection kPadDirections[] = {PadDirection::Up, PadDirection::Down, PadDirection::Left,
                                           PadDirection::Right};
static_assert(kPadUp == 0 && kPadDown == 1 && kPadLeft == 2 && kPadRight == 3,
              "the pad's buttons in the order of kPadDirections");
constexpr PadButton kFaceButtons[] = {kPadA, kPadB, kPadX, kPadY};

bool Vertical(PadDirection d) { return d == PadDirection::Up || d == PadDirection::Down; }
bool Horizontal(PadDirection d) { return d == PadDirection::Left || d == PadDirection::Right; }

void Add(PadKeys& keys, KeyPress key) {
  if (keys.count < PadKeys::kMax) keys.keys[keys.count++] = key;
}

}  // namespace

PadDirection StickDirection(PadDirection held, int x, int y) {
  const int ax = std::abs(x), ay = std::abs(y);
  // The dominant axis; the held direction's axis keeps the stick until the other one clearly wins.
  bool horizontal = ax > ay;
  if (Vertical(held)) horizontal = ax * kStickSwitchDenominator > ay * kStickSwitchNumerator;
  if (Horizontal(held)) horizontal = !(ay * kStickSwitchDenominator > ax * kStickSwitchNumerator);
  const PadDirection direction = horizontal ? (x < 0 ? PadDirection::Left : PadDirection::Right)
                                            : (y < 0 ? PadDirection::Up : PadDirection::Down);
  const int deflection = horizontal ? ax : ay;
  // A held direction stays down to the release level, so a stick resting at the dead zone's edge
  // does not give the same direction again and again.
  const int needed = direction == held ? kStickRelease : kStickDeadZone + 1;
  return deflection >= needed ? direction : PadDirection::None;
}

KeyPress DirectionKey(PadPlayer player, PadDirection direction) {
  if (player == PadPlayer::Red) {
    switch (direction) {
      case PadDirection::Up: return ExtendedKey(kScanUp);
      case PadDirection::Down: return ExtendedKey(kScanDown);
      case PadDirection::Left: return ExtendedKey(kScanLeft);
      case PadDirection::Right: return ExtendedKey(kScanRight);
      case PadDirection::None: break;
    }
  } else {
    switch (direction) {
      case PadDirection::Up: return CharKey('w');
      case PadDirection::Down: return CharKey('x');
      case PadDirection::Left: return CharKey('a');
      case PadDirection::Right: return CharKey('d');
      case PadDirection::None: break;
    }
  }
  return KeyPress{};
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

bool Gamepads::PlayerTaken(int player) const {
  for (const Slot& slot : slots_)
    if (slot.used && slot.player == player) return true;
  return false;
}

std::optional<PadPlayer> Gamepads::Connect(std::int32_t id, const PadState& now) {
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
    free->stick = StickDirection(PadDirection::None, now.stickX, now.stickY);
    for (int player = 0; player < 2; ++player) {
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
  const int player = gone->player;
  *gone = Slot{};
  if (player < 0) return;
  Slot* longest = nullptr;
  for (Slot& slot : slots_) {
    if (slot.used && slot.player < 0 && (longest == nullptr || slot.arrival < longest->arrival))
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
  const PadDirection stick = StickDirection(slot->stick, now.stickX, now.stickY);
  if (slot->player >= 0) {
    const auto player = static_cast<PadPlayer>(slot->player);
    for (int b = kPadUp; b <= kPadRight; ++b) {
      if (now.buttons[b] && !was.buttons[b]) Add(keys, DirectionKey(player, kPadDirections[b]));
    }
    if (stick != PadDirection::None && stick != slot->stick) Add(keys, DirectionKey(player, stick));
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

std::optional<PadPlayer> Gamepads::PlayerOf(std::int32_t id) const {
  const Slot* slot = Find(id);
  if (slot == nullptr || slot->player < 0) return std::nullopt;
  return static_cast<PadPlayer>(slot->player);
}

std::optional<std::int32_t> Gamepads::ControllerOf(PadPlayer player) const {
  for (const Slot& slot : slots_)
    if (slot.used && slot.player == static_cast<int>(player)) return slot.id;
  return std::nullopt;
}

int Gamepads::Connected() const {
  int n = 0;
  for (const Slot& slot : slots_) n += slot.used ? 1 : 0;
  return n;
}

}  // namespace zb
