// The PC keyboard the game was made for, as any host's keyboard reaches it: each physical key,
// named by its position, gives the entry of the BIOS keyboard queue that a US keyboard would give
// with the modifiers held. Every host shares this one table, so the same key gives the same codes
// on the desktop and in the browser.
// Supports:
//  - keys read by physical position, whatever the layout the user has chosen;
//  - Shift, Caps Lock (letters only), Num Lock (keypad digits or keypad arrows) as on that PC;
//  - characters (letters, digits, punctuation, Space, Enter, Esc, Backspace, Tab, Ctrl+letter);
//  - extended keys as 0 and a scan code: arrows, Home, End, Page Up/Down, Insert, Delete,
//    F1 to F10 (plain, Shift, Ctrl, Alt), Alt+letter, Alt+digit, Ctrl+arrows and Ctrl+Home/End;
//  - Ctrl+Break (Ctrl+Pause, Cancel, Ctrl+Scroll Lock) as a break, not a key;
//  - Pause without Ctrl as the PC's pause: the host freezes the program until the next key;
//  - Alt+Enter and F11 as the fullscreen toggle, never a key.
// Not supported: Alt with keypad digits (composing a character code), keys only the enhanced
// BIOS reports (F11/F12 as keys, Alt+arrows, Ctrl+Up/Down).
#pragma once

#include <cstdint>

#include "platform/KeyCodes.h"

namespace zb {

// A physical key position: its USB HID keyboard usage. Desktop toolkits number their scancodes
// this way, and the browser's KeyboardEvent.code names map onto it one to one.
enum KeyPosition : std::uint16_t {
  kKeyUnknown = 0,
  kKeyA = 4,
  kKeyB = 5,
  kKeyC = 6,
  kKeyD = 7,
  kKeyE = 8,
  kKeyF = 9,
  kKeyG = 10,
  kKeyH = 11,
  kKeyI = 12,
  kKeyJ = 13,
  kKeyK = 14,
  kKeyL = 15,
  kKeyM = 16,
  kKeyN = 17,
  kKeyO = 18,
  kKeyP = 19,
  kKeyQ = 20,
  kKeyR = 21,
  kKeyS = 22,
  kKeyT = 23,
  kKeyU = 24,
  kKeyV = 25,
  kKeyW = 26,
  kKeyX = 27,
  kKeyY = 28,
  kKeyZ = 29,
  kKey1 = 30,
  kKey2 = 31,
  kKey3 = 32,
  kKey4 = 33,
  kKey5 = 34,
  kKey6 = 35,
  kKey7 = 36,
  kKey8 = 37,
  kKey9 = 38,
  kKey0 = 39,
  kKeyReturn = 40,
  kKeyEscape = 41,
  kKeyBackspace = 42,
  kKeyTab = 43,
  kKeySpace = 44,
  kKeyMinus = 45,
  kKeyEquals = 46,
  kKeyLeftBracket = 47,
  kKeyRightBracket = 48,
  kKeyBackslash = 49,
  kKeyNonUsHash = 50,
  kKeySemicolon = 51,
  kKeyApostrophe = 52,
  kKeyGrave = 53,
  kKeyComma = 54,
  kKeyPeriod = 55,
  kKeySlash = 56,
  kKeyCapsLock = 57,
  kKeyF1 = 58,
  kKeyF2 = 59,
  kKeyF3 = 60,
  kKeyF4 = 61,
  kKeyF5 = 62,
  kKeyF6 = 63,
  kKeyF7 = 64,
  kKeyF8 = 65,
  kKeyF9 = 66,
  kKeyF10 = 67,
  kKeyF11 = 68,
  kKeyF12 = 69,
  kKeyPrintScreen = 70,
  kKeyScrollLock = 71,
  kKeyPause = 72,
  kKeyInsert = 73,
  kKeyHome = 74,
  kKeyPageUp = 75,
  kKeyDelete = 76,
  kKeyEnd = 77,
  kKeyPageDown = 78,
  kKeyRight = 79,
  kKeyLeft = 80,
  kKeyDown = 81,
  kKeyUp = 82,
  kKeyNumLock = 83,
  kKeyKpDivide = 84,
  kKeyKpMultiply = 85,
  kKeyKpMinus = 86,
  kKeyKpPlus = 87,
  kKeyKpEnter = 88,
  kKeyKp1 = 89,
  kKeyKp2 = 90,
  kKeyKp3 = 91,
  kKeyKp4 = 92,
  kKeyKp5 = 93,
  kKeyKp6 = 94,
  kKeyKp7 = 95,
  kKeyKp8 = 96,
  kKeyKp9 = 97,
  kKeyKp0 = 98,
  kKeyKpPeriod = 99,
  kKeyNonUsBackslash = 100,
  kKeyCancel = 155,
  kKeyLeftCtrl = 224,
  kKeyLeftShift = 225,
  kKeyLeftAlt = 226,
  kKeyLeftGui = 227,
  kKeyRightCtrl = 228,
  kKeyRightShift = 229,
  kKeyRightAlt = 230,
  kKeyRightGui = 231,
};

// The modifiers that shape a key press: held keys and the two lock states.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

enum class KeyAction {
  None,              // the PC gives nothing for this key
  Key,               // one entry for the keyboard queue, in `key`
  Break,             // Ctrl-Break
  ToggleFullscreen,  // Alt+Enter or F11: the window's business, not the game's
  Pause,             // Pause without Ctrl: everything stops until the next key, which only resumes
};

struct KeyResult {
  KeyAction action = KeyAction::None;
  KeyPress key{};
};

// What pressing the key at `position` gives with `mods`. Pure.
KeyResult TranslateKey(KeyPosition position, const KeyModifiers& mods);

// The PC scan code of the key at `position` (0 when the PC keyboard has no such key).
std::uint8_t PcScanCode(KeyPosition position);

// Left and right Shift, Ctrl and Alt: the bit of the modifier at `position` in a held-keys mask
// (shift 0x3, ctrl 0xC, alt 0x30), or -1 for any other key.
int ModifierBit(KeyPosition position);

}  // namespace zb
