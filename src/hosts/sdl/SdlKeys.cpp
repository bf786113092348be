// The desktop host's modifier tracking in front of the shared PC key table.
#include "hosts/sdl/SdlKeys.h"

#include <utility>

#include "hosts/sdl/SdlX11.h"

namespace zb {
namespace {
constexpr unsigned kShiftBits = 0x3u;
constexpr unsigned kCtrlBits = 0xCu;
constexpr unsigned kAltBits = 0x30u;
}  // namespace

static_assert(int{SDL_SCANCODE_A} == int{kKeyA} && int{SDL_SCANCODE_KP_0} == int{kKeyKp0} &&
                  int{SDL_SCANCODE_CANCEL} == int{kKeyCancel} &&
                  int{SDL_SCANCODE_RALT} == int{kKeyRightAlt} &&
                  int{SDL_SCANCODE_NONUSBACKSLASH} == int{kKeyNonUsBackslash},
              "SDL's scancodes are USB HID usages, as key positions are");

KeyModifiers KeyboardTracker::Modifiers(std::uint16_t sdlMods) const {
  KeyModifiers mods;
  mods.shift = (held_ & kShiftBits) != 0;
  mods.ctrl = (held_ & kCtrlBits) != 0;
  mods.alt = (held_ & kAltBits) != 0;
  // The lock states are the system's: they stay right across focus changes.
  mods.capsLock = (sdlMods & KMOD_CAPS) != 0;
  mods.numLock = (sdlMods & KMOD_NUM) != 0;
  return mods;
}

KeyResult KeyboardTracker::KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods,
                                   const PressReport& report) {
  // A modifier key whose own modifier the window system says is up was released, whatever SDL
  // passed on: forget it. One it says is held counts only if it went down in this window.
  if (report.stateKnown) {
    for (int bit = 0; bit < static_cast<int>(keyModifiers_.size()); ++bit) {
      const unsigned own = keyModifiers_[static_cast<std::size_t>(bit)];
      if (own != 0 && (report.heldModifiers & own) == 0) held_ &= ~(1u << bit);
    }
  }
  if (const int bit = ModifierBit(PositionOf(scancode)); bit >= 0) {
    // Its own press says which modifier this key sets on this layout: right Alt may be AltGr.
    if (report.stateKnown && report.keyModifiersKnown) {
      keyModifiers_[static_cast<std::size_t>(bit)] = report.keyModifiers;
    }
    if (!report.heldBeforeFocus) held_ |= 1u << bit;
    return {};
  }
#ifdef _WIN32
  // Windows has no key of its own for Ctrl+Pause: it reports the Pause key with Ctrl as another
  // key (Ctrl+Scroll Lock's position, which the key table takes as the break already), and Wine
  // reports it as Ctrl+Num Lock, which Windows itself turns into Pause.
  if (scancode == SDL_SCANCODE_NUMLOCKCLEAR && (held_ & kCtrlBits) != 0) return KeyResult{KeyAction::Break, {}};
#endif
  return TranslateKey(PositionOf(scancode), Modifiers(sdlMods));
}

void KeyboardTracker::KeyUp(SDL_Scancode scancode) {
  if (const int bit = ModifierBit(PositionOf(scancode)); bit >= 0) held_ &= ~(1u << bit);
}

KeyResult SdlKeyboard::HandleEvent(const SDL_Event& event) {
  // A report describes the event right after it and nothing later: X11 sends its record of a key
  // press just before SDL's, and SDL follows a focus gain at once with its own account of the
  // modifiers already held.
  const PressReport report = std::exchange(next_, PressReport{});
  switch (event.type) {
    case SDL_SYSWMEVENT:
      ReportOfPress(event, next_);
      return {};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys_.ReleaseAll();
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) next_.heldBeforeFocus = true;
      return {};
    case SDL_KEYDOWN: {
      // Such an account may name several modifiers, one after another.
      if (report.heldBeforeFocus && !report.stateKnown &&
          ModifierBit(PositionOf(event.key.keysym.scancode)) >= 0) {
        next_.heldBeforeFocus = true;
      }
      // Which modifier the key sets is asked of the window system only for modifier keys.
      PressReport full = report;
      if (full.stateKnown && !full.keyModifiersKnown && ModifierBit(PositionOf(event.key.keysym.scancode)) >= 0) {
        full.keyModifiersKnown = ModifiersOfReportedKey(full.keyModifiers);
      }
      return keys_.KeyDown(event.key.keysym.scancode, event.key.keysym.mod, full);
    }
    case SDL_KEYUP:
      keys_.KeyUp(event.key.keysym.scancode);
      return {};
    default:
      return {};
  }
}

}  // namespace zb
