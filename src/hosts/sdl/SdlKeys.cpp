// The desktop host's modifier tracking in front of the shared PC key table.
#include "hosts/sdl/SdlKeys.h"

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
  // A modifier the window system says is up was released, whatever SDL passed on: forget it. One
  // it says is held counts only if it went down in this window.
  if (report.stateKnown) {
    if (!report.shift) held_ &= ~kShiftBits;
    if (!report.ctrl) held_ &= ~kCtrlBits;
    if (!report.alt) held_ &= ~kAltBits;
  }
  if (const int bit = ModifierBit(PositionOf(scancode)); bit >= 0) {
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

}  // namespace zb
