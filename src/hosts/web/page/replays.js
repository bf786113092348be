// The page's replays (Module.zbReplays): "Save replay" downloads the replay file of the match
// being played (at any moment, and at its end); "Watch a replay" (a file picker, or a file
// dropped on the page) has the next run play one back, at the address's `?speed=2|4|max`; while
// it plays, the page and its title say so.

// The largest replay file the page reads; the game's reader refuses anything larger too.
var ZB_REPLAY_MAX_BYTES = 4 << 20;

// `?speed=` of the page's address: 2 or 4 times faster, or max (as fast as the browser goes,
// given to the host as 0); anything else is the original pace, 1.
function zbParseReplaySpeed(search) {
  var speed = new URLSearchParams(search).get('speed');
  return { '2': 2, '4': 4, max: 0 }.hasOwnProperty(speed) ? { '2': 2, '4': 4, max: 0 }[speed] : 1;
}

(function () {
  'use strict';
  var line = document.getElementById('replay-line');
  var saveButton = document.getElementById('save-replay');
  var watchButton = document.getElementById('watch-replay');
  var picker = document.getElementById('replay-file');
  var kTitle = document.title;
  var chosen = null;      // {name, bytes}: a file for the game's side to take
  var taken = null;       // the name of the file the game's side took last
  var watching = null;    // the name of the replay playing now

  var record = { replay: null, note: null, title: null, saved: 0 };  // for tests: what the page said
  if (window.zelbarrovantine) window.zelbarrovantine.replays = record;

  function say(text) {
    line.textContent = text;
    record.note = text;
  }

  function choose(file) {
    if (!file) return;
    if (file.size > ZB_REPLAY_MAX_BYTES) {
      say(file.name + ': the file is too large for a replay');
      return;
    }
    file.arrayBuffer().then(function (buffer) {
      chosen = { name: file.name, bytes: new Uint8Array(buffer) };
      say('Starting the replay ' + file.name + '\u2026');
      if (Module.zbPage && Module.zbPage.wake) Module.zbPage.wake();
    }, function () {
      say(file.name + ': the file cannot be read');
    });
  }

  function save() {
    if (typeof Module._zb_save_replay !== 'function') return;
    var at = Module._zb_save_replay();
    var size = Module._zb_saved_replay_size();
    if (size <= 0) return;
    var bytes = HEAPU8.slice(at, at + size);
    var stamp = new Date().toISOString().replace(/\..*$/, '').replace(/[-:]/g, '').replace('T', '-');
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = watching !== null ? watching : 'zelbarrovantine-' + stamp + '.zbr';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
    record.saved++;
  }

  function afterClick(button, action) {
    button.addEventListener('click', function () {
      button.blur();  // the keys go back to the game
      action();
    });
  }
  afterClick(saveButton, save);
  afterClick(watchButton, function () { picker.click(); });
  picker.addEventListener('change', function () {
    choose(picker.files[0]);
    picker.value = '';
  });

  // A file dropped anywhere on the page.
  var depth = 0;
  function dragging(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  }
  document.addEventListener('dragenter', function (event) {
    if (!dragging(event)) return;
    event.preventDefault();
    if (depth++ === 0) document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function (event) {
    if (!dragging(event)) return;
    if (--depth <= 0) {
      depth = 0;
      document.body.classList.remove('dropping');
    }
  });
  document.addEventListener('dragover', function (event) {
    if (dragging(event)) event.preventDefault();
  });
  document.addEventListener('drop', function (event) {
    if (!dragging(event)) return;
    event.preventDefault();
    depth = 0;
    document.body.classList.remove('dropping');
    choose(event.dataTransfer.files[0]);
  });

  Module.zbReplays = {
    pace: zbParseReplaySpeed(window.location.search),
    chosenLength: function () { return chosen === null ? -1 : chosen.bytes.length; },
    takeChosen: function (to) {
      HEAPU8.set(chosen.bytes, to);
      taken = chosen.name;
      chosen = null;
    },
    started: function (pace) {
      watching = taken;
      record.replay = watching;
      document.title = kTitle + ': replay of ' + watching;
      record.title = document.title;
      say('Watching the replay ' + watching + (pace === 1 ? '' : pace === 0 ? ' as fast as it goes' :
          ' at ' + pace + ' times the pace') + ': keys do not steer; Alt+Q or Ctrl+Pause ends it.');
    },
    // The replay's end: its verdict, and the title is the game's again.
    note: function (text) {
      say(watching + ': ' + text);
      document.title = kTitle;
    },
    refused: function (text) { say(taken + ': ' + text); },
    ended: function () {
      if (watching !== null) say('');
      watching = null;
      record.replay = null;
      document.title = kTitle;
    }
  };
})();
