// The PC speaker in the page: a square wave through WebAudio. Every tone change carries the
// moment of the game's clock it belongs to; the same fixed mapping turns both edges of a tone
// into audio moments, so the sound lasts exactly as long as the game had it on, whatever the
// audio buffer, and is never lost. Browsers allow sound only after a gesture: the first key
// press (or click) starts the audio.
function ZbSpeaker() {
  var kLevel = 0.15;      // a moderate level, as on the desktop
  var kLeadSeconds = 0.03; // how far ahead of the audio clock the game's present is scheduled
  var kResyncSeconds = 0.1; // beyond this the clocks have parted (a suspended tab): start afresh
  var context = null;
  var output = null;       // the gain node every tone plays through
  var voice = null;        // the oscillator of the tone that is on
  var offset = null;       // audio seconds = game milliseconds / 1000 + offset
  var muted = false;       // the player has turned the sound off

  function audioMoment(millis) {
    var wanted = context.currentTime + kLeadSeconds - millis / 1000;
    if (offset === null || Math.abs(wanted - offset) > kResyncSeconds) {
      offset = wanted;
    } else if (voice === null) {
      // Follow the audio clock slowly, and only between tones, so that no tone is stretched.
      offset += (wanted - offset) / 64;
    }
    return Math.max(millis / 1000 + offset, context.currentTime);
  }

  return {
    // Creates or resumes the audio; called from every key press and click.
    unlock: function () {
      if (context === null) {
        var AudioContextClass = window.AudioContext || window.webkitAudioContext;
        if (!AudioContextClass) return;
        context = new AudioContextClass();
        output = context.createGain();
        output.gain.value = kLevel;
        output.connect(context.destination);
        // The first oscillator costs the browser a few milliseconds to set up: pay that now, in
        // silence, rather than in the tick of the first click.
        var warmUp = context.createOscillator();
        warmUp.connect(output);
        warmUp.start();
        warmUp.stop();
      }
      if (context.state === 'suspended') context.resume();
    },
    // From the game moment `millis` on, a square wave of `hz`, or silence for 0.
    setTone: function (millis, hz) {
      if (context === null) return;
      if (context.state !== 'running' || muted) {
        // No sound now: a tone that was on must not sound on when the audio comes back.
        if (voice !== null) voice.stop();
        voice = null;
        return;
      }
      var at = audioMoment(millis);
      if (voice !== null) {
        voice.stop(at);
        voice = null;
      }
      if (hz > 0) {
        var oscillator = context.createOscillator();
        oscillator.type = 'square';
        oscillator.frequency.value = hz;
        oscillator.connect(output);
        oscillator.onended = function () { oscillator.disconnect(); };
        oscillator.start(at);
        voice = oscillator;
      }
    },
    // Sound off (true) or on: a tone that is on stops at once, and none starts while off.
    setMuted: function (on) {
      muted = on;
      if (on && voice !== null) {
        voice.stop();
        voice = null;
      }
    },
    muted: function () { return muted; },
    get context() { return context; },
    get output() { return output; }
  };
}
