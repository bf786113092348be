// The page's own controls beside the game's: the sound on or off (remembered by the browser),
// the "How to play" panel, and End, which asks once and then ends the match as Alt+Q does in play
// and at the title, or as Ctrl-Break at a panel (where Alt+Q would only be the panel's key).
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

  // "How to play": a panel over the page, closed by its button, a click outside or Escape.
  var help = element('help');
  function showHelp(on) {
    help.hidden = !on;
    if (on) element('help-close').focus();
  }
  blurAfterClick(element('help-button'), function () { showHelp(help.hidden); });
  blurAfterClick(element('help-close'), function () { showHelp(false); });
  document.addEventListener('keydown', function (event) {
    if (event.code === 'Escape' && !help.hidden) showHelp(false);
  }, true);
  document.addEventListener('pointerdown', function (event) {
    var target = event.target;
    if (!help.hidden && target.closest && !target.closest('#help, #help-button')) showHelp(false);
  }, true);

  // End: asks once, for a few seconds.
  var kEndAskMillis = 5000;
  var endButton = element('end'), endAsk = element('end-ask'), endControl = element('end-control');
  var endTimer = null;
  function askEnd(on) {
    clearTimeout(endTimer);
    endButton.hidden = on;
    endAsk.hidden = !on;
    if (on) endTimer = setTimeout(function () { askEnd(false); }, kEndAskMillis);
  }
  blurAfterClick(endButton, function () { if (record().state === 'running') askEnd(true); });
  blurAfterClick(element('end-no'), function () { askEnd(false); });
  blurAfterClick(element('end-yes'), function () {
    askEnd(false);
    if (record().state === 'running') parts.touch.end(record().waiting && record().waits >= 2);
  });

  return {
    runStarted: function () {
      endControl.hidden = false;
      askEnd(false);
    },
    runEnded: function () {
      askEnd(false);
      endControl.hidden = true;  // nothing left to end
    }
  };
}
