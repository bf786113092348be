// The page's key presses as the game's side receives them: each one a number, the key's position
// (KeyboardEvent.code as its USB HID usage, see page/keys.js) with the modifiers it was pressed
// with packed above it, turned into what the shared PC key table gives. Any number is safe: an
// unknown position or stray bits give nothing or what the position's key gives.
#pragma once

#include "hosts/common/PcKeyboard.h"

namespace zb {

// The bits of a key's modifiers as the page packs them above the key position.
constexpr int kPageShift = 1, kPageCtrl = 2, kPageAlt = 4, kPageCapsLock = 8, kPageNumLock = 16;
constexpr int kPagePositionMask = 0xFFFF;
constexpr int kPageModifierShift = 16;

// What the page's key press `packed` gives. Pure.
KeyResult PageKey(int packed);

}  // namespace zb
