// The key translation as a table: what each physical key gives with each modifier, as a DOS PC
// with a US keyboard gives it.
#include <gtest/gtest.h>

#include "platform/SdlKeys.h"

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
  SDL_Scancode scancode;
  const char* mods;
  KeyAction action;
  int character;
  int scanCode;  // checked for extended keys (character 0) only
};

constexpr KeyAction K = KeyAction::Key;

const Case kCases[] = {
    // Letters: Caps Lock and Shift cancel out; Ctrl gives 1 to 26; Alt gives the scan code.
    {SDL_SCANCODE_W, "", K, 'w', 0},
    {SDL_SCANCODE_W, "s", K, 'W', 0},
    {SDL_SCANCODE_W, "C", K, 'W', 0},
    {SDL_SCANCODE_W, "sC", K, 'w', 0},
    {SDL_SCANCODE_A, "c", K, 1, 0},
    {SDL_SCANCODE_Z, "c", K, 26, 0},
    {SDL_SCANCODE_Q, "a", K, 0, 16},
    {SDL_SCANCODE_Q, "as", K, 0, 16},
    {SDL_SCANCODE_A, "a", K, 0, 30},
    {SDL_SCANCODE_M, "a", K, 0, 50},
    {SDL_SCANCODE_Z, "a", K, 0, 44},
    // Digits and punctuation: Shift gives the US characters, Caps Lock changes nothing.
    {SDL_SCANCODE_1, "", K, '1', 0},
    {SDL_SCANCODE_1, "s", K, '!', 0},
    {SDL_SCANCODE_1, "C", K, '1', 0},
    {SDL_SCANCODE_2, "s", K, '@', 0},
    {SDL_SCANCODE_0, "s", K, ')', 0},
    {SDL_SCANCODE_SEMICOLON, "s", K, ':', 0},
    {SDL_SCANCODE_APOSTROPHE, "s", K, '"', 0},
    {SDL_SCANCODE_GRAVE, "s", K, '~', 0},
    {SDL_SCANCODE_SLASH, "", K, '/', 0},
    {SDL_SCANCODE_SLASH, "s", K, '?', 0},
    {SDL_SCANCODE_LEFTBRACKET, "C", K, '[', 0},
    {SDL_SCANCODE_1, "a", K, 0, 120},
    {SDL_SCANCODE_9, "a", K, 0, 128},
    {SDL_SCANCODE_0, "a", K, 0, 129},
    // Control characters.
    {SDL_SCANCODE_SPACE, "", K, 32, 0},
    {SDL_SCANCODE_RETURN, "", K, 13, 0},
    {SDL_SCANCODE_KP_ENTER, "", K, 13, 0},
    {SDL_SCANCODE_ESCAPE, "", K, 27, 0},
    {SDL_SCANCODE_BACKSPACE, "", K, 8, 0},
    {SDL_SCANCODE_TAB, "", K, 9, 0},
    {SDL_SCANCODE_TAB, "s", K, 0, 15},
    // Keys without a character.
    {SDL_SCANCODE_UP, "", K, 0, 72},
    {SDL_SCANCODE_DOWN, "", K, 0, 80},
    {SDL_SCANCODE_LEFT, "", K, 0, 75},
    {SDL_SCANCODE_RIGHT, "", K, 0, 77},
    {SDL_SCANCODE_UP, "s", K, 0, 72},
    {SDL_SCANCODE_HOME, "", K, 0, 71},
    {SDL_SCANCODE_END, "", K, 0, 79},
    {SDL_SCANCODE_PAGEUP, "", K, 0, 73},
    {SDL_SCANCODE_PAGEDOWN, "", K, 0, 81},
    {SDL_SCANCODE_INSERT, "", K, 0, 82},
    {SDL_SCANCODE_DELETE, "", K, 0, 83},
    {SDL_SCANCODE_F1, "", K, 0, 59},
    {SDL_SCANCODE_F7, "", K, 0, 65},
    {SDL_SCANCODE_F10, "", K, 0, 68},
    {SDL_SCANCODE_F1, "s", K, 0, 84},
    {SDL_SCANCODE_F1, "c", K, 0, 94},
    {SDL_SCANCODE_F10, "a", K, 0, 113},
    // The keypad: arrows with Num Lock off, digits with it on; Shift swaps the two.
    {SDL_SCANCODE_KP_8, "", K, 0, 72},
    {SDL_SCANCODE_KP_2, "", K, 0, 80},
    {SDL_SCANCODE_KP_4, "", K, 0, 75},
    {SDL_SCANCODE_KP_6, "", K, 0, 77},
    {SDL_SCANCODE_KP_8, "N", K, '8', 0},
    {SDL_SCANCODE_KP_8, "Ns", K, 0, 72},
    {SDL_SCANCODE_KP_8, "s", K, '8', 0},
    {SDL_SCANCODE_KP_PERIOD, "", K, 0, 83},
    {SDL_SCANCODE_KP_5, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_KP_MINUS, "", K, '-', 0},
    // Keys that give nothing on the PC.
    {SDL_SCANCODE_LSHIFT, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_RCTRL, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_LALT, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_CAPSLOCK, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_LGUI, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_F12, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_PAUSE, "", KeyAction::None, 0, 0},
    {SDL_SCANCODE_UP, "a", KeyAction::None, 0, 0},
    {SDL_SCANCODE_SEMICOLON, "a", KeyAction::None, 0, 0},
    // Ctrl-Break and the window's own keys.
    {SDL_SCANCODE_PAUSE, "c", KeyAction::Break, 0, 0},
    {SDL_SCANCODE_SCROLLLOCK, "c", KeyAction::Break, 0, 0},
    {SDL_SCANCODE_CANCEL, "", KeyAction::Break, 0, 0},
    {SDL_SCANCODE_F11, "", KeyAction::ToggleFullscreen, 0, 0},
    {SDL_SCANCODE_F11, "s", KeyAction::ToggleFullscreen, 0, 0},
    {SDL_SCANCODE_RETURN, "a", KeyAction::ToggleFullscreen, 0, 0},
    {SDL_SCANCODE_KP_ENTER, "a", KeyAction::ToggleFullscreen, 0, 0},
};

TEST(SdlKeys, TranslatesEveryKeyAsThePcGivesIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.scancode) << " with '" << c.mods << "'");
    const KeyResult r = TranslateKey(c.scancode, Mods(c.mods));
    ASSERT_EQ(r.action, c.action);
    if (c.action != KeyAction::Key) continue;
    EXPECT_EQ(r.key.character, c.character);
    if (c.character == 0) EXPECT_EQ(r.key.scanCode, c.scanCode);
    EXPECT_NE(r.key.scanCode, 0);
  }
}

TEST(SdlKeys, LetterScanCodesFollowThePcRows) {
  const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstScan[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; rows[row][i] != 0; ++i) {
      const auto sc = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (rows[row][i] - 'a'));
      EXPECT_EQ(PcScanCode(sc), firstScan[row] + i) << rows[row][i];
      const KeyResult alt = TranslateKey(sc, Mods("a"));
      EXPECT_EQ(alt.key.character, 0);
      EXPECT_EQ(alt.key.scanCode, firstScan[row] + i);
    }
  }
}

TEST(SdlKeys, TrackerForgetsModifiersWhenTheFocusGoes) {
  KeyboardTracker keys;
  keys.KeyDown(SDL_SCANCODE_LALT, 0);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0).key.scanCode, 16);  // Alt+Q while held
  keys.ReleaseAll();  // Alt+Tab away: the release goes to another window
  const KeyResult q = keys.KeyDown(SDL_SCANCODE_Q, 0);
  EXPECT_EQ(q.key.character, 'q');
  // Both Shift keys down, one up: still shifted; the lock states come from SDL's modifiers.
  keys.KeyDown(SDL_SCANCODE_LSHIFT, 0);
  keys.KeyDown(SDL_SCANCODE_RSHIFT, 0);
  keys.KeyUp(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, 0).key.character, 'A');
  keys.KeyUp(SDL_SCANCODE_RSHIFT);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, KMOD_CAPS).key.character, 'A');
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, KMOD_LSHIFT).key.character, 'a');  // SDL's Shift is not ours
}

}  // namespace
}  // namespace zb
