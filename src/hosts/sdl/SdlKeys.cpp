// The desktop host's modifier tracking in front of the shared PC key table.
#include "hosts/sdl/SdlKeys.h"

namespace zb {

static_assert(int{SDL_SCANCODE_A} == int{kKeyA} && int{SDL_SCANCODE_KP_0} == int{kKeyKp0} &&
                  int{SDL_SCANCODE_CANCEL} == int{kKeyCancel} &&
                  int{SDL_SCANCODE_RALT} == int{kKeyRightAlt} &&
                  int{SDL_SCANCODE_NONUSBACKSLASH} == int{kKeyNonUsBackslash},
              "SDL's scancodes are USB HID usages, as key positions are");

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

KeyResult KeyboardTracker::KeyDown(SDL_Scancode scancode, std::uint16_t sdlMods) {
  if (const int bit = ModifierBit(PositionOf(scancode)); bit >= 0) {
    held_ |= 1u << bit;
    return {};
  }
  return TranslateKey(PositionOf(scancode), Modifiers(sdlMods));
}

void KeyboardTracker::KeyUp(SDL_Scancode scancode) {
  if (const int bit = ModifierBit(PositionOf(scancode)); bit >= 0) held_ &= ~(1u << bit);
}

}  // namespace zb
