// Each machine's keys become its own rider's codes, and none of them steers the rival.
#include <gtest/gtest.h>

#include "net/RiderKeys.h"

namespace zb::net {
namespace {

TEST(RiderKeys, EitherKeySetSteersThisMachinesRiderAndOtherKeysPassUnchanged) {
  struct Case {
    RiderId seat;
    KeyPress pressed;
    std::optional<KeyPress> sent;
  };
  const Case cases[] = {
      // Red's machine: Green's letters, in either case, become arrows.
      {RiderId::Red, CharKey('w'), ExtendedKey(kScanUp)},
      {RiderId::Red, CharKey('X'), ExtendedKey(kScanDown)},
      {RiderId::Red, CharKey('a'), ExtendedKey(kScanLeft)},
      {RiderId::Red, CharKey('D'), ExtendedKey(kScanRight)},
      {RiderId::Red, ExtendedKey(kScanLeft), ExtendedKey(kScanLeft)},
      {RiderId::Red, CharKey(' '), CharKey(' ')},
      {RiderId::Red, ExtendedKey(kScanAltQ), ExtendedKey(kScanAltQ)},
      // ... and an extended key whose scan code the game would read as one of Green's letters
      // (F7 = 'A', F10 = 'D', Alt+1 = 'x', Ctrl+Home = 'w') is not sent at all.
      {RiderId::Red, ExtendedKey(kScanF7), std::nullopt},
      {RiderId::Red, ExtendedKey(kScanF10), std::nullopt},
      {RiderId::Red, ExtendedKey(120), std::nullopt},
      {RiderId::Red, ExtendedKey(119), std::nullopt},
      // Green's machine: the arrows become Green's letters.
      {RiderId::Green, ExtendedKey(kScanUp), CharKey('w')},
      {RiderId::Green, ExtendedKey(kScanDown), CharKey('x')},
      {RiderId::Green, ExtendedKey(kScanLeft), CharKey('a')},
      {RiderId::Green, ExtendedKey(kScanRight), CharKey('d')},
      {RiderId::Green, CharKey('W'), CharKey('W')},
      {RiderId::Green, ExtendedKey(kScanAltQ), ExtendedKey(kScanAltQ)},
      {RiderId::Green, CharKey('\r'), CharKey('\r')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnRiderKey(c.seat, c.pressed), c.sent)
        << (c.seat == RiderId::Red ? "Red" : "Green") << " " << int(c.pressed.character) << "/" << int(c.pressed.scanCode);
  }
}

}  // namespace
}  // namespace zb::net
