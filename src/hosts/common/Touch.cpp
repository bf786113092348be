// Fingers to key presses: which player a finger steers, the swipe's direction along its
// dominant axis, one entry for each new direction, and the tap.
#include "hosts/common/Touch.h"

#include <cstdlib>

namespace zb {
namespace {

void Add(TouchKeys& keys, KeyPress key) {
  if (keys.count < TouchKeys::kMax) keys.keys[keys.count++] = key;
}

}  // namespace

void Touch::SetArea(int width, TouchSteering steering) {
  width_ = width;
  steering_ = steering;
}

std::optional<RiderId> Touch::PlayerAt(int x) const {
  switch (steering_) {
    case TouchSteering::Red: return RiderId::Red;
    case TouchSteering::Green: return RiderId::Green;
    case TouchSteering::Halves: return 2 * static_cast<long long>(x) < width_ ? RiderId::Green : RiderId::Red;
    case TouchSteering::None: break;
  }
  return std::nullopt;
}

Touch::Finger* Touch::Find(std::int32_t id) {
  for (Finger& finger : fingers_)
    if (finger.used && finger.id == id) return &finger;
  return nullptr;
}

int Touch::FingersDown() const {
  int n = 0;
  for (const Finger& finger : fingers_) n += finger.used ? 1 : 0;
  return n;
}

TouchKeys Touch::Down(std::int32_t id, int x, int y) {
  Finger* finger = Find(id);
  for (Finger& free : fingers_) {
    if (finger != nullptr) break;
    if (!free.used) finger = &free;
  }
  if (finger == nullptr) return {};
  *finger = Finger{};
  finger->used = true;
  finger->id = id;
  finger->player = PlayerAt(x);
  finger->fromX = x;
  finger->fromY = y;
  return {};
}

TouchKeys Touch::Follow(Finger& finger, int x, int y) {
  TouchKeys keys;
  // Wide apart values from a confused host must not overflow the arithmetic below.
  const long long dx = static_cast<long long>(x) - finger.fromX;
  const long long dy = static_cast<long long>(y) - finger.fromY;
  const long long ax = std::llabs(dx), ay = std::llabs(dy);
  if (ax < kSwipeDistance && ay < kSwipeDistance) return keys;
  const Heading direction = ax > ay ? (dx < 0 ? Heading::Left : Heading::Right) : (dy < 0 ? Heading::Up : Heading::Down);
  if (direction != finger.direction && finger.player) Add(keys, KeyFor(*finger.player, direction));
  // The next direction is measured from here: a turn needs a swipe's distance of its own.
  finger.direction = direction;
  finger.fromX = x;
  finger.fromY = y;
  finger.swiped = true;
  return keys;
}

TouchKeys Touch::Move(std::int32_t id, int x, int y) {
  Finger* finger = Find(id);
  return finger == nullptr ? TouchKeys{} : Follow(*finger, x, y);
}

TouchKeys Touch::Up(std::int32_t id, int x, int y) {
  Finger* finger = Find(id);
  if (finger == nullptr) return {};
  TouchKeys keys = Follow(*finger, x, y);
  if (!finger->swiped) Add(keys, CharKey(' '));
  *finger = Finger{};
  return keys;
}

void Touch::Cancel(std::int32_t id) {
  if (Finger* finger = Find(id)) *finger = Finger{};
}

TouchKeys Touch::Pad(RiderId player, Heading direction) {
  TouchKeys keys;
  if (HeadingIndex(direction) < kHeadingCount) Add(keys, KeyFor(player, direction));
  return keys;
}

TouchKeys Touch::End(bool atPanel) {
  TouchKeys keys;
  if (atPanel) {
    keys.interrupt = true;
  } else {
    Add(keys, ExtendedKey(kScanAltQ));
  }
  return keys;
}

}  // namespace zb
