// The page's touch screen: fingers on the page (but on its buttons, links and panels) and the
// on-screen pads, queued as events for the game's side, which turns them into the keys of the
// riders they steer (hosts/common/Touch.h, the same logic on every host). The pads are drawn only on
// touch screens, beside the picture where there is room for them, never over it: Green's on the
// left, Red's on the right, as the screen's halves and the riders' keys are.

// Whether the page is on a touch screen.
function zbTouchScreen() {
  return (navigator.maxTouchPoints || 0) > 0 || zbTouchFirst();
}

// Whether the page is on a phone rather than a tablet: a phone's screen is under 600 CSS pixels
// on its shorter side, a tablet's more.
function zbPhone() {
  return Math.min(window.screen.width, window.screen.height) < 600;
}

// Whether touch is the page's main way in (a phone or a tablet, not a laptop with a touch screen
// beside its keyboard and mouse): the page's texts then speak of taps and swipes, not keys.
function zbTouchFirst() {
  return typeof window.matchMedia === 'function' && window.matchMedia('(pointer: coarse)').matches;
}

function ZbTouch(handlers) {
  // The events as the game's side reads them: a kind and three numbers (see WebTouch.cpp).
  var kArea = 0, kDown = 1, kMove = 2, kUp = 3, kCancel = 4, kPad = 5, kEnd = 6;
  var kQueueLimit = 256;
  // A pad's buttons are this large at most, and shown only where they fit this large at least.
  var kPadButtonMax = 64, kPadButtonMin = 32;
  // The pads keep this much of the room beside the picture free (their 4 px from the edge and as
  // much from the picture); the halves' marks keep this much from the picture.
  var kPadMargin = 8, kMarkMargin = 4;
  var kPadDirections = [['up', 1, '\u25b2'], ['down', 2, '\u25bc'], ['left', 3, '\u25c0'], ['right', 4, '\u25b6']];
  var queue = [];
  var active = false;
  var fingers = {};  // identifier -> true for the fingers that came down on the page's field
  var areaWidth = -1;
  var riders = handlers.riders;  // bit 0 Red, bit 1 Green: the riders a person steers here
  var pads = {};
  var halves = [];  // the marks of the two players' halves of the screen

  function push(kind, a, b, c) {
    if (!active || queue.length >= kQueueLimit) return;
    queue.push([kind, a | 0, b | 0, c | 0]);
    handlers.input();
  }

  // Whether a touch on `target` is the field's: anywhere but a button, a link, a pad or the
  // "How to play" panel.
  function onField(target) {
    return !(target && target.closest && target.closest('button, a, input, #help, .pad'));
  }

  function noteArea() {
    var width = Math.round(document.documentElement.clientWidth);
    if (width !== areaWidth) {
      areaWidth = width;
      push(kArea, width, 0, 0);
    }
  }

  function onStart(event) {
    handlers.gesture();
    // A touch that begins while a dialog holds the game is the dialog's, to its end.
    if (!active || !onField(event.target) || handlers.dialogOpen()) return;
    event.preventDefault();  // no scrolling, zooming or mouse events made up from the touch
    noteArea();
    for (var i = 0; i < event.changedTouches.length; i++) {
      var t = event.changedTouches[i];
      fingers[t.identifier] = true;
      push(kDown, t.identifier, Math.round(t.clientX), Math.round(t.clientY));
    }
  }

  function onMoveOrEnd(kind) {
    return function (event) {
      var ours = false;
      for (var i = 0; i < event.changedTouches.length; i++) {
        var t = event.changedTouches[i];
        if (!fingers[t.identifier]) continue;
        ours = true;
        if (kind !== kMove) delete fingers[t.identifier];
        push(kind, t.identifier, Math.round(t.clientX), Math.round(t.clientY));
      }
      if (ours && event.cancelable) event.preventDefault();
      if (kind === kUp) handlers.gesture();  // the end of a touch is what lets the audio start
    };
  }

  document.addEventListener('touchstart', onStart, { passive: false });
  document.addEventListener('touchmove', onMoveOrEnd(kMove), { passive: false });
  document.addEventListener('touchend', onMoveOrEnd(kUp), { passive: false });
  document.addEventListener('touchcancel', onMoveOrEnd(kCancel), { passive: false });

  function makePad(player, name) {
    var pad = document.createElement('div');
    pad.className = 'pad';
    pad.id = 'pad-' + name;
    pad.hidden = true;
    pad.setAttribute('aria-label', name === 'red' ? 'Red\'s pad' : 'Green\'s pad');
    kPadDirections.forEach(function (direction) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = direction[2];
      button.setAttribute('aria-label', direction[0]);
      button.dataset.direction = direction[0];
      // At the finger's touch, not at the click that follows its lift.
      button.addEventListener('touchstart', function (event) {
        event.preventDefault();
        handlers.gesture();
        if (!handlers.dialogOpen()) push(kPad, player, direction[1], 0);
      }, { passive: false });
      button.addEventListener('click', function () {
        button.blur();
        if (!handlers.dialogOpen()) push(kPad, player, direction[1], 0);
      });
      pad.appendChild(button);
    });
    handlers.box.appendChild(pad);
    return pad;
  }
  if (riders & 1) pads.red = makePad(0, 'red');
  if (riders & 2) pads.green = makePad(1, 'green');
  // With two players, each half of the screen is named in its top corner.
  if (riders === 3) {
    [['green', 'Green\'s half'], ['red', 'Red\'s half']].forEach(function (half) {
      var mark = document.createElement('div');
      mark.className = 'half';
      mark.id = 'half-' + half[0];
      mark.textContent = half[1];
      mark.hidden = true;
      handlers.box.appendChild(mark);
      halves.push(mark);
    });
  }

  // On a touch screen, a line says how touch plays here.
  var line = document.getElementById('touch-line');
  if (line && zbTouchScreen()) {
    line.textContent = (riders === 3 ? 'Touch: swipe to steer, Green on the left half of the screen, Red on the right'
        : riders !== 0 ? 'Touch: swipe anywhere to steer your rider' : 'Touch') +
        '; a tap starts and goes on; End ends the match.';
    line.hidden = false;
  }

  return {
    // While a run goes on, the game has the touches; otherwise the page and its buttons.
    setActive: function (on) {
      active = on;
      queue.length = 0;
      fingers = {};
      areaWidth = -1;
      if (on) noteArea();
    },
    // Writes the next event at `out` in the program's memory (4 numbers) and gives 1, or 0.
    take: function (out) {
      if (queue.length === 0) return 0;
      var e = queue.shift();
      for (var i = 0; i < 4; i++) HEAP32[(out >> 2) + i] = e[i];
      return 1;
    },
    pending: function () { return queue.length > 0; },
    // The End control's request, confirmed; `atPanel` when the game waits at a panel.
    end: function (atPanel) { push(kEnd, atPanel ? 1 : 0, 0, 0); },
    // The room that the pads need on each side of the picture, in CSS pixels, for the picture to
    // leave them on a tablet (0: none to leave). A phone's picture is too small to give any of it
    // up: its pads show only where room is left over.
    padRoom: function () {
      return Object.keys(pads).length > 0 && zbTouchFirst() && !zbPhone() ? 3 * kPadButtonMin + kPadMargin + 1 : 0;
    },
    // The picture is `layout.width` by `layout.height` CSS pixels, centred in a box
    // `layout.boxWidth` by `layout.boxHeight`: the pads go into the room left beside it, on
    // touch screens only, and so do the halves' marks, where they fit above or beside it.
    laidOut: function (layout) {
      var room = (layout.boxWidth - layout.width) / 2 - kPadMargin;
      var button = Math.min(kPadButtonMax, Math.floor(room / 3), Math.floor(layout.boxHeight / 3));
      var show = zbTouchScreen() && button >= kPadButtonMin;
      Object.keys(pads).forEach(function (name) {
        var pad = pads[name];
        pad.hidden = !show;
        pad.style.width = pad.style.height = (button * 3) + 'px';
      });
      halves.forEach(function (mark) {
        mark.hidden = !zbTouchScreen();
        if (mark.hidden) return;
        var fits = (layout.boxHeight - layout.height) / 2 >= mark.offsetHeight + kMarkMargin ||
                   (layout.boxWidth - layout.width) / 2 >= mark.offsetWidth + kMarkMargin;
        mark.hidden = !fits;
      });
    }
  };
}
