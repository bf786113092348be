// The one record of everything the running game remembers. Exactly one instance lives from the
// program's start to its end; every step of the game works on it. Game integers are 16-bit signed.
#pragma once

#include <cstdint>
#include <vector>

#include "riders/Riders.h"

namespace zb {

enum class BagPhase : std::int16_t { Absent = 0, Raised = 1, Resting = 2 };

struct Rider {
  zb::Heading Heading;
  std::int16_t X;
  std::int16_t Y;
  std::int16_t Cash;
  std::int16_t ShownCash;  // Cash as the cash board last drew it
  bool Wins;
  bool Crashed;
  bool GotBag;
};

struct MoneyBag {
  BagPhase Phase;
  std::int16_t X;  // left edge of the bag image
  std::int16_t Y;  // top edge of the bag image
};

struct GameState {
  Rider Red;
  Rider Green;
  MoneyBag Bag;
  std::int16_t TickCount;     // ticks since the cash clock last paid; 0 to 19 between ticks
  std::uint8_t LastKey;       // applied again by the keyboard step in every tick
  bool QuitRequested;
  std::vector<std::uint8_t> BagRestImage;  // the resting bag, captured from the title screen
  std::vector<std::uint8_t> BagHopImage;   // the raised bag, captured from the title screen
};

static_assert(sizeof(Heading) == 2 && sizeof(BagPhase) == 2, "codes are 16-bit");

// 16-bit signed arithmetic as the game does it: results wrap at the ends of the range.
constexpr std::int16_t Add16(std::int16_t a, int b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint16_t>(a) +
                                                              static_cast<std::uint16_t>(b)));
}

}  // namespace zb
