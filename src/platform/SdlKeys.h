// The desktop keyboard as the PC keyboard the game was made for: SDL key events become the
// entries of the BIOS keyboard queue that a US keyboard would give.
// Supports:
//  - keys read by physical position (SDL scancodes), whatever the desktop's layout;
//  - Shift, Caps Lock (letters only), Num Lock (keypad digits or keypad arrows) as on that PC;
//  - characters (letters, digits, punctuation, Space, Enter, Esc, Backspace, Tab, Ctrl+letter);
//  - extended keys as 0 and a scan code: arrows, Home, End, Page Up/Down, Insert, Delete,
//    F1 to F10 (plain, Shift, Ctrl, Alt), Alt+letter, Alt+digit, Ctrl+arrows and Ctrl+Home/End;
//  - Ctrl+Break (Ctrl+Pause, Cancel, Ctrl+Scroll Lock) as a break, not a key;
//  - Alt+Enter and F11 as the fullscreen toggle, never a key;
//  - modifiers tracked from key events, all released when the window loses the focus.
// Not supported: Alt with keypad digits (composing a character code), keys only the enhanced
// BIOS reports (F11/F12 as keys, Alt+arrows, Ctrl+Up/Down), Pause suspending the program.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/Console.h"

namespace zb {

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
};

struct KeyResult {
  KeyAction action = KeyAction::None;
  KeyPress key{};
};

// What pressing the key at physical position `scancode` gives with `mods`. Pure.
KeyResult TranslateKey(SDL_Scancode scancode, const KeyModifiers& mods);

// The PC scan code of the key at `scancode` (0 when the PC keyboard has no such key).
std::uint8_t PcScanCode(SDL_Scancode scancode);

// Follows the modifier keys from key events, so that a modifier pressed while another window had
// the focus, or released there, never shapes a later key.
class KeyboardTracker {
 public:
  // A key went down (repeats included) with SDL's lock state `sdlMods`: what it gives.
  KeyResult KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods);
  void KeyUp(SDL_Scancode scancode);
  // The window lost the keyboard focus: nothing is held any more.
  void ReleaseAll() { held_ = 0; }
  KeyModifiers Modifiers(std::uint16_t sdlMods) const;

 private:
  static int ModifierBit(SDL_Scancode scancode);
  unsigned held_ = 0;  // one bit per modifier key (left and right Shift, Ctrl, Alt)
};

}  // namespace zb
