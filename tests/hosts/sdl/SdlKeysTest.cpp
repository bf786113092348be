// The desktop keyboard's modifier tracking: what SDL's key events leave held.
#include <gtest/gtest.h>

#include "hosts/sdl/SdlKeys.h"

namespace zb {
namespace {

TEST(SdlKeys, TrackerForgetsModifiersWhenTheFocusGoes) {
  KeyboardTracker keys;
  keys.KeyDown(SDL_SCANCODE_LALT, 0);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0).key.scanCode, 16);  // Alt+Q while held
  keys.ReleaseAll();  // Alt+Tab away: the release goes to another window
  const KeyResult q = keys.KeyDown(SDL_SCANCODE_Q, 0);
  EXPECT_EQ(q.key.character, 'q');
  // Both Shift keys down, one up: still shifted; the lock states come from SDL's modifiers.
  keys.KeyDown(SDL_SCANCODE_LSHIFT, 0);
  keys.KeyDown(SDL_SCANCODE_RSHIFT, 0);
  keys.KeyUp(SDL_SCANCODE_LSHIFT);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, 0).key.character, 'A');
  keys.KeyUp(SDL_SCANCODE_RSHIFT);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, KMOD_CAPS).key.character, 'A');
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_A, KMOD_LSHIFT).key.character, 'a');  // SDL's Shift is not ours
}

}  // namespace
}  // namespace zb
