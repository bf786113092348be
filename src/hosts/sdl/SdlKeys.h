// The desktop keyboard: SDL key events become the PC keyboard's queue entries through the shared
// key table (platform/PcKeyboard.h), with the modifiers followed here.
// Supports: keys by physical position (SDL's scancodes are the same key positions); modifiers
// tracked from key events, all released when the window loses the focus; the lock states as the
// system reports them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/PcKeyboard.h"

namespace zb {

// SDL numbers its scancodes by USB HID usage, as KeyPosition does.
inline KeyPosition PositionOf(SDL_Scancode scancode) {
  return static_cast<KeyPosition>(static_cast<std::uint16_t>(scancode));
}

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
  unsigned held_ = 0;  // one bit per modifier key (left and right Shift, Ctrl, Alt)
};

}  // namespace zb
