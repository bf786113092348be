// Translation of key presses into the keyboard queue entries of a DOS PC with a US keyboard:
// the BIOS's plain, Shift, Ctrl and Alt tables, keyed by physical key position.
#include "hosts/common/PcKeyboard.h"

namespace zb {
namespace {

// One physical key as the PC knows it. A character of -1 means that combination gives nothing;
// the Alt and extended columns hold scan codes that follow a 0 character (0: nothing).
struct PcKey {
  std::uint8_t scan;  // the key's own scan code
  int plain;          // character without modifiers
  int shifted;        // character with Shift
  int ctrl;           // character with Ctrl (-1: none; 0: a 0 character, then `scan`)
  std::uint8_t alt;   // extended code with Alt (0: none; a code with character `altChar`)
  int altChar = 0;    // character that goes with Alt (only Alt+Space has one)
};

constexpr int kNone = -1;

// Letters a..z in key position order (kKeyA is 4 ... kKeyZ is 29).
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The keys that are neither letters nor keypad keys nor function keys.
bool MainKey(KeyPosition sc, PcKey& key) {
  switch (sc) {
    case kKey1: key = {2, '1', '!', kNone, 120}; return true;
    case kKey2: key = {3, '2', '@', 0, 121}; return true;
    case kKey3: key = {4, '3', '#', kNone, 122}; return true;
    case kKey4: key = {5, '4', '$', kNone, 123}; return true;
    case kKey5: key = {6, '5', '%', kNone, 124}; return true;
    case kKey6: key = {7, '6', '^', 30, 125}; return true;
    case kKey7: key = {8, '7', '&', kNone, 126}; return true;
    case kKey8: key = {9, '8', '*', kNone, 127}; return true;
    case kKey9: key = {10, '9', '(', kNone, 128}; return true;
    case kKey0: key = {11, '0', ')', kNone, 129}; return true;
    case kKeyMinus: key = {12, '-', '_', 31, 130}; return true;
    case kKeyEquals: key = {13, '=', '+', kNone, 131}; return true;
    case kKeyEscape: key = {1, 27, 27, 27, 0}; return true;
    case kKeyBackspace: key = {14, 8, 8, 127, 0}; return true;
    case kKeyTab: key = {15, 9, 0, kNone, 0}; return true;  // Shift+Tab: 0, 15
    case kKeyReturn: key = {28, 13, 13, 10, 0}; return true;
    case kKeySpace: key = {57, ' ', ' ', ' ', 57, ' '}; return true;
    case kKeyLeftBracket: key = {26, '[', '{', 27, 0}; return true;
    case kKeyRightBracket: key = {27, ']', '}', 29, 0}; return true;
    case kKeyBackslash:
    case kKeyNonUsHash: key = {43, '\\', '|', 28, 0}; return true;
    case kKeyNonUsBackslash: key = {86, '\\', '|', 28, 0}; return true;
    case kKeySemicolon: key = {39, ';', ':', kNone, 0}; return true;
    case kKeyApostrophe: key = {40, '\'', '"', kNone, 0}; return true;
    case kKeyGrave: key = {41, '`', '~', kNone, 0}; return true;
    case kKeyComma: key = {51, ',', '<', kNone, 0}; return true;
    case kKeyPeriod: key = {52, '.', '>', kNone, 0}; return true;
    case kKeySlash: key = {53, '/', '?', kNone, 0}; return true;
    default: return false;
  }
}

// The navigation block and, in navigation mode, the keypad: scan code, and with Ctrl the
// extended code the PC gives (0: nothing).
struct NavKey {
  std::uint8_t scan;
  std::uint8_t ctrl;
};

bool NavigationKey(KeyPosition sc, NavKey& key) {
  switch (sc) {
    case kKeyUp: key = {72, 0}; return true;
    case kKeyDown: key = {80, 0}; return true;
    case kKeyLeft: key = {75, 115}; return true;
    case kKeyRight: key = {77, 116}; return true;
    case kKeyHome: key = {71, 119}; return true;
    case kKeyEnd: key = {79, 117}; return true;
    case kKeyPageUp: key = {73, 132}; return true;
    case kKeyPageDown: key = {81, 118}; return true;
    case kKeyInsert: key = {82, 0}; return true;
    case kKeyDelete: key = {83, 0}; return true;
    default: return false;
  }
}

// The keypad keys that are digits with Num Lock on and navigation keys with it off.
bool KeypadDual(KeyPosition sc, char& digit, KeyPosition& nav) {
  switch (sc) {
    case kKeyKp7: digit = '7'; nav = kKeyHome; return true;
    case kKeyKp8: digit = '8'; nav = kKeyUp; return true;
    case kKeyKp9: digit = '9'; nav = kKeyPageUp; return true;
    case kKeyKp4: digit = '4'; nav = kKeyLeft; return true;
    case kKeyKp5: digit = '5'; nav = kKeyUnknown; return true;
    case kKeyKp6: digit = '6'; nav = kKeyRight; return true;
    case kKeyKp1: digit = '1'; nav = kKeyEnd; return true;
    case kKeyKp2: digit = '2'; nav = kKeyDown; return true;
    case kKeyKp3: digit = '3'; nav = kKeyPageDown; return true;
    case kKeyKp0: digit = '0'; nav = kKeyInsert; return true;
    case kKeyKpPeriod: digit = '.'; nav = kKeyDelete; return true;
    default: return false;
  }
}

constexpr std::uint8_t kKeypadScan5 = 76;

KeyResult Char(int character, std::uint8_t scan) {
  return KeyResult{KeyAction::Key, KeyPress{static_cast<std::uint8_t>(character), scan}};
}
KeyResult Extended(std::uint8_t scan) {
  return scan == 0 ? KeyResult{} : KeyResult{KeyAction::Key, KeyPress{0, scan}};
}

KeyResult TranslateNavigation(const NavKey& nav, const KeyModifiers& mods) {
  if (mods.alt) return {};
  if (mods.ctrl) return Extended(nav.ctrl);
  return Extended(nav.scan);
}

}  // namespace

std::uint8_t PcScanCode(KeyPosition sc) {
  if (sc >= kKeyA && sc <= kKeyZ) return kLetterScan[sc - kKeyA];
  if (sc >= kKeyF1 && sc <= kKeyF10)
    return static_cast<std::uint8_t>(59 + (sc - kKeyF1));
  PcKey key{};
  if (MainKey(sc, key)) return key.scan;
  NavKey nav{};
  if (NavigationKey(sc, nav)) return nav.scan;
  char digit = 0;
  KeyPosition dual = kKeyUnknown;
  if (KeypadDual(sc, digit, dual)) {
    if (dual == kKeyUnknown) return kKeypadScan5;
    NavigationKey(dual, nav);
    return nav.scan;
  }
  switch (sc) {
    case kKeyKpDivide: return 53;
    case kKeyKpMultiply: return 55;
    case kKeyKpMinus: return 74;
    case kKeyKpPlus: return 78;
    case kKeyKpEnter: return 28;
    case kKeyF11: return 87;
    case kKeyF12: return 88;
    default: return 0;
  }
}

KeyResult TranslateKey(KeyPosition sc, const KeyModifiers& mods) {
  // Keys that belong to the program or the window, not to the game's queue.
  if (sc == kKeyCancel) return KeyResult{KeyAction::Break, {}};
  if (mods.ctrl && (sc == kKeyPause || sc == kKeyScrollLock))
    return KeyResult{KeyAction::Break, {}};
  if (sc == kKeyPause) return KeyResult{KeyAction::Pause, {}};
  if (sc == kKeyF11) return KeyResult{KeyAction::ToggleFullscreen, {}};
  if (mods.alt && (sc == kKeyReturn || sc == kKeyKpEnter))
    return KeyResult{KeyAction::ToggleFullscreen, {}};

  // Letters: Caps Lock and Shift cancel each other out; Alt gives the key's scan code.
  if (sc >= kKeyA && sc <= kKeyZ) {
    const int index = sc - kKeyA;
    const std::uint8_t scan = kLetterScan[index];
    if (mods.alt) return Extended(scan);
    if (mods.ctrl) return Char(index + 1, scan);
    const bool upper = mods.shift != mods.capsLock;
    return Char((upper ? 'A' : 'a') + index, scan);
  }

  // F1 to F10, each with its own code for Shift, Ctrl and Alt.
  if (sc >= kKeyF1 && sc <= kKeyF10) {
    const int n = sc - kKeyF1;
    if (mods.alt) return Extended(static_cast<std::uint8_t>(104 + n));
    if (mods.ctrl) return Extended(static_cast<std::uint8_t>(94 + n));
    if (mods.shift) return Extended(static_cast<std::uint8_t>(84 + n));
    return Extended(static_cast<std::uint8_t>(59 + n));
  }

  PcKey key{};
  if (MainKey(sc, key)) {
    if (mods.alt) return key.alt == 0 ? KeyResult{} : Char(key.altChar, key.alt);
    if (mods.ctrl) return key.ctrl == kNone ? KeyResult{} : Char(key.ctrl, key.scan);
    return Char(mods.shift ? key.shifted : key.plain, key.scan);
  }

  NavKey nav{};
  if (NavigationKey(sc, nav)) return TranslateNavigation(nav, mods);

  // The keypad's digits and arrows share keys: Num Lock picks one, Shift picks the other.
  char digit = 0;
  KeyPosition dual = kKeyUnknown;
  if (KeypadDual(sc, digit, dual)) {
    const std::uint8_t scan = PcScanCode(sc);
    if (mods.alt) return {};
    if (mods.numLock != mods.shift) return mods.ctrl ? KeyResult{} : Char(digit, scan);
    if (dual == kKeyUnknown) return {};  // keypad 5 has no arrow
    NavigationKey(dual, nav);
    return TranslateNavigation(nav, mods);
  }

  switch (sc) {
    case kKeyKpDivide: return mods.alt || mods.ctrl ? KeyResult{} : Char('/', 53);
    case kKeyKpMultiply: return mods.alt || mods.ctrl ? KeyResult{} : Char('*', 55);
    case kKeyKpMinus: return mods.alt || mods.ctrl ? KeyResult{} : Char('-', 74);
    case kKeyKpPlus: return mods.alt || mods.ctrl ? KeyResult{} : Char('+', 78);
    case kKeyKpEnter: return Char(mods.ctrl ? 10 : 13, 28);
    default: return {};  // modifiers alone, locks, Print Screen, F12, system keys
  }
}

int ModifierBit(KeyPosition sc) {
  switch (sc) {
    case kKeyLeftShift: return 0;
    case kKeyRightShift: return 1;
    case kKeyLeftCtrl: return 2;
    case kKeyRightCtrl: return 3;
    case kKeyLeftAlt: return 4;
    case kKeyRightAlt: return 5;
    default: return -1;
  }
}

}  // namespace zb
