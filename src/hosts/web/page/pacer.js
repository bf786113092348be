// The pauses of the game's ticks in the page. A pause must not end before its moment and should
// end as soon after it as it can, yet the browser's timers only take whole milliseconds and wake
// a few tenths of a millisecond late, and the only finer way to wait, handing the browser its
// turn again and again until the moment has come, keeps a core busy all the while. So a pause
// sleeps in timers for as long as they can be trusted to wake before its end: one long timer,
// then at most a few of one or two milliseconds, chosen so that the wake-ups, each late by its
// own share, land just before the moment; only what is left is spent yielding. Each kind of timer
// learns how late it wakes on this machine, now.
function ZbPacer() {
  // The timers a pause may take. The browser stretches a timer of under 4 ms to 4 ms once timers
  // have started each other five times over: a pause starts its timers from a message, which
  // starts that count afresh, and takes no more than four.
  var kMostTimers = 4;
  // The short timers that follow the long one, in milliseconds.
  var kShortDelays = [1, 2];
  // What a wake-up costs, counted against the time it saves from yielding, in milliseconds.
  var kWakeCostMillis = 0.03;
  // How far past the pause's end a timer may be expected to wake (at the high quantile): the
  // page's clock, performance.now(), comes in steps of 0.1 ms, so a pause cannot be timed finer
  // anyway, and yielding that last stretch away would keep a core busy for it.
  var kLateMillis = 0.1;
  // How late the timers wake: a median, for planning, and a high quantile, which a timer must
  // leave before the pause's end to be taken. Each kind follows its own, in milliseconds.
  var kHighShare = 0.9;
  var kLearnStepMillis = 0.02;
  function Lateness(median, high) { return { median: median, high: high }; }
  var lateness = { 1: Lateness(0.2, 0.4), 2: Lateness(0.2, 0.4), long: Lateness(0.3, 0.6) };
  function kindOf(delay) { return delay <= 2 ? lateness[delay] : lateness.long; }

  function learn(kind, late) {
    // A stochastic quantile: up by a step times the share below, down by a step times the share
    // above; a wake-up held up by a busy machine moves it by one step only.
    kind.median += kLearnStepMillis * (late > kind.median ? 0.5 : -0.5);
    kind.high += kLearnStepMillis * (late > kind.high ? kHighShare : kHighShare - 1);
    kind.median = Math.max(0, kind.median);
    kind.high = Math.max(kind.median, kind.high);
  }

  // The time that will likely be left to yield away, with `timers` more timers allowed, when the
  // pause has `left` milliseconds to go and takes short timers only.
  function yieldAfterShort(left, timers) {
    var best = left;
    if (timers === 0) return best;
    for (var i = 0; i < kShortDelays.length; i++) {
      var delay = kShortDelays[i];
      var kind = kindOf(delay);
      if (left - delay - kind.high < -kLateMillis) continue;
      best = Math.min(best, kWakeCostMillis + yieldAfterShort(Math.max(0, left - delay - kind.median), timers - 1));
    }
    return best;
  }

  // The timer to sleep in now, in whole milliseconds, with `left` milliseconds to go: 0 to yield.
  function nextDelay(left, timers) {
    var bestDelay = 0, bestCost = left;
    for (var delay = Math.floor(left); delay >= 1 && timers > 0; delay--) {
      var kind = kindOf(delay);
      if (left - delay - kind.high < -kLateMillis) continue;
      var cost = kWakeCostMillis + yieldAfterShort(Math.max(0, left - delay - kind.median), timers - 1);
      if (cost < bestCost - 1e-9) {
        bestCost = cost;
        bestDelay = delay;
      }
    }
    return bestDelay;
  }

  var channel = new MessageChannel();
  var afterMessage = null;
  channel.port1.onmessage = function () {
    var next = afterMessage;
    afterMessage = null;
    if (next !== null) next();
  };
  function yieldThen(next) {
    afterMessage = next;
    channel.port2.postMessage(null);
  }

  // What the pauses have done so far, for measurements: their count, the timers and the turns
  // yielded, and the milliseconds spent yielding.
  var counts = { pauses: 0, timers: 0, yields: 0, yieldMillis: 0 };

  return {
    // Resolves once performance.now() has reached `deadline`.
    until: function (deadline) {
      counts.pauses++;
      return new Promise(function (resolve) {
        var timers = kMostTimers;
        var yieldingSince = null;
        var armed = null, armedDelay = 0;  // the timer that woke this step, if one did
        function step() {
          var now = performance.now();
          var left = deadline - now;
          if (armed !== null) {
            learn(kindOf(armedDelay), now - armed - armedDelay);
            armed = null;
          }
          if (left <= 0) {
            if (yieldingSince !== null) counts.yieldMillis += now - yieldingSince;
            resolve();
            return;
          }
          var delay = yieldingSince === null ? nextDelay(left, timers) : 0;
          if (delay > 0) {
            timers--;
            counts.timers++;
            armed = now;
            armedDelay = delay;
            setTimeout(step, delay);
            return;
          }
          if (yieldingSince === null) yieldingSince = now;
          counts.yields++;
          yieldThen(step);
        }
        yieldThen(step);  // see kMostTimers
      });
    },
    counts: counts,
    lateness: lateness
  };
}
