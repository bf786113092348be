// The page's packed key presses through the shared PC key table.
#include "hosts/web/WebKeys.h"

namespace zb {

KeyResult PageKey(int packed) {
  if (packed < 0) return {};  // the page's "no key"
  KeyModifiers mods;
  const int bits = packed >> kPageModifierShift;
  mods.shift = (bits & kPageShift) != 0;
  mods.ctrl = (bits & kPageCtrl) != 0;
  mods.alt = (bits & kPageAlt) != 0;
  mods.capsLock = (bits & kPageCapsLock) != 0;
  mods.numLock = (bits & kPageNumLock) != 0;
  return TranslateKey(static_cast<KeyPosition>(packed & kPagePositionMask), mods);
}

}  // namespace zb
