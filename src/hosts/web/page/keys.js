// The page's keyboard: each KeyboardEvent.code names a physical key, which becomes its key
// position (the USB HID usage, as the desktop's scancodes number keys); the game's side turns
// positions into PC key codes through the key table that both hosts share. Modifiers are followed
// from the page's own key events, so one held while another window had the focus never counts.

// KeyboardEvent.code -> key position (USB HID keyboard usage).
var ZB_KEY_POSITIONS = (function () {
  var table = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53,
    Comma: 54, Period: 55, Slash: 56, CapsLock: 57,
    PrintScreen: 70, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76,
    End: 77, PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82,
    NumLock: 83, NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
    NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
    ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, MetaLeft: 227,
    ControlRight: 228, ShiftRight: 229, AltRight: 230, MetaRight: 231
  };
  var i;
  for (i = 0; i < 26; i++) table['Key' + String.fromCharCode(65 + i)] = 4 + i;  // KeyA 4 .. KeyZ 29
  for (i = 1; i <= 9; i++) table['Digit' + i] = 29 + i;                          // Digit1 30 .. Digit9 38
  table.Digit0 = 39;
  for (i = 1; i <= 12; i++) table['F' + i] = 57 + i;                             // F1 58 .. F12 69
  for (i = 1; i <= 9; i++) table['Numpad' + i] = 88 + i;                         // Numpad1 89 .. Numpad9 97
  return table;
})();

// Follows the keyboard of the page and queues every press of a key the PC knows, with the
// modifiers it was pressed with, for the game to take.
function ZbKeyboard(handlers) {
  var kQueueLimit = 64;  // far beyond the game's own queue, which drops what does not fit
  // Bits of the packed modifiers, as the host unpacks them.
  var kShift = 1, kCtrl = 2, kAlt = 4, kCapsLock = 8, kNumLock = 16;
  var kModifierBits = { ShiftLeft: kShift, ShiftRight: kShift, ControlLeft: kCtrl, ControlRight: kCtrl,
                        AltLeft: kAlt, AltRight: kAlt };
  var held = {};  // modifier code -> true while the page saw it go down and not up
  var queue = [];
  var active = false;

  function heldBit(bit, stillDown) {
    for (var code in held) {
      if (held[code] && kModifierBits[code] === bit) return stillDown ? bit : 0;
    }
    return 0;
  }

  // The modifiers of a key press: held as the page saw them, and still down as the event says
  // (a release the page never saw does not keep a modifier held).
  function modifiers(event) {
    var bits = heldBit(kShift, event.shiftKey) | heldBit(kCtrl, event.ctrlKey) |
               heldBit(kAlt, event.altKey);
    if (event.getModifierState && event.getModifierState('CapsLock')) bits |= kCapsLock;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= kNumLock;
    return bits;
  }

  // Whether the browser keeps its own use of the key as well (the game gets the key all the
  // same): shortcuts with Ctrl (but Ctrl+Pause and Ctrl+Scroll Lock, which are Ctrl-Break), and
  // the function keys whose codes the game does not read (F7 and F10 give the codes of Green's A
  // and D, so they are the game's alone).
  function browserKeeps(code, bits) {
    if ((bits & kCtrl) && !(bits & kAlt) && code !== 'Pause' && code !== 'ScrollLock') return true;
    if (/^F\d+$/.test(code) && code !== 'F7' && code !== 'F10' && !(bits & kAlt)) return true;
    return false;
  }

  function releaseAll() { held = {}; }

  function onKeyDown(event) {
    handlers.gesture();
    var position = ZB_KEY_POSITIONS[event.code];
    if (position === undefined) return;
    // The modifiers are followed, and Alt+Enter toggles fullscreen, whether a run goes on or not.
    if (kModifierBits[event.code]) {
      held[event.code] = true;
      if (active) event.preventDefault();  // Alt alone would open the browser's menu
      return;
    }
    var bits = modifiers(event);
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && (bits & kAlt)) {
      event.preventDefault();
      if (!event.repeat) handlers.toggleFullscreen();
      return;
    }
    // An open dialog of the page has the keys (see controls.js), whether a run goes on or not.
    if (handlers.dialogOpen()) return;
    if (!active) {
      handlers.idleKey(event);
      return;
    }
    if (!browserKeeps(event.code, bits)) event.preventDefault();
    if (queue.length < kQueueLimit) queue.push(position | bits << 16);
    handlers.input();
  }

  function onKeyUp(event) {
    if (kModifierBits[event.code]) {
      delete held[event.code];
      if (active) event.preventDefault();
    }
  }

  window.addEventListener('keydown', onKeyDown, true);
  window.addEventListener('keyup', onKeyUp, true);
  window.addEventListener('blur', releaseAll);
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) releaseAll();
  });

  return {
    // While a run goes on, the game has the keys; otherwise the page and its buttons have them.
    setActive: function (on) {
      active = on;
      queue.length = 0;
    },
    // The next key press, packed as position | modifiers << 16, or -1.
    take: function () { return queue.length ? queue.shift() : -1; },
    pending: function () { return queue.length > 0; },
    releaseAll: releaseAll
  };
}
