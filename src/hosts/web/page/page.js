// The page's side of the browser host (Module.zbPage): the options from the address, the waits
// that hand the browser its turn, the run's start and end under the canvas, and a small record
// of the run (window.zelbarrovantine) that tests and measurements read.

// The riders that `?computer=` can name, as the bits the host reads (1 Red, 2 Green).
var ZB_COMPUTER_RIDERS = { red: 1, green: 2, both: 3 };

// The options of the page's address, read in this one place (but for replays.js's `?speed=`),
// by the desktop program's names for them (`?computer=red` is `--computer red`): `?seed=N` (a
// whole number from 0 to 2^53 - 1) replays the same random numbers in every run;
// `?computer=red|green|both` lets the computer ride Red, Green or both; `?mute` starts with the
// sound off, whatever the sound button last chose. A value that the page cannot use is kept in
// `unknownSeed` or `unknownComputer`, for the page to say so: the seed then comes from the time
// of day, and the computer rides nothing.
function zbParseOptions(search) {
  var params = new URLSearchParams(search);
  var options = { seed: -1, computer: 0, mute: params.has('mute'), unknownSeed: null, unknownComputer: null };
  var seed = params.get('seed');
  if (seed !== null) {
    // Every whole number a double holds exactly: the game's side takes it as it is.
    if (/^\d+$/.test(seed) && Number(seed) <= Number.MAX_SAFE_INTEGER) {
      options.seed = Number(seed);
    } else {
      options.unknownSeed = seed;
    }
  }
  var computer = params.get('computer');
  if (computer !== null) {
    if (Object.prototype.hasOwnProperty.call(ZB_COMPUTER_RIDERS, computer)) {
      options.computer = ZB_COMPUTER_RIDERS[computer];
    } else {
      options.unknownComputer = computer;
    }
  }
  return options;
}

(function () {
  'use strict';
  var kKeyLogLength = 256;
  var kToneLogLength = 64;
  var kPauseLogLength = 1 << 14;
  // While a game controller is connected, a wait for a key looks at the controllers this often,
  // and hands the game its turn when one has changed.
  var kGamepadLookMillis = 50;

  var element = function (id) { return document.getElementById(id); };
  var canvas = element('canvas');
  var box = element('screen');
  var statusLine = element('status');
  var statusText = element('status-text');
  var exitCodeText = element('exit-code');
  var playAgain = element('play-again');
  var fullscreenButton = element('fullscreen');
  var icon = element('icon');
  var gamepadLine = element('gamepads');
  var playersLine = element('players');
  var notice = element('notice');

  var options = zbParseOptions(window.location.search);
  // Where touch is the main way in, the page's texts speak of taps, swipes and End instead of
  // keys: the elements of class "keys" give way to those of class "touch", and a button's title
  // to its data-touch-title.
  function showTexts() {
    var touchFirst = zbTouchFirst();
    document.body.classList.toggle('touch', touchFirst);
    Array.prototype.forEach.call(document.querySelectorAll('[data-touch-title]'), function (button) {
      if (!button.dataset.keysTitle) button.dataset.keysTitle = button.title;
      button.title = touchFirst ? button.dataset.touchTitle : button.dataset.keysTitle;
    });
  }
  showTexts();
  if (typeof window.matchMedia === 'function') {
    var coarse = window.matchMedia('(pointer: coarse)');
    if (coarse.addEventListener) coarse.addEventListener('change', showTexts);
  }
  var speaker = ZbSpeaker();
  var pacer = ZbPacer();
  var inputWaiter = null;  // wakes the wait for a key early
  var endWaiter = null;    // wakes the wait for "Play again" when a controller comes or goes
  var dialogWaiters = [];  // the game's side, held until the page's dialogs have closed
  var controls = null;     // the page's buttons and dialogs (made below)
  function dialogOpen() { return controls !== null && controls.dialogOpen(); }
  function gesture() {
    speaker.unlock();
    gamepads.awake();
  }
  function input() { if (inputWaiter !== null) inputWaiter(); }
  // The riders that a person steers here (bit 0 Red, bit 1 Green): those the computer does not.
  var touch = ZbTouch({ gesture: gesture, input: input, box: box, riders: 3 & ~options.computer,
                        dialogOpen: dialogOpen });
  var display = ZbScreen({ canvas: canvas, box: box, text: element('text'), more: element('more'),
                           helpMore: element('help-more'), hint: element('hint') },
                         { touchScreen: zbTouchScreen, laidOut: touch.laidOut, padRoom: touch.padRoom });
  var keyboard = ZbKeyboard({
    gesture: gesture,
    input: input,
    dialogOpen: dialogOpen,
    toggleFullscreen: function () { display.toggleFullscreen(); },
    // A key while no run goes on: at the end, Space and Enter play again wherever the focus is
    // (a button that has it takes them itself).
    idleKey: function (event) {
      if (record.state !== 'ended' || playAgain.hidden) return;
      if (event.code !== 'Space' && event.code !== 'Enter' && event.code !== 'NumpadEnter') return;
      var focused = document.activeElement;
      if (focused && (focused.tagName === 'BUTTON' || focused.tagName === 'A')) return;
      event.preventDefault();
      playAgain.click();
    }
  });
  var gamepadPlayers = [-1, -1];  // the controllers of Red and Green, as the game gave them
  var gamepads = ZbGamepads({
    change: function () {
      // The line at once for what the game does not read (a layout it cannot use, one gone);
      // the game's side says it again as soon as it has read the controllers.
      showGamepads();
      if (inputWaiter !== null) inputWaiter();
      if (endWaiter !== null) endWaiter();
    }
  });
  function showGamepads() {
    gamepadLine.textContent = gamepads.describe(gamepadPlayers[0], gamepadPlayers[1]);
  }
  gamepads.awake();
  showGamepads();
  // Signs of a player at the page, besides the keys and the rounds played.
  window.addEventListener('pointermove', gamepads.awake);
  window.addEventListener('focus', gamepads.awake);
  document.addEventListener('visibilitychange', function () {
    if (!document.hidden) gamepads.awake();
  });

  // What the run has done so far.
  var record = {
    state: 'loading',      // 'loading', 'running', 'ended'
    exitCode: null,
    runs: 0,
    ticks: 0,               // pauses of this run: the tick being played
    waits: 0,               // waits for a key in this run: the title, then each panel
    waiting: false,         // whether the game is waiting for a key now
    computerKeys: 0,        // keys the computer pressed in this run (its riders' and the panels')
    keys: [],               // the last queue entries the game received: {character, scanCode, kind}
    gamepadReads: 0,        // how often the game has read the controllers: each pause's end, each wait
    tones: [],              // the last speaker changes: {at: page milliseconds, hz (0: off)}
    paused: false,          // whether the Pause key holds the game now
    held: false,            // whether an open dialog of the page holds the game now
    titleShownAt: null,     // performance.now() when the first title of the page was put on the canvas
    titlePaintedAt: null,   // ... and when the browser had painted it
    pauseStarts: new Float64Array(kPauseLogLength),
    // The periods of this run's last ticks, in milliseconds, from one pause's start to the next.
    tickPeriods: function () {
      var periods = [];
      for (var i = Math.max(2, record.ticks - kPauseLogLength + 2); i <= record.ticks; i++) {
        periods.push(record.pauseStarts[i % kPauseLogLength] - record.pauseStarts[(i - 1) % kPauseLogLength]);
      }
      return periods;
    },
    speaker: speaker,
    pauses: pacer.counts,
    options: options
  };
  window.zelbarrovantine = record;

  var firstWait = true;

  function blurAfterClick(button, action) {
    button.addEventListener('click', function () {
      button.blur();  // the keys go back to the game, not to the button
      action();
    });
  }
  blurAfterClick(fullscreenButton, function () { display.toggleFullscreen(); });
  // Back from fullscreen (or into it) at the end: "Play again" has the keys.
  document.addEventListener('fullscreenchange', function () {
    if (record.state === 'ended' && !playAgain.hidden) playAgain.focus();
  });

  controls = ZbControls({
    speaker: speaker, touch: touch, record: function () { return record; },
    dialogsChanged: function (open) {
      if (open) return;
      var waiters = dialogWaiters;
      dialogWaiters = [];
      waiters.forEach(function (wake) { wake(); });
    }
  });

  // The line of players under the controls: who rides which rider now, and links to the other
  // choices, which load the page again with the address's other options kept.
  function showPlayers() {
    var choices = [
      [null, 'two players'],
      ['green', 'you ride Red, the computer Green'],
      ['red', 'you ride Green, the computer Red'],
      ['both', 'the computer rides both']
    ];
    playersLine.textContent = 'Play: ';
    choices.forEach(function (choice, i) {
      var name = choice[0];
      var chosen = (name === null ? 0 : ZB_COMPUTER_RIDERS[name]) === options.computer;
      var item;
      if (chosen) {
        item = document.createElement('strong');
      } else {
        var params = new URLSearchParams(window.location.search);
        if (name === null) params.delete('computer'); else params.set('computer', name);
        var query = params.toString();
        item = document.createElement('a');
        item.href = window.location.pathname + (query ? '?' + query : '');
      }
      item.textContent = choice[1];
      if (i > 0) playersLine.appendChild(document.createTextNode(' \u00b7 '));
      playersLine.appendChild(item);
    });
    var said = [];
    var shorten = function (text) { return text.length > 40 ? text.slice(0, 40) + '\u2026' : text; };
    if (options.unknownComputer !== null) {
      said.push('The address asks for computer=' + shorten(options.unknownComputer) + ', which is no rider ' +
                '(red, green or both): this is the game for two players.');
    }
    if (options.unknownSeed !== null) {
      said.push('The address asks for seed=' + shorten(options.unknownSeed) + ', which is no whole number ' +
                'from 0 to ' + Number.MAX_SAFE_INTEGER + ': the random numbers start from the time of day.');
    }
    notice.textContent = said.join(' ');
    notice.hidden = said.length === 0;
  }
  showPlayers();
  display.fit();  // the notice, if any, takes its room
  window.addEventListener('pointerdown', function () {
    speaker.unlock();
    gamepads.awake();
  });

  Module.zbPage = {
    options: options,
    openScreen: function () { return display.open(); },
    showRect: function (pixels, x, y, width, height) { display.showRect(pixels, x, y, width, height); },
    takeTouch: function (out) {
      var taken = touch.take(out);
      if (taken) record.waiting = false;
      return taken;
    },
    takeKey: function () {
      var key = keyboard.take();
      if (key >= 0) record.waiting = false;
      return key;
    },
    // Keys that the computer (an input source of the host) pressed into the queue: at a wait,
    // one of them ends it.
    noteComputerKeys: function (count) {
      record.computerKeys += count;
      record.waiting = false;
    },
    noteKey: function (character, scanCode, kind) {
      record.waiting = false;
      record.keys.push({ character: character, scanCode: scanCode,
                         kind: ['queued', 'dropped', 'break'][kind] });
      if (record.keys.length > kKeyLogLength) record.keys.shift();
    },
    readGamepads: function (out, max) {
      record.gamepadReads++;
      return gamepads.read(out, max);
    },
    showGamepads: function (red, green) {
      gamepadPlayers = [red, green];
      showGamepads();
    },
    setTone: function (millis, hz) {
      record.tones.push({ at: millis, hz: hz });
      if (record.tones.length > kToneLogLength) record.tones.shift();
      speaker.setTone(millis, hz);
    },
    sleepUntil: function (start, deadline) {
      record.pauseStarts[++record.ticks % kPauseLogLength] = start;
      record.waiting = false;
      gamepads.awake();  // a round is played
      return pacer.until(deadline);
    },
    waitForInput: function (maxMillis) {
      if (!record.waiting) {
        record.waiting = true;
        record.waits++;
      }
      if (firstWait) {
        // The first wait of a run is the title's: its frame is on the canvas now.
        firstWait = false;
        if (record.titleShownAt === null) {
          record.titleShownAt = performance.now();
          display.takeIcon(icon);
          requestAnimationFrame(function () { record.titlePaintedAt = performance.now(); });
        }
      }
      if (keyboard.pending() || touch.pending()) return Promise.resolve();
      return new Promise(function (resolve) {
        var timer = setTimeout(wake, maxMillis);
        // Controllers have no events for their buttons: they are looked at, only while one is
        // connected (one that arrives wakes the wait, and the next wait looks).
        var looking = gamepads.active() ? setInterval(function () {
          if (gamepads.changed()) wake();
        }, kGamepadLookMillis) : null;
        function wake() {
          clearTimeout(timer);
          if (looking !== null) clearInterval(looking);
          inputWaiter = null;
          resolve();
        }
        inputWaiter = wake;
      });
    },
    // The Pause key holds the game, or no longer: the page's title says so, as the desktop
    // window's caption does.
    notePaused: function (paused) {
      record.paused = paused;
      document.title = paused ? 'Zelbarrovantine \u2014 Paused: any key goes on' : 'Zelbarrovantine';
    },
    // Whether a dialog of the page (How to play, End's question) is open: the game's side then
    // holds the game as the Pause key does, in holdForDialogs.
    dialogOpen: dialogOpen,
    // Resolves once no dialog is open any more.
    holdForDialogs: function () {
      if (!dialogOpen()) return Promise.resolve();
      record.held = true;
      return new Promise(function (resolve) {
        dialogWaiters.push(function () {
          record.held = false;
          resolve();
        });
      });
    },
    runStarted: function () {
      record.paused = false;
      record.held = false;
      record.state = 'running';
      record.exitCode = null;
      record.ticks = 0;
      record.waits = 0;
      record.waiting = false;
      record.computerKeys = 0;
      record.runs++;
      firstWait = true;
      statusLine.hidden = true;
      controls.runStarted();
      display.fit();
      keyboard.setActive(true);
      touch.setActive(true);
    },
    // `winners`: bit 0 Red, bit 1 Green, as the game's state had them at the end.
    runEnded: function (code, winners) {
      keyboard.setActive(false);
      touch.setActive(false);
      controls.runEnded();
      record.state = 'ended';
      record.exitCode = code;
      var won = code === 0 ? winners & 3 : 0;
      statusText.textContent = code === 1 ? 'The game could not open its screen'
          : ['Match ended', 'Red wins', 'Green wins', 'Red and Green both win'][won];
      exitCodeText.textContent = 'exit code ' + code;
      statusLine.hidden = false;
      display.fit();
      playAgain.focus();
    },
    // Something for the game's side besides the keys and controllers (a replay file chosen on the
    // page): ends a wait for a key, or the end's wait, at once.
    wake: function () {
      if (inputWaiter !== null) inputWaiter();
      if (endWaiter !== null) endWaiter();
    },
    // Resolves with 0 when the player asks to play again, with 1 when a game controller comes or
    // goes first (the game's side reads them and waits again).
    waitToPlayAgain: function () {
      return new Promise(function (resolve) {
        function done(why) {
          playAgain.onclick = null;
          endWaiter = null;
          resolve(why);
        }
        playAgain.onclick = function () {
          playAgain.blur();
          done(0);
        };
        endWaiter = function () { done(1); };
      });
    }
  };

  // Installed from the web site, the page keeps its files for playing with no network: the
  // manifest and the service worker are the site's, and no use to the single file on the disk.
  if (window.location.protocol === 'https:' || window.location.protocol === 'http:') {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    // Once the page has loaded, so that keeping the files never competes with the game's start.
    var registerWorker = function () {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('No offline play: ' + error);
      });
    };
    if ('serviceWorker' in navigator) {
      if (document.readyState === 'complete') {
        registerWorker();
      } else {
        window.addEventListener('load', registerWorker);
      }
    }
  }

  Module.onAbort = function (what) {
    keyboard.setActive(false);
    touch.setActive(false);
    record.state = 'ended';
    statusText.textContent = 'The game stopped: ' + what;
    playAgain.hidden = true;
    statusLine.hidden = false;
  };
})();
