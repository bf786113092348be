// The desktop keyboard: SDL key events become the PC keyboard's queue entries through the shared
// key table (hosts/common/PcKeyboard.h), with the modifiers followed here.
// Supports: keys by physical position (SDL's scancodes are the same key positions); modifiers
// tracked from key events, all released when the window loses the focus, and checked against the
// modifier state the window system sends with each key press where it sends one (X11), so a
// release that SDL lost (it drops a release followed within 2 ms by a press of the same key,
// taking the pair for auto-repeat) cannot leave a modifier held; each modifier key checked
// against the window system's modifier that key itself sets, so right Alt stays Alt on layouts
// that make it AltGr (X11's Mod5, as German ones do); the lock states as the system reports them.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>

#include "hosts/common/PcKeyboard.h"

namespace zb {

// SDL numbers its scancodes by USB HID usage, as KeyPosition does.
inline KeyPosition PositionOf(SDL_Scancode scancode) {
  return static_cast<KeyPosition>(static_cast<std::uint16_t>(scancode));
}

// The window system's modifiers, one bit each, as X11 numbers them (no other window system sends
// reports): Shift, Lock, Control and the five free ones, Mod1 to Mod5.
constexpr unsigned kSystemShift = 1u << 0;
constexpr unsigned kSystemControl = 1u << 2;
constexpr unsigned kSystemMod1 = 1u << 3;  // Alt, on every standard keymap
constexpr unsigned kSystemMod5 = 1u << 7;  // AltGr (ISO_Level3_Shift), where a layout has one

// What the window system said about one key press, beyond the key itself.
struct PressReport {
  // The window system sent its own modifier state with this press (X11 does, with every key
  // event); then `heldModifiers` holds the modifiers held just before the press.
  bool stateKnown = false;
  unsigned heldModifiers = 0;
  // The window system's modifiers that the key pressed sets while it is held (none for most
  // keys), when the window system's keymap was at hand.
  bool keyModifiersKnown = false;
  unsigned keyModifiers = 0;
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
  // For each modifier key, the window system's modifiers it sets: the usual one of its kind until
  // a press of it says otherwise. A key that sets none is followed from its own events alone.
  std::array<unsigned, 6> keyModifiers_{kSystemShift, kSystemShift, kSystemControl,
                                        kSystemControl, kSystemMod1, kSystemMod1};
};

// The keyboard's share of the host's events, in the order SDL delivers them: the window system's
// reports of key presses, the focus, presses and releases.
class SdlKeyboard {
 public:
  // What `event` gives: what the key table gives a press or a repeat (a queue entry, a break,
  // the pause, the fullscreen switch), or nothing (every other event). The host shows the
  // keyboard every event: a report describes the event right after it and nothing later.
  KeyResult HandleEvent(const SDL_Event& event);
  // The window system's report of the key press that comes next (what an SDL_SYSWMEVENT carries
  // on X11; HandleEvent reads those itself).
  void ReportNextPress(const PressReport& report) { next_ = report; }
  // The window is gone: nothing is held any more.
  void ReleaseAll() { keys_.ReleaseAll(); }
  // The modifiers that a key pressed now would get, with SDL's lock state `sdlMods`.
  KeyModifiers Modifiers(std::uint16_t sdlMods) const { return keys_.Modifiers(sdlMods); }

 private:
  KeyboardTracker keys_;
  PressReport next_;
};

}  // namespace zb
