// The desktop keyboard: SDL key events become the PC keyboard's queue entries through the shared
// key table (platform/PcKeyboard.h), with the modifiers followed here.
// Supports: keys by physical position (SDL's scancodes are the same key positions); modifiers
// tracked from key events, all released when the window loses the focus, and checked against the
// modifier state the window system sends with each key press where it sends one (X11), so a
// release that SDL lost (it drops a release followed within 2 ms by a press of the same key,
// taking the pair for auto-repeat) cannot leave a modifier held; the lock states as the system
// reports them.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "platform/PcKeyboard.h"

namespace zb {

// SDL numbers its scancodes by USB HID usage, as KeyPosition does.
inline KeyPosition PositionOf(SDL_Scancode scancode) {
  return static_cast<KeyPosition>(static_cast<std::uint16_t>(scancode));
}

// What the window system said about one key press, beyond the key itself.
struct PressReport {
  // The window system sent its own modifier state with this press (X11 does, with every key
  // event); then `shift`, `ctrl` and `alt` say which of them were held at the press.
  bool stateKnown = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  // No press at all: SDL's account, as the window gains the focus, of a modifier that was
  // already held down (pressed while another window had the focus).
  bool heldBeforeFocus = false;
};

// Follows the modifier keys from key events, so that a modifier pressed while another window had
// the focus, or released there, never shapes a later key; and a modifier counts as held only
// while the window system agrees, where it says.
class KeyboardTracker {
 public:
  // A key went down (repeats included) with SDL's lock state `sdlMods`: what it gives.
  KeyResult KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods, const PressReport& report = {});
  void KeyUp(SDL_Scancode scancode);
  // The window lost the keyboard focus: nothing is held any more.
  void ReleaseAll() { held_ = 0; }
  KeyModifiers Modifiers(std::uint16_t sdlMods) const;

 private:
  unsigned held_ = 0;  // one bit per modifier key (left and right Shift, Ctrl, Alt)
};

}  // namespace zb
