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

TEST(SdlKeys, TheWindowSystemsStateAtAPressOverridesLostReleases) {
  PressReport up;  // the window system's state: no modifier held
  up.stateKnown = true;
  PressReport alt = up;
  alt.heldModifiers = kSystemMod1;
  PressReport ctrl = up;
  ctrl.heldModifiers = kSystemControl;
  struct Case {
    const char* name;
    SDL_Scancode modifier;
    SDL_Scancode key;
    PressReport report;  // sent with the press of `key`, after the modifier's release was lost
    KeyAction action;
    int character, scanCode;
  };
  const Case cases[] = {
      {"Alt+Q without Alt", SDL_SCANCODE_LALT, SDL_SCANCODE_Q, up, KeyAction::Key, 'q', 16},
      {"Alt+Q with Alt", SDL_SCANCODE_RALT, SDL_SCANCODE_Q, alt, KeyAction::Key, 0, 16},
      {"Ctrl+Pause without Ctrl", SDL_SCANCODE_LCTRL, SDL_SCANCODE_PAUSE, up, KeyAction::Pause, 0, 0},
      {"Ctrl+Pause with Ctrl", SDL_SCANCODE_RCTRL, SDL_SCANCODE_PAUSE, ctrl, KeyAction::Break, 0, 0},
      {"Alt+Enter without Alt", SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, up, KeyAction::Key, 13, 28},
      {"Shift+D without Shift", SDL_SCANCODE_LSHIFT, SDL_SCANCODE_D, up, KeyAction::Key, 'd', 32},
      // Held by the window system's account but never pressed here: pressed in another window.
      {"Alt held elsewhere", SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_Q, alt, KeyAction::Key, 'q', 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyboardTracker keys;
    if (c.modifier != SDL_SCANCODE_UNKNOWN) keys.KeyDown(c.modifier, 0, up);  // its release is lost
    const KeyResult result = keys.KeyDown(c.key, 0, c.report);
    EXPECT_EQ(result.action, c.action);
    if (c.action == KeyAction::Key) {
      EXPECT_EQ(result.key.character, c.character);
      EXPECT_EQ(result.key.scanCode, c.scanCode);
    }
  }
  // A state that forgot a modifier also forgets it for later keys without a report.
  KeyboardTracker keys;
  keys.KeyDown(SDL_SCANCODE_LALT, 0, up);
  keys.KeyDown(SDL_SCANCODE_W, 0, up);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0).key.character, 'q');
  // SDL's account, at a focus gain, of a modifier already held is no press in this window.
  PressReport before;
  before.heldBeforeFocus = true;
  keys.KeyDown(SDL_SCANCODE_LCTRL, 0, before);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_C, 0).key.character, 'c');
}

// Right Alt is AltGr on a German layout: the window system holds Mod5 for it, not Mod1. Its own
// press says so, and it stays Alt for the game; a lost release of it is still found out, and the
// left Alt of the same layout is still checked against Mod1.
TEST(SdlKeys, RightAltIsAltWhereTheLayoutMakesItAltGr) {
  PressReport own;  // the report of right Alt's own press: nothing held yet, and the key sets Mod5
  own.stateKnown = true;
  own.keyModifiersKnown = true;
  own.keyModifiers = kSystemMod5;
  PressReport altGr;  // the report of the next press: Mod5 held
  altGr.stateKnown = true;
  altGr.keyModifiersKnown = true;
  altGr.heldModifiers = kSystemMod5;
  PressReport none = altGr;
  none.heldModifiers = 0;
  KeyboardTracker keys;
  keys.KeyDown(SDL_SCANCODE_RALT, 0, own);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0, altGr).key, ExtendedKey(kScanAltQ));
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_RETURN, 0, altGr).action, KeyAction::ToggleFullscreen);
  // Its release lost: the next press's state has no Mod5, so Q is a plain q from then on.
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0, none).key, (KeyPress{'q', 16}));
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0).key, (KeyPress{'q', 16}));
  // Left Alt sets Mod1, and Mod5 held by right Alt does not keep it held after its release is
  // lost: with right Alt let go too, Q is a plain q.
  PressReport leftOwn = own;
  leftOwn.keyModifiers = kSystemMod1;
  keys.KeyDown(SDL_SCANCODE_LALT, 0, leftOwn);
  PressReport rightOwn = own;
  rightOwn.heldModifiers = kSystemMod1;
  keys.KeyDown(SDL_SCANCODE_RALT, 0, rightOwn);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0, altGr).key, ExtendedKey(kScanAltQ));
  keys.KeyUp(SDL_SCANCODE_RALT);
  EXPECT_EQ(keys.KeyDown(SDL_SCANCODE_Q, 0).key, (KeyPress{'q', 16}));
}

}  // namespace
}  // namespace zb
