// Translation of desktop key presses into the keyboard queue entries of a DOS PC with a US
// keyboard: the BIOS's plain, Shift, Ctrl and Alt tables, keyed by physical key position.
#include "platform/SdlKeys.h"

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

// Letters a..z by SDL scancode order (SDL_SCANCODE_A is 4 ... SDL_SCANCODE_Z is 29).
constexpr std::uint8_t kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                          49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The keys that are neither letters nor keypad keys nor function keys.
bool MainKey(SDL_Scancode sc, PcKey& key) {
  switch (sc) {
    case SDL_SCANCODE_1: key = {2, '1', '!', kNone, 120}; return true;
    case SDL_SCANCODE_2: key = {3, '2', '@', 0, 121}; return true;
    case SDL_SCANCODE_3: key = {4, '3', '#', kNone, 122}; return true;
    case SDL_SCANCODE_4: key = {5, '4', '$', kNone, 123}; return true;
    case SDL_SCANCODE_5: key = {6, '5', '%', kNone, 124}; return true;
    case SDL_SCANCODE_6: key = {7, '6', '^', 30, 125}; return true;
    case SDL_SCANCODE_7: key = {8, '7', '&', kNone, 126}; return true;
    case SDL_SCANCODE_8: key = {9, '8', '*', kNone, 127}; return true;
    case SDL_SCANCODE_9: key = {10, '9', '(', kNone, 128}; return true;
    case SDL_SCANCODE_0: key = {11, '0', ')', kNone, 129}; return true;
    case SDL_SCANCODE_MINUS: key = {12, '-', '_', 31, 130}; return true;
    case SDL_SCANCODE_EQUALS: key = {13, '=', '+', kNone, 131}; return true;
    case SDL_SCANCODE_ESCAPE: key = {1, 27, 27, 27, 0}; return true;
    case SDL_SCANCODE_BACKSPACE: key = {14, 8, 8, 127, 0}; return true;
    case SDL_SCANCODE_TAB: key = {15, 9, 0, kNone, 0}; return true;  // Shift+Tab: 0, 15
    case SDL_SCANCODE_RETURN: key = {28, 13, 13, 10, 0}; return true;
    case SDL_SCANCODE_SPACE: key = {57, ' ', ' ', ' ', 57, ' '}; return true;
    case SDL_SCANCODE_LEFTBRACKET: key = {26, '[', '{', 27, 0}; return true;
    case SDL_SCANCODE_RIGHTBRACKET: key = {27, ']', '}', 29, 0}; return true;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH: key = {43, '\\', '|', 28, 0}; return true;
    case SDL_SCANCODE_NONUSBACKSLASH: key = {86, '\\', '|', 28, 0}; return true;
    case SDL_SCANCODE_SEMICOLON: key = {39, ';', ':', kNone, 0}; return true;
    case SDL_SCANCODE_APOSTROPHE: key = {40, '\'', '"', kNone, 0}; return true;
    case SDL_SCANCODE_GRAVE: key = {41, '`', '~', kNone, 0}; return true;
    case SDL_SCANCODE_COMMA: key = {51, ',', '<', kNone, 0}; return true;
    case SDL_SCANCODE_PERIOD: key = {52, '.', '>', kNone, 0}; return true;
    case SDL_SCANCODE_SLASH: key = {53, '/', '?', kNone, 0}; return true;
    default: return false;
  }
}

// The navigation block and, in navigation mode, the keypad: scan code, and with Ctrl the
// extended code the PC gives (0: nothing).
struct NavKey {
  std::uint8_t scan;
  std::uint8_t ctrl;
};

bool NavigationKey(SDL_Scancode sc, NavKey& key) {
  switch (sc) {
    case SDL_SCANCODE_UP: key = {72, 0}; return true;
    case SDL_SCANCODE_DOWN: key = {80, 0}; return true;
    case SDL_SCANCODE_LEFT: key = {75, 115}; return true;
    case SDL_SCANCODE_RIGHT: key = {77, 116}; return true;
    case SDL_SCANCODE_HOME: key = {71, 119}; return true;
    case SDL_SCANCODE_END: key = {79, 117}; return true;
    case SDL_SCANCODE_PAGEUP: key = {73, 132}; return true;
    case SDL_SCANCODE_PAGEDOWN: key = {81, 118}; return true;
    case SDL_SCANCODE_INSERT: key = {82, 0}; return true;
    case SDL_SCANCODE_DELETE: key = {83, 0}; return true;
    default: return false;
  }
}

// The keypad keys that are digits with Num Lock on and navigation keys with it off.
bool KeypadDual(SDL_Scancode sc, char& digit, SDL_Scancode& nav) {
  switch (sc) {
    case SDL_SCANCODE_KP_7: digit = '7'; nav = SDL_SCANCODE_HOME; return true;
    case SDL_SCANCODE_KP_8: digit = '8'; nav = SDL_SCANCODE_UP; return true;
    case SDL_SCANCODE_KP_9: digit = '9'; nav = SDL_SCANCODE_PAGEUP; return true;
    case SDL_SCANCODE_KP_4: digit = '4'; nav = SDL_SCANCODE_LEFT; return true;
    case SDL_SCANCODE_KP_5: digit = '5'; nav = SDL_SCANCODE_UNKNOWN; return true;
    case SDL_SCANCODE_KP_6: digit = '6'; nav = SDL_SCANCODE_RIGHT; return true;
    case SDL_SCANCODE_KP_1: digit = '1'; nav = SDL_SCANCODE_END; return true;
    case SDL_SCANCODE_KP_2: digit = '2'; nav = SDL_SCANCODE_DOWN; return true;
    case SDL_SCANCODE_KP_3: digit = '3'; nav = SDL_SCANCODE_PAGEDOWN; return true;
    case SDL_SCANCODE_KP_0: digit = '0'; nav = SDL_SCANCODE_INSERT; return true;
    case SDL_SCANCODE_KP_PERIOD: digit = '.'; nav = SDL_SCANCODE_DELETE; return true;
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

std::uint8_t PcScanCode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kLetterScan[sc - SDL_SCANCODE_A];
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
    return static_cast<std::uint8_t>(59 + (sc - SDL_SCANCODE_F1));
  PcKey key{};
  if (MainKey(sc, key)) return key.scan;
  NavKey nav{};
  if (NavigationKey(sc, nav)) return nav.scan;
  char digit = 0;
  SDL_Scancode dual = SDL_SCANCODE_UNKNOWN;
  if (KeypadDual(sc, digit, dual)) {
    if (dual == SDL_SCANCODE_UNKNOWN) return kKeypadScan5;
    NavigationKey(dual, nav);
    return nav.scan;
  }
  switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE: return 53;
    case SDL_SCANCODE_KP_MULTIPLY: return 55;
    case SDL_SCANCODE_KP_MINUS: return 74;
    case SDL_SCANCODE_KP_PLUS: return 78;
    case SDL_SCANCODE_KP_ENTER: return 28;
    case SDL_SCANCODE_F11: return 87;
    case SDL_SCANCODE_F12: return 88;
    default: return 0;
  }
}

KeyResult TranslateKey(SDL_Scancode sc, const KeyModifiers& mods) {
  // Keys that belong to the program or the window, not to the game's queue.
  if (sc == SDL_SCANCODE_CANCEL) return KeyResult{KeyAction::Break, {}};
  if (mods.ctrl && (sc == SDL_SCANCODE_PAUSE || sc == SDL_SCANCODE_SCROLLLOCK))
    return KeyResult{KeyAction::Break, {}};
  if (sc == SDL_SCANCODE_F11) return KeyResult{KeyAction::ToggleFullscreen, {}};
  if (mods.alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER))
    return KeyResult{KeyAction::ToggleFullscreen, {}};

  // Letters: Caps Lock and Shift cancel each other out; Alt gives the key's scan code.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    const int index = sc - SDL_SCANCODE_A;
    const std::uint8_t scan = kLetterScan[index];
    if (mods.alt) return Extended(scan);
    if (mods.ctrl) return Char(index + 1, scan);
    const bool upper = mods.shift != mods.capsLock;
    return Char((upper ? 'A' : 'a') + index, scan);
  }

  // F1 to F10, each with its own code for Shift, Ctrl and Alt.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) {
    const int n = sc - SDL_SCANCODE_F1;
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
  SDL_Scancode dual = SDL_SCANCODE_UNKNOWN;
  if (KeypadDual(sc, digit, dual)) {
    const std::uint8_t scan = PcScanCode(sc);
    if (mods.alt) return {};
    if (mods.numLock != mods.shift) return mods.ctrl ? KeyResult{} : Char(digit, scan);
    if (dual == SDL_SCANCODE_UNKNOWN) return {};  // keypad 5 has no arrow
    NavigationKey(dual, nav);
    return TranslateNavigation(nav, mods);
  }

  switch (sc) {
    case SDL_SCANCODE_KP_DIVIDE: return mods.alt || mods.ctrl ? KeyResult{} : Char('/', 53);
    case SDL_SCANCODE_KP_MULTIPLY: return mods.alt || mods.ctrl ? KeyResult{} : Char('*', 55);
    case SDL_SCANCODE_KP_MINUS: return mods.alt || mods.ctrl ? KeyResult{} : Char('-', 74);
    case SDL_SCANCODE_KP_PLUS: return mods.alt || mods.ctrl ? KeyResult{} : Char('+', 78);
    case SDL_SCANCODE_KP_ENTER: return Char(mods.ctrl ? 10 : 13, 28);
    default: return {};  // modifiers alone, locks, Print Screen, Pause, F12, system keys
  }
}

int KeyboardTracker::ModifierBit(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LSHIFT: return 0;
    case SDL_SCANCODE_RSHIFT: return 1;
    case SDL_SCANCODE_LCTRL: return 2;
    case SDL_SCANCODE_RCTRL: return 3;
    case SDL_SCANCODE_LALT: return 4;
    case SDL_SCANCODE_RALT: return 5;
    default: return -1;
  }
}

KeyModifiers KeyboardTracker::Modifiers(std::uint16_t sdlMods) const {
  KeyModifiers mods;
  mods.shift = (held_ & 0x3u) != 0;
  mods.ctrl = (held_ & 0xCu) != 0;
  mods.alt = (held_ & 0x30u) != 0;
  // The lock states are the system's: they stay right across focus changes.
  mods.capsLock = (sdlMods & KMOD_CAPS) != 0;
  mods.numLock = (sdlMods & KMOD_NUM) != 0;
  return mods;
}

KeyResult KeyboardTracker::KeyDown(SDL_Scancode sc, std::uint16_t sdlMods) {
  if (const int bit = ModifierBit(sc); bit >= 0) {
    held_ |= 1u << bit;
    return {};
  }
  return TranslateKey(sc, Modifiers(sdlMods));
}

void KeyboardTracker::KeyUp(SDL_Scancode sc) {
  if (const int bit = ModifierBit(sc); bit >= 0) held_ &= ~(1u << bit);
}

}  // namespace zb
