// The PC speaker in the page: a square wave through WebAudio. Every tone change carries the
// moment of the game's clock it belongs to; the same fixed mapping turns both edges of a tone
// into audio moments, so the sound lasts exactly as long as the game had it on, whatever the
// audio buffer, and is never lost. Browsers allow sound only after a gesture: the first key
// press (or click) starts the audio.
//
// A running audio context keeps the browser rendering silence all the while, a few points of a
// core, so after a second without sound the audio sleeps (is suspended). The next tone wakes it;
// its changes wait until the audio clock runs again and are then scheduled so that a game moment
// leaves the output as long after it as it did while the audio ran (the browser's output
// timestamps give where the woken clock stands against the page's), and all of them together,
// so a click keeps its length even when the audio is slow to wake.
function ZbSpeaker() {
  var kLevel = 0.15;      // a moderate level, as on the desktop
  var kLeadSeconds = 0.03; // how far ahead of the audio clock the game's present is scheduled
  var kResyncSeconds = 0.1; // beyond this the clocks have parted (a suspended tab): start afresh
  // How long the audio stays awake after the last sound: a bag that hops clicks every 0.3 s.
  var kHoldMillis = 1000;
  // The audio clock is looked at this often while it wakes, and given up on after this long (a
  // browser that lets the audio start again only on a gesture): it is then kept running, as the
  // next key press or click starts it.
  var kWakeLookMillis = 1;
  var kWakeGiveUpMillis = 500;
  var context = null;
  var output = null;       // the gain node every tone plays through
  var voice = null;        // the oscillator of the tone that is on
  var offset = null;       // audio seconds = game milliseconds / 1000 + offset
  var muted = false;       // the player has turned the sound off

  var asleep = false;      // the audio was suspended here for the silence (also while it wakes)
  var suspended = null;    // the promise of that suspension
  var waking = false;      // a tone has asked for the audio since
  var wakeAskedAt = 0;     // performance.now() when it was asked to run again ...
  var stoppedAt = 0;       // ... and the audio clock then, which stands still until it runs
  var pending = [];        // the tone changes asked for meanwhile: {millis, hz}
  var outputDelay = 0;     // when a game moment's sound leaves the output, after it, in seconds, as it ran
  var keepAwake = false;   // the audio did not run again when asked: it no longer sleeps
  var lastSound = 0;       // performance.now() of the last tone change, or of the start
  var holdTimer = null;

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

  function play(at, hz) {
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
  }

  // The audio clock's reading less the page clock's, in seconds, for the sample that leaves the
  // output now, if the browser has told it since `since` (performance.now()); else null.
  function outputClockGap(since) {
    if (typeof context.getOutputTimestamp !== 'function') return null;
    var stamp = context.getOutputTimestamp();
    if (!stamp || !(stamp.contextTime > 0) || !(stamp.performanceTime > since)) return null;
    return stamp.contextTime - stamp.performanceTime / 1000;
  }

  // Silence from now on: the audio sleeps once it has lasted kHoldMillis.
  function holdAwake() {
    lastSound = performance.now();
    if (holdTimer === null) holdTimer = setTimeout(endOfHold, kHoldMillis);
  }
  function endOfHold() {
    holdTimer = null;
    var left = lastSound + kHoldMillis - performance.now();
    if (left > 0) {
      holdTimer = setTimeout(endOfHold, left);
    } else if (voice === null) {
      sleep();
    }
    // A tone that is on keeps the audio awake; its end starts the hold again.
  }

  function sleep() {
    if (asleep || keepAwake || context.state !== 'running') return;
    // How the running audio sounds a game moment, kept for when it wakes; a browser that does not
    // tell when its output sounds keeps its audio running.
    var gap = outputClockGap(0);
    if (gap === null) return;
    if (offset === null) offset = context.currentTime + kLeadSeconds - performance.now() / 1000;
    outputDelay = offset - gap;
    asleep = true;
    suspended = context.suspend();
  }

  function wake() {
    if (waking) return;
    waking = true;
    suspended.then(function () {
      wakeAskedAt = performance.now();
      stoppedAt = context.currentTime;
      context.resume().catch(giveUpWaking);
      lookAtClock();
    }, giveUpWaking);
  }
  function giveUpWaking() {
    if (!asleep) return;
    asleep = waking = false;
    keepAwake = true;
    pending = [];
  }
  function lookAtClock() {
    if (!waking) return;
    var now = performance.now();
    // The audio clock alone will not do: just after it wakes, it runs ahead of the output by more
    // than while it ran (the browser fills its buffer at once), so the output's timestamps are
    // waited for.
    var gap = outputClockGap(wakeAskedAt);
    if (context.state === 'running' && context.currentTime > stoppedAt && gap !== null) {
      awake(outputDelay + gap);
      return;
    }
    if (now - wakeAskedAt > kWakeGiveUpMillis) {
      giveUpWaking();
      return;
    }
    setTimeout(lookAtClock, kWakeLookMillis);
  }
  // The audio runs again, game moments mapped by `newOffset`: the waiting changes are played.
  function awake(newOffset) {
    asleep = waking = false;
    var changes = pending;
    pending = [];
    offset = newOffset;
    holdAwake();
    if (changes.length === 0) return;
    // Woken later than the lead: every waiting change comes as much later, so none is shortened.
    var late = context.currentTime - (changes[0].millis / 1000 + offset);
    if (late > kResyncSeconds) {
      // The clocks have parted (a hidden tab's timers): only a tone still on sounds, from now on.
      changes = changes.slice(-1).filter(function (change) { return change.hz > 0; });
    } else if (late > 0) {
      offset += late;
    }
    changes.forEach(function (change) { play(Math.max(change.millis / 1000 + offset, context.currentTime), change.hz); });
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
        holdAwake();
      }
      // Asleep, it waits for a tone instead.
      if (context.state === 'suspended' && !asleep) context.resume();
    },
    // From the game moment `millis` on, a square wave of `hz`, or silence for 0.
    setTone: function (millis, hz) {
      if (context === null) return;
      if (asleep && !muted) {
        pending.push({ millis: millis, hz: hz });
        wake();
        return;
      }
      if (context.state !== 'running' || muted) {
        // No sound now: a tone that was on must not sound on when the audio comes back.
        if (voice !== null) voice.stop();
        voice = null;
        return;
      }
      play(audioMoment(millis), hz);
      holdAwake();
    },
    // Sound off (true) or on: a tone that is on stops at once, and none starts while off.
    setMuted: function (on) {
      muted = on;
      if (on) {
        if (voice !== null) voice.stop();
        voice = null;
        pending = [];
        if (context !== null) holdAwake();
      }
    },
    muted: function () { return muted; },
    get context() { return context; },
    get output() { return output; }
  };
}
