// The page's own controls beside the game's: the sound on or off (remembered by the browser),
// the "How to play" panel, and End, which asks once and then ends the match as Alt+Q does in play
// and at the title, or as Ctrl-Break at a panel (where Alt+Q would only be the panel's key).
// `parts.dialogsChanged(open)` hears whenever a dialog opens or closes.
function ZbControls(parts) {
  var element = function (id) { return document.getElementById(id); };
  var record = parts.record;  // gives the run's record (window.zelbarrovantine)
  function blurAfterClick(button, action) {
    button.addEventListener('click', function () {
      button.blur();  // the keys go back to the game, not to the button
      action();
    });
  }

  // Sound on or off, remembered by the browser for this page; `?mute` starts with it off for this
  // visit, without changing what the browser remembers.
  var kSoundKey = 'zelbarrovantine.sound';
  var soundButton = element('sound');
  function storedSound() {
    try {
      return window.localStorage.getItem(kSoundKey) !== 'off';
    } catch (error) {
      return true;  // no storage for this page: sound on, not remembered
    }
  }
  function showSound(on) {
    parts.speaker.setMuted(!on);
    soundButton.textContent = on ? 'Sound: on' : 'Sound: off';
    soundButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }
  showSound(storedSound() && !record().options.mute);
  blurAfterClick(soundButton, function () {
    var on = parts.speaker.muted();
    try {
      window.localStorage.setItem(kSoundKey, on ? 'on' : 'off');
    } catch (error) {
      // not remembered
    }
    showSound(on);
  });

  // The dialogs, "How to play" and End's question, hold the game while either is open, as the
  // Pause key does: the keys, the touches and the taps on the page are theirs meanwhile (Escape
  // closes them, a tap outside them too), and none of it reaches the game.
  var help = element('help');
  var endButton = element('end'), endAsk = element('end-ask'), endControl = element('end-control');
  function dialogOpen() { return !help.hidden || !endAsk.hidden; }
  function changed() { if (parts.dialogsChanged) parts.dialogsChanged(dialogOpen()); }

  // "How to play": a panel over the page, closed by its button, a click outside or Escape.
  function showHelp(on) {
    help.hidden = !on;
    if (on) element('help-close').focus();
    changed();
  }
  blurAfterClick(element('help-button'), function () { showHelp(help.hidden); });
  blurAfterClick(element('help-close'), function () { showHelp(false); });

  // End: asks once, and the game waits for the answer.
  function askEnd(on) {
    endButton.hidden = on;
    endAsk.hidden = !on;
    changed();
  }
  blurAfterClick(endButton, function () { if (record().state === 'running') askEnd(true); });
  blurAfterClick(element('end-no'), function () { askEnd(false); });
  blurAfterClick(element('end-yes'), function () {
    askEnd(false);
    if (record().state === 'running') parts.touch.end(record().waiting && record().waits >= 2);
  });

  document.addEventListener('keydown', function (event) {
    if (event.code !== 'Escape' || !dialogOpen()) return;
    event.preventDefault();
    if (!help.hidden) showHelp(false); else askEnd(false);
  }, true);
  // A press outside the open dialog closes it when it is let go (so the finger's whole touch is
  // the dialog's, and the field never sees it begin).
  var pressedOutside = false;
  function outside(target) {
    var own = help.hidden ? '#end-control' : '#help, #help-button';
    return !(target && target.closest && target.closest(own));
  }
  document.addEventListener('pointerdown', function (event) {
    pressedOutside = dialogOpen() && outside(event.target);
  }, true);
  document.addEventListener('pointerup', function (event) {
    if (!pressedOutside || !dialogOpen()) return;
    pressedOutside = false;
    if (!outside(event.target)) return;
    if (!help.hidden) showHelp(false); else askEnd(false);
  }, true);

  return {
    runStarted: function () {
      endControl.hidden = false;
      askEnd(false);
    },
    runEnded: function () {
      askEnd(false);
      endControl.hidden = true;  // nothing left to end
    },
    // Whether a dialog holds the game now.
    dialogOpen: dialogOpen
  };
}
