// The two key sets folded onto the rider of this machine.
#include "net/RiderKeys.h"

namespace zb::net {
namespace {

// Green's letters, and Red's arrows in the same order: up, down, left, right.
constexpr char kGreenLetters[4] = {'w', 'x', 'a', 'd'};
constexpr std::uint8_t kRedArrows[4] = {kScanUp, kScanDown, kScanLeft, kScanRight};

int GreenLetterIndex(std::uint8_t c) {
  for (int i = 0; i < 4; ++i) {
    if (c == static_cast<std::uint8_t>(kGreenLetters[i]) || c == static_cast<std::uint8_t>(kGreenLetters[i] - 32)) {
      return i;
    }
  }
  return -1;
}

int RedArrowIndex(std::uint8_t scan) {
  for (int i = 0; i < 4; ++i) {
    if (scan == kRedArrows[i]) return i;
  }
  return -1;
}

}  // namespace

std::optional<KeyPress> OwnRiderKey(Seat seat, KeyPress key) {
  const bool extended = key.character == 0;
  if (seat == Seat::Red) {
    if (!extended) {
      const int i = GreenLetterIndex(key.character);
      return i < 0 ? key : ExtendedKey(kRedArrows[i]);
    }
    // The game keeps the last code read and acts on it again each tick: a scan code equal to one
    // of Green's letters (F7, F10, Alt+digits, Ctrl+Home...) would turn Green.
    if (GreenLetterIndex(key.scanCode) >= 0) return std::nullopt;
    return key;
  }
  if (extended) {
    const int i = RedArrowIndex(key.scanCode);
    return i < 0 ? key : CharKey(kGreenLetters[i]);
  }
  return key;
}

}  // namespace zb::net
