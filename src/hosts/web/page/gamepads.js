// The page's game controllers: the browser's Gamepad API, read for the game's side, which turns
// each controller's state into the keys its player's keyboard keys would give (the same logic as
// the desktop's). Only controllers in the standard layout are used: the others' buttons could be
// anything. Each connection gets a number of its own, in the order of arrival, so a controller
// pulled out and another plugged in between two reads are never taken for one another, even when
// the browser gives the newcomer the same slot. Nothing is read while no controller is connected.
//
// Listening for controllers is not free: as long as a page listens for them (or has asked for
// them once), the browser looks at the devices about 60 times a second, which costs it more than
// the whole page otherwise spends while the game waits for a key. So the page listens while
// someone is there: while a round is played, while a controller is connected, and for a minute
// after the page opens, a key, a click, a move of the mouse or the page coming back into view.

function ZbGamepads(handlers) {
  // The standard layout's buttons that the game listens to, in the order of the game's side's
  // buttons (bit i of a state): the pad's up, down, left and right; the face buttons A, B, X and
  // Y (bottom, right, left, top); Start; Back.
  var kButtons = [12, 13, 14, 15, 0, 1, 2, 3, 9, 8];
  var kStickX = 0, kStickY = 1;
  var kStickRange = 32767;
  var kFieldsPerPad = 4;  // as the game's side reads them: number, buttons, stick x, stick y
  var kNameLength = 40;
  // How long the page listens after the last sign of a player (a test may shorten it).
  var kListenMillis = typeof window.zbGamepadListenMillis === 'number' && window.zbGamepadListenMillis >= 500
    ? window.zbGamepadListenMillis : 60000;
  var supported = typeof navigator.getGamepads === 'function';
  var pads = [];          // {serial, index, name, standard}, in the order of arrival
  var serials = 0;
  var lastRead = '';      // the states handed over at the last read, to see what changed since
  var seen = {};          // serial -> true for the controllers handed over at the last read
  var listening = false;
  var lastSign = 0;       // performance.now() of the last sign of a player
  var stopTimer = null;

  function connected() {
    if (!supported) return [];
    try {
      return navigator.getGamepads() || [];
    } catch (error) {
      return [];  // a browser that refuses the API to this page: no controllers
    }
  }

  // A readable name: the browser's id without the layout and USB numbers it appends.
  function nameOf(gamepad) {
    var id = String(gamepad.id || '');
    var name = id.replace(/\s*\((?:[^()]*\b(?:STANDARD GAMEPAD|Vendor:|Product:)[^()]*)\)\s*$/i, '')
                 .replace(/^[0-9a-f]{4}-[0-9a-f]{4}-/i, '').trim() || id.trim() || 'a controller';
    return name.length > kNameLength ? name.slice(0, kNameLength - 1) + '\u2026' : name;
  }

  function find(index) {
    for (var i = 0; i < pads.length; i++) {
      if (pads[i].index === index) return i;
    }
    return -1;
  }

  function add(gamepad) {
    var at = find(gamepad.index);
    if (at >= 0) pads.splice(at, 1);  // the slot has a new controller
    pads.push({ serial: ++serials, index: gamepad.index, name: nameOf(gamepad),
                standard: gamepad.mapping === 'standard' });
  }

  function remove(index) {
    var at = find(index);
    if (at >= 0) pads.splice(at, 1);
  }

  // The browser's list and ours agree: a controller whose events were missed is found or let go.
  function reconcile(list) {
    for (var i = pads.length - 1; i >= 0; i--) {
      var gamepad = list[pads[i].index];
      if (!gamepad || !gamepad.connected) pads.splice(i, 1);
    }
    for (var j = 0; j < list.length; j++) {
      if (list[j] && list[j].connected && find(list[j].index) < 0) add(list[j]);
    }
  }

  // An array-like list of the browser's, or an empty one for anything else.
  function listOf(value) {
    return value !== null && typeof value === 'object' && typeof value.length === 'number' ? value : [];
  }

  function axis(value) {
    var scaled = Math.round(Number(value) * kStickRange);
    if (!(scaled === scaled)) return 0;  // NaN
    return Math.max(-kStickRange - 1, Math.min(kStickRange, scaled));
  }

  // The state of each standard controller, in the order of arrival, as a flat list of numbers.
  function states(max) {
    var list = connected();
    reconcile(list);
    var fields = [];
    for (var i = 0; i < pads.length && fields.length < max * kFieldsPerPad; i++) {
      if (!pads[i].standard) continue;
      var gamepad = list[pads[i].index];
      // The browser's data is not trusted: a controller without buttons or axes holds none.
      var buttons = listOf(gamepad.buttons), axes = listOf(gamepad.axes);
      var bits = 0;
      for (var b = 0; b < kButtons.length; b++) {
        var button = buttons[kButtons[b]];
        if (button && button.pressed) bits |= 1 << b;
      }
      fields.push(pads[i].serial, bits, axis(axes[kStickX]), axis(axes[kStickY]));
    }
    return fields;
  }

  function onConnected(event) {
    // A read may have found it already, before the browser told the page.
    if (find(event.gamepad.index) < 0) add(event.gamepad);
    handlers.change();
  }

  function onDisconnected(event) {
    remove(event.gamepad.index);
    handlers.change();
  }

  function listen() {
    listening = true;
    window.addEventListener('gamepadconnected', onConnected);
    window.addEventListener('gamepaddisconnected', onDisconnected);
    // Those the browser has shown the page before, while it was not listening.
    reconcile(connected());
    handlers.change();
  }

  // Stops listening once nobody has been there for kListenMillis and no controller is connected.
  function checkListening() {
    stopTimer = null;
    var quiet = performance.now() - lastSign;
    if (pads.length > 0 || quiet < kListenMillis) {
      stopTimer = setTimeout(checkListening, Math.max(kListenMillis - quiet, 100));
      return;
    }
    listening = false;
    window.removeEventListener('gamepadconnected', onConnected);
    window.removeEventListener('gamepaddisconnected', onDisconnected);
    handlers.change();
  }

  return {
    // A sign of a player: listen for controllers (again), for the next kListenMillis at least.
    // Cheap enough to be called for every tick and every move of the mouse.
    awake: function () {
      if (!supported) return;
      lastSign = performance.now();
      if (!listening) listen();
      if (stopTimer === null) stopTimer = setTimeout(checkListening, kListenMillis);
    },
    // Whether a controller the game can use is connected: only then is there anything to read.
    active: function () {
      for (var i = 0; i < pads.length; i++) {
        if (pads[i].standard) return true;
      }
      return false;
    },
    // Writes the state of up to `max` controllers into the program's memory at `out` (32-bit
    // numbers, kFieldsPerPad for each) and gives how many there are.
    read: function (out, max) {
      if (pads.length === 0) {
        seen = {};
        return 0;
      }
      var fields = states(max);
      seen = {};
      for (var i = 0; i < fields.length; i++) HEAP32[(out >> 2) + i] = fields[i];
      for (var p = 0; p < fields.length; p += kFieldsPerPad) seen[fields[p]] = true;
      lastRead = fields.join(',');
      return fields.length / kFieldsPerPad;
    },
    // Whether a controller has changed since the last read (a button, the stick, or one that
    // came or went): a wait for a key then hands the game its turn to read them.
    changed: function () {
      return pads.length > 0 && states(Number.MAX_SAFE_INTEGER).join(',') !== lastRead;
    },
    // What the line under the canvas says: `red` and `green` are the numbers of the controllers
    // that the game's side has given them, or -1. A controller the game has not read yet is left
    // out until it has.
    describe: function (red, green) {
      if (!supported) return 'Game controllers: not offered by this browser' +
                             (window.isSecureContext === false ? ' to a page not served over HTTPS' : '');
      var listed = pads.filter(function (pad) { return !pad.standard || seen[pad.serial]; });
      if (!listening) return 'Game controllers: move the mouse or click to look for them again';
      if (listed.length === 0) return 'Game controllers: press a button on one to use it';
      var byNumber = {};
      listed.forEach(function (pad) { byNumber[pad.serial] = pad; });
      var parts = ['Red: ' + (byNumber[red] ? byNumber[red].name : 'keyboard'),
                   'Green: ' + (byNumber[green] ? byNumber[green].name : 'keyboard')];
      listed.forEach(function (pad) {
        if (!pad.standard) {
          parts.push(pad.name + ': not in the standard layout, not used');
        } else if (pad.serial !== red && pad.serial !== green) {
          parts.push('waiting: ' + pad.name);
        }
      });
      return parts.join(' \u00b7 ');
    }
  };
}
