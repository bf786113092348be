// The two riders and the four directions they ride, and the one table of how each rider is
// steered: the key for each direction, which rider and direction a key steers, and the names
// that the caption, the help and the page show. Every input source (the keyboard step, the
// controllers, touch, the computer rider, network play) reads its keys from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/KeyCodes.h"

namespace zb {

// Which rider: Red (the arrow keys) or Green (W, X, A, D).
enum class RiderId : std::uint8_t { Red, Green };
constexpr RiderId kRiderIds[] = {RiderId::Red, RiderId::Green};
constexpr RiderId Other(RiderId rider) { return rider == RiderId::Red ? RiderId::Green : RiderId::Red; }
// 0 for Red, 1 for Green: the index of arrays kept per rider.
constexpr std::size_t RiderIndex(RiderId rider) { return static_cast<std::size_t>(rider); }

// A direction of travel, as the game stores it (16-bit codes 1 to 4). Up is away from the viewer.
enum class Heading : std::int16_t { Up = 1, Down = 2, Left = 3, Right = 4 };
// Every heading, in the order in which everything that tries them all goes through them.
constexpr Heading kHeadings[] = {Heading::Up, Heading::Down, Heading::Left, Heading::Right};
constexpr std::size_t kHeadingCount = 4;
static_assert(sizeof kHeadings / sizeof kHeadings[0] == kHeadingCount);
// 0 to 3 in the order of kHeadings: the index of arrays kept per heading.
constexpr std::size_t HeadingIndex(Heading heading) { return static_cast<std::size_t>(heading) - 1; }
constexpr Heading Reverse(Heading heading) {
  switch (heading) {
    case Heading::Up: return Heading::Down;
    case Heading::Down: return Heading::Up;
    case Heading::Left: return Heading::Right;
    case Heading::Right: return Heading::Left;
  }
  return heading;
}

// The order in which texts list a rider's keys: up, left, right, down, as W A D X sit on the
// keyboard.
constexpr Heading kTextOrder[] = {Heading::Up, Heading::Left, Heading::Right, Heading::Down};
// Each heading as a text names it, by HeadingIndex: "up" is away from the viewer.
constexpr const char* kHeadingNames[kHeadingCount] = {"up", "down", "left", "right"};

// One rider's line of the table.
struct RiderKeySet {
  const char* name;      // "Red"
  const char* keysName;  // the key set as a short text (the caption) says it: "arrow keys", "W A D X"
  std::array<KeyPress, kHeadingCount> keys;         // by HeadingIndex; letters in lower case
  std::array<const char*, kHeadingCount> keyNames;  // by HeadingIndex: "Up", "W"
};

// By RiderIndex. Red's keys are extended keys (a 0, then the arrow's scan code); Green's are
// characters, taken in either case.
constexpr RiderKeySet kRiderTable[] = {
    {"Red",
     "arrow keys",
     {ExtendedKey(kScanUp), ExtendedKey(kScanDown), ExtendedKey(kScanLeft), ExtendedKey(kScanRight)},
     {"Up", "Down", "Left", "Right"}},
    {"Green", "W A D X", {CharKey('w'), CharKey('x'), CharKey('a'), CharKey('d')}, {"W", "X", "A", "D"}},
};

// Whether `text` is the rider's key names in kTextOrder, one space apart: "W A D X".
constexpr bool SpellsKeyNames(const RiderKeySet& rider, const char* text) {
  for (const Heading heading : kTextOrder) {
    for (const char* name = rider.keyNames[HeadingIndex(heading)]; *name != 0; ++name, ++text)
      if (*text != *name) return false;
    if (heading != kTextOrder[kHeadingCount - 1] && *text++ != ' ') return false;
  }
  return *text == 0;
}

constexpr const RiderKeySet& KeysOf(RiderId rider) { return kRiderTable[RiderIndex(rider)]; }
constexpr const char* RiderName(RiderId rider) { return KeysOf(rider).name; }
static_assert(SpellsKeyNames(KeysOf(RiderId::Green), KeysOf(RiderId::Green).keysName), "Green's keys are named by its letters");
// The key that asks `rider` for `heading` (a letter in lower case); no key (0, 0) for a code that
// is no heading.
constexpr KeyPress KeyFor(RiderId rider, Heading heading) {
  const std::size_t i = HeadingIndex(heading);
  return i < kHeadingCount ? KeysOf(rider).keys[i] : KeyPress{0, 0};
}

// A rider and the heading a key asks it for.
struct Steer {
  RiderId rider;
  Heading heading;
  bool operator==(const Steer&) const = default;
};

constexpr std::uint8_t LowerCase(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<std::uint8_t>(c + 32) : c; }

// What the character `c` (not 0) steers: one of Green's letters, in either case.
constexpr std::optional<Steer> SteeredByCharacter(std::uint8_t c) {
  for (const RiderId rider : kRiderIds) {
    for (const Heading heading : kHeadings) {
      const KeyPress key = KeyFor(rider, heading);
      if (key.character != 0 && LowerCase(c) == LowerCase(key.character)) return Steer{rider, heading};
    }
  }
  return std::nullopt;
}

// What the extended key with scan code `scan` steers: one of Red's arrows.
constexpr std::optional<Steer> SteeredByScanCode(std::uint8_t scan) {
  for (const RiderId rider : kRiderIds) {
    for (const Heading heading : kHeadings) {
      const KeyPress key = KeyFor(rider, heading);
      if (key.character == 0 && scan == key.scanCode) return Steer{rider, heading};
    }
  }
  return std::nullopt;
}

// What a key press steers: its character, or for a 0 character its scan code. A character's own
// scan code plays no part, as the game never reads it.
constexpr std::optional<Steer> SteeredBy(KeyPress key) {
  return key.character != 0 ? SteeredByCharacter(key.character) : SteeredByScanCode(key.scanCode);
}

}  // namespace zb
