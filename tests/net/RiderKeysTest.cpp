// Each machine's keys become its own rider's codes, and none of them steers the rival.
#include <gtest/gtest.h>

#include "net/RiderKeys.h"

namespace zb::net {
namespace {

TEST(RiderKeys, EitherKeySetSteersThisMachinesRiderAndOtherKeysPassUnchanged) {
  struct Case {
    Seat seat;
    KeyPress pressed;
    std::optional<KeyPress> sent;
  };
  const Case cases[] = {
      // Red's machine: Green's letters, in either case, become arrows.
      {Seat::Red, CharKey('w'), ExtendedKey(kScanUp)},
      {Seat::Red, CharKey('X'), ExtendedKey(kScanDown)},
      {Seat::Red, CharKey('a'), ExtendedKey(kScanLeft)},
      {Seat::Red, CharKey('D'), ExtendedKey(kScanRight)},
      {Seat::Red, ExtendedKey(kScanLeft), ExtendedKey(kScanLeft)},
      {Seat::Red, CharKey(' '), CharKey(' ')},
      {Seat::Red, ExtendedKey(kScanAltQ), ExtendedKey(kScanAltQ)},
      // ... and an extended key whose scan code the game would read as one of Green's letters
      // (F7 = 'A', F10 = 'D', Alt+1 = 'x', Ctrl+Home = 'w') is not sent at all.
      {Seat::Red, ExtendedKey(kScanF7), std::nullopt},
      {Seat::Red, ExtendedKey(kScanF10), std::nullopt},
      {Seat::Red, ExtendedKey(120), std::nullopt},
      {Seat::Red, ExtendedKey(119), std::nullopt},
      // Green's machine: the arrows become Green's letters.
      {Seat::Green, ExtendedKey(kScanUp), CharKey('w')},
      {Seat::Green, ExtendedKey(kScanDown), CharKey('x')},
      {Seat::Green, ExtendedKey(kScanLeft), CharKey('a')},
      {Seat::Green, ExtendedKey(kScanRight), CharKey('d')},
      {Seat::Green, CharKey('W'), CharKey('W')},
      {Seat::Green, ExtendedKey(kScanAltQ), ExtendedKey(kScanAltQ)},
      {Seat::Green, CharKey('\r'), CharKey('\r')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnRiderKey(c.seat, c.pressed), c.sent)
        << (c.seat == Seat::Red ? "Red" : "Green") << " " << int(c.pressed.character) << "/" << int(c.pressed.scanCode);
  }
}

}  // namespace
}  // namespace zb::net
