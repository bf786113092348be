// The key translation as a table: what each physical key gives with each modifier, as a DOS PC
// with a US keyboard gives it.
#include <gtest/gtest.h>

#include "hosts/common/PcKeyboard.h"

namespace zb {
namespace {

KeyModifiers Mods(const char* which) {
  KeyModifiers m;
  for (const char* c = which; *c != 0; ++c) {
    switch (*c) {
      case 's': m.shift = true; break;
      case 'c': m.ctrl = true; break;
      case 'a': m.alt = true; break;
      case 'C': m.capsLock = true; break;
      case 'N': m.numLock = true; break;
      default: break;
    }
  }
  return m;
}

struct Case {
  KeyPosition scancode;
  const char* mods;
  KeyAction action;
  int character;
  int scanCode;  // checked for extended keys (character 0) only
};

constexpr KeyAction K = KeyAction::Key;

const Case kCases[] = {
    // Letters: Caps Lock and Shift cancel out; Ctrl gives 1 to 26; Alt gives the scan code.
    {kKeyW, "", K, 'w', 0},
    {kKeyW, "s", K, 'W', 0},
    {kKeyW, "C", K, 'W', 0},
    {kKeyW, "sC", K, 'w', 0},
    {kKeyA, "c", K, 1, 0},
    {kKeyZ, "c", K, 26, 0},
    {kKeyQ, "a", K, 0, 16},
    {kKeyQ, "as", K, 0, 16},
    {kKeyA, "a", K, 0, 30},
    {kKeyM, "a", K, 0, 50},
    {kKeyZ, "a", K, 0, 44},
    // Digits and punctuation: Shift gives the US characters, Caps Lock changes nothing.
    {kKey1, "", K, '1', 0},
    {kKey1, "s", K, '!', 0},
    {kKey1, "C", K, '1', 0},
    {kKey2, "s", K, '@', 0},
    {kKey0, "s", K, ')', 0},
    {kKeySemicolon, "s", K, ':', 0},
    {kKeyApostrophe, "s", K, '"', 0},
    {kKeyGrave, "s", K, '~', 0},
    {kKeySlash, "", K, '/', 0},
    {kKeySlash, "s", K, '?', 0},
    {kKeyLeftBracket, "C", K, '[', 0},
    {kKey1, "a", K, 0, 120},
    {kKey9, "a", K, 0, 128},
    {kKey0, "a", K, 0, 129},
    // Control characters.
    {kKeySpace, "", K, 32, 0},
    {kKeyReturn, "", K, 13, 0},
    {kKeyKpEnter, "", K, 13, 0},
    {kKeyEscape, "", K, 27, 0},
    {kKeyBackspace, "", K, 8, 0},
    {kKeyTab, "", K, 9, 0},
    {kKeyTab, "s", K, 0, 15},
    // Keys without a character.
    {kKeyUp, "", K, 0, 72},
    {kKeyDown, "", K, 0, 80},
    {kKeyLeft, "", K, 0, 75},
    {kKeyRight, "", K, 0, 77},
    {kKeyUp, "s", K, 0, 72},
    {kKeyHome, "", K, 0, 71},
    {kKeyEnd, "", K, 0, 79},
    {kKeyPageUp, "", K, 0, 73},
    {kKeyPageDown, "", K, 0, 81},
    {kKeyInsert, "", K, 0, 82},
    {kKeyDelete, "", K, 0, 83},
    {kKeyF1, "", K, 0, 59},
    {kKeyF7, "", K, 0, 65},
    {kKeyF10, "", K, 0, 68},
    {kKeyF1, "s", K, 0, 84},
    {kKeyF1, "c", K, 0, 94},
    {kKeyF10, "a", K, 0, 113},
    // The keypad: arrows with Num Lock off, digits with it on; Shift swaps the two.
    {kKeyKp8, "", K, 0, 72},
    {kKeyKp2, "", K, 0, 80},
    {kKeyKp4, "", K, 0, 75},
    {kKeyKp6, "", K, 0, 77},
    {kKeyKp8, "N", K, '8', 0},
    {kKeyKp8, "Ns", K, 0, 72},
    {kKeyKp8, "s", K, '8', 0},
    {kKeyKpPeriod, "", K, 0, 83},
    {kKeyKp5, "", KeyAction::None, 0, 0},
    {kKeyKpMinus, "", K, '-', 0},
    // Keys that give nothing on the PC.
    {kKeyLeftShift, "", KeyAction::None, 0, 0},
    {kKeyRightCtrl, "", KeyAction::None, 0, 0},
    {kKeyLeftAlt, "", KeyAction::None, 0, 0},
    {kKeyCapsLock, "", KeyAction::None, 0, 0},
    {kKeyNumLock, "", KeyAction::None, 0, 0},
    {kKeyLeftGui, "", KeyAction::None, 0, 0},
    {kKeyF12, "", KeyAction::None, 0, 0},
    {kKeyUp, "a", KeyAction::None, 0, 0},
    {kKeySemicolon, "a", KeyAction::None, 0, 0},
    // Ctrl-Break and the window's own keys.
    {kKeyPause, "c", KeyAction::Break, 0, 0},
    {kKeyPause, "", KeyAction::Pause, 0, 0},
    {kKeyPause, "s", KeyAction::Pause, 0, 0},
    {kKeyPause, "a", KeyAction::Pause, 0, 0},
    {kKeyScrollLock, "c", KeyAction::Break, 0, 0},
    {kKeyCancel, "", KeyAction::Break, 0, 0},
    {kKeyF11, "", KeyAction::ToggleFullscreen, 0, 0},
    {kKeyF11, "s", KeyAction::ToggleFullscreen, 0, 0},
    {kKeyReturn, "a", KeyAction::ToggleFullscreen, 0, 0},
    {kKeyKpEnter, "a", KeyAction::ToggleFullscreen, 0, 0},
};

TEST(PcKeyboard, TranslatesEveryKeyAsThePcGivesIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "key position " << int{c.scancode} << " with '" << c.mods << "'");
    const KeyResult r = TranslateKey(c.scancode, Mods(c.mods));
    ASSERT_EQ(r.action, c.action);
    if (c.action != KeyAction::Key) continue;
    EXPECT_EQ(r.key.character, c.character);
    if (c.character == 0) {
      EXPECT_EQ(r.key.scanCode, c.scanCode);
    }
    EXPECT_NE(r.key.scanCode, 0);
  }
}

TEST(PcKeyboard, LetterScanCodesFollowThePcRows) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstScan[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; rows[row][i] != 0; ++i) {
      const auto sc = static_cast<KeyPosition>(kKeyA + (rows[row][i] - 'a'));
      EXPECT_EQ(PcScanCode(sc), firstScan[row] + i) << rows[row][i];
      const KeyResult alt = TranslateKey(sc, Mods("a"));
      EXPECT_EQ(alt.key.character, 0);
      EXPECT_EQ(alt.key.scanCode, firstScan[row] + i);
    }
  }
}

}  // namespace
}  // namespace zb
