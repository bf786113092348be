// The desktop keyboard under a stream of SDL events decoded from the input: presses, releases and
// repeats of any key with any SDL modifier state, the window system's report before each press
// (X11's, on a US layout or one whose right Alt is AltGr), releases that SDL lost, the focus lost
// and regained with SDL's account of the modifiers held meanwhile, and stray events. A model of
// the physical keyboard says which modifiers are truly held, pressed in this window; after every
// event the keyboard may count only those (or one whose release was lost and that no report has
// corrected yet), and every press gives exactly what the PC key table gives with them:
//  - once every key is released and the focus is back, no modifier counts as held;
//  - every code pushed is one the key table can give;
//  - Alt+Q, Ctrl-Break, the pause and the fullscreen switch come only from a press of that key
//    with its modifier held (the pause: without Ctrl), and Alt+Q (with the window system's
//    reports) always does.
// The input: two bytes (the layout: 0 US, 1 German, 2 keymap unknown, 3 right Alt setting Mod1
// and Mod5; then 1 for X11's reports), then six bytes an event: what (0-3 press, 4-5 release,
// 6 focus lost, 7 focus gained, 8-9 a stray event), the key (below 0x80 one of kFavourites,
// else with the next byte any scancode), SDL's modifiers (two bytes, low first), and a byte of
// extras (bit 0: SDL loses this release, bit 1: release a key held down instead; the rest: other
// modifiers the window system holds).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "Records.h"
#include "hosts/sdl/SdlKeys.h"

namespace zb {
namespace {

constexpr int kScancodes = SDL_NUM_SCANCODES;
constexpr int kModifierKeys = 6;  // ModifierBit's numbering: left/right Shift, Ctrl, Alt
constexpr SDL_Scancode kModifierScancode[kModifierKeys] = {
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL,
    SDL_SCANCODE_RCTRL,  SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT};
// Keys that matter most, picked more often than the rest.
constexpr SDL_Scancode kFavourites[] = {
    SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL,
    SDL_SCANCODE_LALT,   SDL_SCANCODE_RALT,   SDL_SCANCODE_Q,     SDL_SCANCODE_RETURN,
    SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_F11,  SDL_SCANCODE_PAUSE, SDL_SCANCODE_SCROLLLOCK,
    SDL_SCANCODE_CANCEL, SDL_SCANCODE_W,      SDL_SCANCODE_A,     SDL_SCANCODE_D,
    SDL_SCANCODE_X,      SDL_SCANCODE_UP,     SDL_SCANCODE_LEFT,  SDL_SCANCODE_KP_8,
    SDL_SCANCODE_ESCAPE, SDL_SCANCODE_SPACE,  SDL_SCANCODE_LGUI,  SDL_SCANCODE_CAPSLOCK};

// Every queue entry the key table can give, with any modifiers.
const std::set<std::pair<int, int>>& TableCodes() {
  static const std::set<std::pair<int, int>> codes = [] {
    std::set<std::pair<int, int>> all;
    for (int position = 0; position < 0x10000; ++position) {
      for (int m = 0; m < 32; ++m) {
        const KeyModifiers mods{(m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0, (m & 16) != 0};
        const KeyResult r = TranslateKey(static_cast<KeyPosition>(position), mods);
        if (r.action == KeyAction::Key) all.insert({r.key.character, r.key.scanCode});
      }
    }
    return all;
  }();
  return codes;
}

// The keyboard on the desk and the window system around the game's window.
struct World {
  // The window system's modifier each modifier key sets (0: none), and whether its keymap can
  // be read (when not, the layout is the usual one).
  std::array<unsigned, kModifierKeys> keyMask{kSystemShift, kSystemShift, kSystemControl,
                                              kSystemControl, kSystemMod1, kSystemMod1};
  bool mappingKnown = true;
  bool reports = true;  // X11: a report before every press
  bool focused = true;
  std::array<bool, kScancodes> down{};
  std::array<bool, kModifierKeys> pressedHere{};  // went down while the window had the focus
  std::array<bool, kModifierKeys> lost{};  // released, but SDL lost the release; no report since

  unsigned HeldMask() const {
    unsigned mask = 0;
    for (int k = 0; k < kModifierKeys; ++k)
      if (down[kModifierScancode[k]]) mask |= keyMask[static_cast<std::size_t>(k)];
    return mask;
  }
  // Of kind 0 (Shift), 1 (Ctrl), 2 (Alt): held in this window, and possibly counted held.
  bool Valid(int kind) const {
    return (down[kModifierScancode[2 * kind]] && pressedHere[2 * kind]) ||
           (down[kModifierScancode[2 * kind + 1]] && pressedHere[2 * kind + 1]);
  }
  bool Stale(int kind) const { return lost[2 * kind] || lost[2 * kind + 1]; }
  bool Held(int kind) const { return Valid(kind) || Stale(kind); }
};

SDL_Event KeyEvent(std::uint32_t type, SDL_Scancode scancode, std::uint16_t mod, bool repeat) {
  SDL_Event e{};
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event WindowEvent(std::uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

int ModifierIndex(SDL_Scancode scancode) { return ModifierBit(PositionOf(scancode)); }

using Record = std::array<std::uint8_t, 6>;

class Run {
 public:
  explicit Run(fuzz::Records& in) : in_(in) {
    switch (in_.Byte() % 4) {
      case 0: break;                                          // US: right Alt is Alt
      case 1: world_.keyMask[5] = kSystemMod5; break;         // German: right Alt is AltGr
      case 2: world_.mappingKnown = false; break;             // the keymap could not be read
      default: world_.keyMask[5] = kSystemMod1 | kSystemMod5; break;  // both, as some keymaps do
    }
    world_.reports = (in_.Byte() & 1) != 0;
  }

  void Play() {
    for (int n = 0; n < 400 && in_.Next(r_); ++n) {
      switch (r_[0] % 10) {
        case 0: case 1: case 2: case 3: Press(AnyKey()); break;
        case 4: case 5: Release((r_[5] & 2) != 0 ? ADownKey() : AnyKey()); break;
        case 6: FocusLost(); break;
        case 7: FocusGained(); break;
        default: Stray(); break;
      }
      CheckHeld();
    }
    // Everything let go, the focus back: nothing may be held.
    for (int k = 0; k < kScancodes; ++k)
      if (world_.down[static_cast<std::size_t>(k)]) Release(static_cast<SDL_Scancode>(k), false);
    FocusGained();
    // A press with its report corrects what a lost release left; a focus change clears all.
    if (world_.reports) Press(SDL_SCANCODE_B);
    KeyModifiers mods = keyboard_.Modifiers(0);
    if ((mods.shift && !world_.Stale(0)) || (mods.ctrl && !world_.Stale(1)) || (mods.alt && !world_.Stale(2))) {
      std::abort();
    }
    FocusLost();
    FocusGained();
    mods = keyboard_.Modifiers(0);
    if (mods.shift || mods.ctrl || mods.alt) std::abort();
  }

 private:
  SDL_Scancode AnyKey() const {
    if (r_[1] < 0x80) return kFavourites[r_[1] % std::size(kFavourites)];
    return static_cast<SDL_Scancode>(((r_[1] & 1) << 8 | r_[2]) % kScancodes);
  }
  SDL_Scancode ADownKey() const {
    const int start = AnyKey();
    for (int i = 0; i < kScancodes; ++i) {
      const int k = (start + i) % kScancodes;
      if (world_.down[static_cast<std::size_t>(k)]) return static_cast<SDL_Scancode>(k);
    }
    return static_cast<SDL_Scancode>(start);
  }
  std::uint16_t AnySdlMods() const { return fuzz::Word(r_[3], r_[4]); }

  KeyResult Send(const SDL_Event& event) {
    const KeyResult result = keyboard_.HandleEvent(event);
    if (Tracing()) {
      const KeyModifiers m = keyboard_.Modifiers(0);
      std::fprintf(stderr, "event %#x key %d repeat %d window %d -> action %d (%d, %d); held %d%d%d\n", event.type,
                   event.key.keysym.scancode, event.key.repeat, event.window.event, static_cast<int>(result.action),
                   result.key.character, result.key.scanCode, m.shift, m.ctrl, m.alt);
    }
    return result;
  }
  void ReportNextPress(const PressReport& report) {
    if (Tracing()) std::fprintf(stderr, "report held %#x key %#x known %d\n", report.heldModifiers, report.keyModifiers, report.keyModifiersKnown);
    keyboard_.ReportNextPress(report);
  }
  // ZB_FUZZ_TRACE=1 in the environment prints every event and report, to follow a finding.
  static bool Tracing() {
    static const bool tracing = std::getenv("ZB_FUZZ_TRACE") != nullptr;
    return tracing;
  }

  void Press(SDL_Scancode key) {
    if (Tracing()) std::fprintf(stderr, "press %d%s\n", key, world_.focused ? "" : " elsewhere");
    const int modifier = ModifierIndex(key);
    const bool repeat = world_.down[key];
    // A modifier key repeats only as the last key pressed here, never one held from elsewhere.
    if (repeat && modifier >= 0 && !world_.pressedHere[static_cast<std::size_t>(modifier)]) return;
    world_.down[key] = true;
    if (modifier >= 0) world_.lost[static_cast<std::size_t>(modifier)] = false;
    if (!world_.focused) {
      if (modifier >= 0) world_.pressedHere[static_cast<std::size_t>(modifier)] = false;
      return;
    }
    if (world_.reports) {
      PressReport report;
      report.stateKnown = true;
      // The modifiers held just before this press (not the key's own, unless it repeats), and any
      // other bits the window system sets (Lock, Num Lock's Mod2, Super's Mod4, the pointer's
      // buttons) on modifiers that no key here sets.
      unsigned used = 0;
      for (unsigned m : world_.keyMask) used |= m;
      const unsigned others = (r_[5] & 0xFCu) & ~used & 0xFFu;
      report.heldModifiers = (modifier >= 0 && !repeat ? OthersHolding(modifier) : world_.HeldMask()) | others;
      report.keyModifiersKnown = world_.mappingKnown;
      if (world_.mappingKnown && modifier >= 0) report.keyModifiers = world_.keyMask[static_cast<std::size_t>(modifier)];
      ReportNextPress(report);
      // The report tells the truth about every lost release, but where another key held down
      // sets the same modifier.
      for (int k = 0; k < kModifierKeys; ++k) {
        auto& lost = world_.lost[static_cast<std::size_t>(k)];
        if ((report.heldModifiers & world_.keyMask[static_cast<std::size_t>(k)]) == 0) lost = false;
      }
    }
    if (modifier >= 0) world_.pressedHere[static_cast<std::size_t>(modifier)] = true;
    const std::uint16_t sdlMods = AnySdlMods();
    const KeyModifiers expected{world_.Held(0), world_.Held(1), world_.Held(2), (sdlMods & KMOD_CAPS) != 0,
                                (sdlMods & KMOD_NUM) != 0};
    const KeyResult got = Send(KeyEvent(SDL_KEYDOWN, key, sdlMods, repeat));
    CheckPress(key, expected, got);
  }

  // The modifiers that keys other than `modifier` hold down.
  unsigned OthersHolding(int modifier) const {
    unsigned mask = 0;
    for (int k = 0; k < kModifierKeys; ++k)
      if (k != modifier && world_.down[kModifierScancode[k]]) mask |= world_.keyMask[static_cast<std::size_t>(k)];
    return mask;
  }

  void Release(SDL_Scancode key, bool mayLose = true) {
    if (Tracing()) std::fprintf(stderr, "release %d%s\n", key, world_.focused ? "" : " elsewhere");
    const int modifier = ModifierIndex(key);
    const bool wasDown = world_.down[key];
    world_.down[key] = false;
    if (!world_.focused) {
      if (modifier >= 0) world_.pressedHere[static_cast<std::size_t>(modifier)] = false;
      return;
    }
    // SDL loses a release only on X11, where the next report tells the truth; a key that sets no
    // modifier of the window system's cannot be checked, so its releases are never lost here.
    const bool checkable = modifier >= 0 && world_.keyMask[static_cast<std::size_t>(modifier)] != 0;
    const bool counted = modifier >= 0 && world_.pressedHere[static_cast<std::size_t>(modifier)];
    if (modifier >= 0) world_.pressedHere[static_cast<std::size_t>(modifier)] = false;
    if (mayLose && wasDown && counted && world_.reports && checkable && (r_[5] & 1) != 0) {
      world_.lost[static_cast<std::size_t>(modifier)] = true;
      if (Tracing()) std::fprintf(stderr, "(lost)\n");
      return;
    }
    if (modifier >= 0) world_.lost[static_cast<std::size_t>(modifier)] = false;  // a release came after all
    const KeyResult got = Send(KeyEvent(SDL_KEYUP, key, AnySdlMods(), false));
    if (got.action != KeyAction::None) std::abort();
  }

  void FocusLost() {
    if (!world_.focused) return;
    world_.focused = false;
    world_.pressedHere = {};
    world_.lost = {};
    if (Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)).action != KeyAction::None) std::abort();
    const KeyModifiers mods = keyboard_.Modifiers(0);
    if (mods.shift || mods.ctrl || mods.alt) std::abort();  // none held across a focus change
  }

  void FocusGained() {
    if (world_.focused) return;
    world_.focused = true;
    if (Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)).action != KeyAction::None) std::abort();
    // SDL's account of the modifiers already held, pressed while another window had the focus.
    for (int k = 0; k < kModifierKeys; ++k) {
      if (!world_.down[kModifierScancode[k]]) continue;
      if (Send(KeyEvent(SDL_KEYDOWN, kModifierScancode[k], AnySdlMods(), false)).action != KeyAction::None) std::abort();
    }
  }

  // Events that are not the keyboard's, or reports that no press follows.
  void Stray() {
    SDL_Event e{};
    switch (r_[1] % 4) {
      case 0: e.type = SDL_MOUSEMOTION; break;
      case 1: e = WindowEvent(static_cast<std::uint8_t>(r_[2] % 21)); break;
      case 2: {
        PressReport report;
        report.stateKnown = true;
        report.heldModifiers = world_.HeldMask();
        ReportNextPress(report);
        e.type = SDL_MOUSEBUTTONDOWN;
        break;
      }
      default: e.type = SDL_SYSWMEVENT; break;  // without a message: no report
    }
    // A focus event here would change what the model knows; those come through FocusLost/Gained.
    if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                                      e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)) {
      return;
    }
    if (Send(e).action != KeyAction::None) std::abort();
  }

  void CheckPress(SDL_Scancode key, const KeyModifiers& expected, const KeyResult& got) {
    if (got.action == KeyAction::Key && TableCodes().count({got.key.character, got.key.scanCode}) == 0) std::abort();
    // The keyboard may count a held modifier only if the model holds it.
    bool possible = false;
    for (int m = 0; m < 8 && !possible; ++m) {
      KeyModifiers mods = expected;
      mods.shift = expected.shift && (m & 1) != 0;
      mods.ctrl = expected.ctrl && (m & 2) != 0;
      mods.alt = expected.alt && (m & 4) != 0;
      // With reports, exactly the model's modifiers; without, a modifier pressed just after the
      // focus came cannot be told from SDL's account of one held before, so fewer may count.
      if (world_.reports && m != 7) continue;
      const KeyResult want = TranslateKey(PositionOf(key), mods);
      possible = want.action == got.action && (want.action != KeyAction::Key || want.key == got.key);
    }
    if (!possible) {
      if (Tracing()) std::fprintf(stderr, "expected shift %d ctrl %d alt %d\n", expected.shift, expected.ctrl, expected.alt);
      std::abort();
    }
    // The commands, spelt out.
    const bool altQ = got.action == KeyAction::Key && got.key == ExtendedKey(kScanAltQ);
    if (altQ && !(key == SDL_SCANCODE_Q && expected.alt)) std::abort();
    // Held as the model says: the modifier's key went down in this window and is still down, or
    // its release was lost and no report could tell (another key holds the same modifier).
    if (got.action == KeyAction::Break &&
        !(key == SDL_SCANCODE_CANCEL ||
          (expected.ctrl && (key == SDL_SCANCODE_PAUSE || key == SDL_SCANCODE_SCROLLLOCK)))) {
      std::abort();
    }
    // (Without reports a Ctrl pressed just after the focus came may not count: see above.)
    if (got.action == KeyAction::Pause && !(key == SDL_SCANCODE_PAUSE && !(world_.reports && expected.ctrl))) {
      std::abort();
    }
    if (got.action == KeyAction::ToggleFullscreen &&
        !(key == SDL_SCANCODE_F11 || (expected.alt && (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER)))) {
      std::abort();
    }
    if (world_.reports && key == SDL_SCANCODE_Q && expected.alt && !altQ) std::abort();
  }

  // Between events the keyboard counts no modifier the model does not hold, but for one whose
  // release was lost and that no report has corrected yet.
  void CheckHeld() {
    const KeyModifiers mods = keyboard_.Modifiers(0);
    if ((mods.shift && !world_.Held(0)) || (mods.ctrl && !world_.Held(1)) || (mods.alt && !world_.Held(2))) {
      std::abort();
    }
  }

  fuzz::Records& in_;
  Record r_{};  // the event's record
  World world_;
  SdlKeyboard keyboard_;
};

}  // namespace
}  // namespace zb

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  (void)zb::TableCodes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zb::fuzz::Records in(data, size);
  zb::Run run(in);
  run.Play();
  return 0;
}
