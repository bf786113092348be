// The codes of the PC keyboard queue: one entry per key press, a character, or a 0 character
// followed by the key's scan code. The scan codes the game acts on are named here once, for the
// game, the hosts and the input sources that press keys like a player.
#pragma once

#include <cstdint>

namespace zb {

// One entry of the keyboard queue: a character, and the scan code that follows a 0 character.
struct KeyPress {
  std::uint8_t character;  // 0 for a key without a character (arrows, Alt+letter, F-keys)
  std::uint8_t scanCode;   // read by the second NextKey after a 0; never 0
  bool operator==(const KeyPress&) const = default;
};

// Scan codes of the keys without a character that the game reads.
constexpr std::uint8_t kScanAltQ = 16;
constexpr std::uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
// Function keys whose scan codes equal the characters of Green's letters.
constexpr std::uint8_t kScanF7 = 65, kScanF10 = 68;

// Key presses as the keyboard gives them.
constexpr KeyPress CharKey(char c) { return KeyPress{static_cast<std::uint8_t>(c), 0}; }
constexpr KeyPress ExtendedKey(std::uint8_t scanCode) { return KeyPress{0, scanCode}; }

}  // namespace zb
