// Game controllers in the web build, in a real headless Chromium whose Gamepad API is scripted
// (lib.scriptedGamepads): the key codes each player's controller gives, in order, the dead zone
// and the diagonals, held directions, buttons, two controllers with the keyboard beside them,
// controllers that come and go with the line under the canvas, the waits for a key, and a whole
// match played by two controllers.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { describe, test } = require('node:test');
const lib = require('./lib');

// With these random numbers no bag turns up before both riders, left alone, crash into the far
// wall 149 ticks into the first round.
const SEED_NO_BAG = 2;
const WIN = lib.readIndexedPng(path.join(lib.ROOT, 'docs', 'win.png'));
// The standard layout's buttons.
const A = 0, B = 1, X = 2, Y = 3, BACK = 8, START = 9, UP = 12, DOWN = 13, LEFT = 14, RIGHT = 15;
const c = (text) => text.charCodeAt(0);

// The served build and one browser, shared by this file's tests.
const shared = lib.serverAndBrowserForFile();

async function openWithPads(url) {
  return lib.openGame(shared.browser, url, undefined, lib.scriptedGamepads);
}

// Runs `change` (a function of `arg`) in the page, then waits until the game has read the
// controllers after it. Gives what `change` gave.
async function afterRead(page, change = () => {}, arg = null) {
  const [result, reads] = await page.evaluate(([body, a]) => {
    const value = (0, eval)(`(${body})`)(a);
    return [value, window.zelbarrovantine.gamepadReads];
  }, [change.toString(), arg]);
  await lib.until(page, (r) => window.zelbarrovantine.gamepadReads > r, reads);
  return result;
}

// What controller `pad` holds from now on (see scriptedGamepads' set), once the game has read it.
const hold = (page, pad, state = {}) => afterRead(page, ([p, s]) => window.zbTestPads.set(p, s), [pad, state]);
async function tap(page, pad, button) {
  await hold(page, pad, { buttons: [button] });
  await hold(page, pad);
}
const plug = (page, id, mapping) => afterRead(page, ([i, m]) => window.zbTestPads.plug(i, m), [id, mapping]);
const unplug = (page, pad) => afterRead(page, (p) => window.zbTestPads.unplug(p), pad);

// The queue entries the game has received since the last call, as the characters NextKey gives:
// an extended key as 0 and its scan code.
async function drain(page) {
  const keys = await page.evaluate(() => window.zelbarrovantine.keys.splice(0));
  return keys.flatMap((k) => (k.character === 0 ? [0, k.scanCode] : [k.character]));
}

// A key press on the keyboard, once the game has it.
async function press(page, key) {
  const noted = await page.evaluate(() => window.zelbarrovantine.keys.length);
  await page.keyboard.press(key);
  await lib.until(page, (n) => window.zelbarrovantine.keys.length > n, noted);
}

// Ends the title with a key and lets the round run a few ticks.
async function startRound(page) {
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 3);
  assert.deepEqual(await drain(page), [32]);
}

async function lineSays(page, expected) {
  const line = () => page.textContent('#gamepads');
  try {
    await lib.until(page, (text) => document.getElementById('gamepads').textContent === text, expected, 2000);
  } catch (error) {
    // the comparison below says what it shows instead
  }
  assert.equal(await line(), expected);
}

for (const output of [0, 1]) {
  describe(output === 0 ? 'web site (index.html over HTTP)' : 'single file (zelbarrovantine.html from file://)', () => {
    const urlOf = (query = `?seed=${SEED_NO_BAG}`) => lib.outputs(shared.server)[output].url(query);

    test('pad and stick give Red the arrow keys\' codes and Green its letters', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      const green = await plug(page, 'Green pad');
      await startRound(page);
      const stick = [[0, -32768], [0, 32767], [-32768, 0], [32767, 0]];
      for (const pad of [red, green]) {
        for (const button of [UP, DOWN, LEFT, RIGHT]) await tap(page, pad, button);
        for (const [x, y] of stick) {
          await hold(page, pad, { x, y });
          await hold(page, pad);
        }
      }
      assert.deepEqual(await drain(page), [0, 72, 0, 80, 0, 75, 0, 77, 0, 72, 0, 80, 0, 75, 0, 77,
                                           ...'wxadwxad'].map((k) => (typeof k === 'string' ? c(k) : k)));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('the stick has a dead zone of a quarter and holds its axis near a diagonal', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      await startRound(page);
      const moves = [
        [0, -8192], [8192, 8192], [-8192, 0],  // the dead zone's edge: nothing
        [0, -8193],                            // up
        [0, -7168],                            // held down to the release level
        [0, -7167], [0, -8193],                // centred, then up again
        // Around the diagonal: up holds until right is larger by a quarter, then right holds.
        [20000, -16000], [16000, -20000], [20000, -16000], [20001, -16000],
        [16000, -20000], [20000, -16000], [16000, -20000], [16000, -20001],
        [0, 0], [-8193, 0],                    // centred, then left
      ];
      for (const [x, y] of moves) await hold(page, red, { x, y });
      assert.deepEqual(await drain(page), [0, 72, 0, 72, 0, 77, 0, 72, 0, 75]);
      await page.context().close();
    });

    test('a held direction gives one entry however long it is held', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      const green = await plug(page, 'Green pad');
      await startRound(page);
      await hold(page, red, { buttons: [RIGHT] });  // away from Green's trail, for ticks to come
      // Twenty-five reads, the stick trembling a little as a thumb holds it up.
      for (let i = 0; i < 25; i++) {
        await hold(page, green, { x: i % 2 === 0 ? 3000 : -2500, y: i % 3 === 0 ? -30000 : -32768 });
      }
      assert.deepEqual(await drain(page), [0, 77, c('w')]);
      const ticks = await page.evaluate(() => window.zelbarrovantine.ticks);
      await lib.until(page, (t) => window.zelbarrovantine.ticks >= t + 10, ticks);
      assert.deepEqual(await drain(page), []);
      await page.context().close();
    });

    test('face buttons give a Space; the other buttons, the right stick and other layouts nothing', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      const other = await plug(page, 'Joystick of some other layout', '');
      await startRound(page);
      for (const button of [A, B, X, Y]) await tap(page, red, button);
      assert.deepEqual(await drain(page), [32, 32, 32, 32]);
      // The shoulders, the triggers, the sticks' own buttons, Guide; Start and Back alone.
      for (const button of [4, 5, 6, 7, 10, 11, 16, START, BACK]) await tap(page, red, button);
      for (const axes of [[0, 0, 1, 0], [0, 0, 0, -1], [0, 0, -1, 1]]) {
        await hold(page, red, { axes });
        await hold(page, red);
      }
      // A controller in an unknown layout steers nobody, whatever it presses.
      for (const button of [A, UP, 9]) {
        await afterRead(page, ([p, b]) => window.zbTestPads.set(p, { buttons: [b], x: 32767 }), [other, button]);
        await afterRead(page, (p) => window.zbTestPads.set(p, {}), other);
      }
      assert.deepEqual(await drain(page), []);
      await lineSays(page, 'Red: Red pad \u00b7 Green: keyboard \u00b7 ' +
                           'Joystick of some other layout: not in the standard layout, not used');
      await page.context().close();
    });

    test('Start with Back ends the program with exit code 0, either first; the controllers stay for the next run', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      for (const order of [[BACK, START], [START, BACK]]) {
        await startRound(page);
        await hold(page, red, { buttons: [order[0]] });
        assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
        await hold(page, red, { buttons: order });
        await lib.until(page, () => window.zelbarrovantine.state === 'ended');
        assert.deepEqual(await drain(page), [0, 16]);
        assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 0);
        assert.equal(await page.textContent('#status-text'), 'Match ended');
        assert.equal(await page.textContent('#exit-code'), 'exit code 0');
        if (order[0] === BACK) {
          // While the run is over the line still follows the controllers that come and go.
          const green = await page.evaluate(() => window.zbTestPads.plug('Green pad'));
          await lineSays(page, 'Red: Red pad \u00b7 Green: Green pad');
          await page.evaluate((p) => window.zbTestPads.unplug(p), green);
          await lineSays(page, 'Red: Red pad \u00b7 Green: keyboard');
        }
        // Let go while the run is over: nothing is left for the next run.
        await page.evaluate((p) => window.zbTestPads.set(p, {}), red);
        await page.click('#play-again');
        await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.waiting);
        await lineSays(page, 'Red: Red pad \u00b7 Green: keyboard');
      }
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('two controllers and the keyboard queue in the order of the presses', async () => {
      const page = await openWithPads(urlOf());
      const red = await plug(page, 'Red pad');
      const green = await plug(page, 'Green pad');
      await startRound(page);
      await hold(page, red, { buttons: [UP] });
      await hold(page, green, { x: -32768 });
      await press(page, 'ArrowLeft');
      await hold(page, green, { x: -32768, buttons: [DOWN] });
      await press(page, 'KeyD');
      await hold(page, red, { buttons: [UP], x: 32767 });
      await hold(page, green, { x: -32768, buttons: [DOWN, B] });
      assert.deepEqual(await drain(page), [0, 72, c('a'), 0, 75, c('x'), c('d'), 0, 77, 32]);
      // Both at once, between two reads: both presses arrive.
      await afterRead(page, ([r, g, down, up, b]) => {
        window.zbTestPads.set(r, { buttons: [down], x: 32767 });
        window.zbTestPads.set(g, { buttons: [up, b], x: -32768 });
      }, [red, green, DOWN, UP, B]);
      assert.deepEqual((await drain(page)).sort((p, q) => p - q), [0, 80, c('w')]);
      await page.context().close();
    });

    test('controllers come and go in the order of arrival, nothing stays held, and the line says who steers', async () => {
      const page = await openWithPads(urlOf());
      await lineSays(page, 'Game controllers: press a button on one to use it');
      const red = await plug(page, 'Xbox 360 Controller (XInput STANDARD GAMEPAD)');
      await lineSays(page, 'Red: Xbox 360 Controller \u00b7 Green: keyboard');
      const green = await plug(page, 'Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 09cc)');
      await lineSays(page, 'Red: Xbox 360 Controller \u00b7 Green: Wireless Controller');
      await startRound(page);
      // Both players taken: a third waits, and gives nothing.
      const third = await plug(page, '045e-028e-Microsoft X-Box 360 pad');
      await lineSays(page, 'Red: Xbox 360 Controller \u00b7 Green: Wireless Controller \u00b7 waiting: Microsoft X-Box 360 pad');
      await hold(page, third, { buttons: [A], y: 32767 });
      assert.deepEqual(await drain(page), []);
      // Red's is pulled out in the middle of a held direction: the press it gave stays, nothing
      // else comes, and the waiting controller steers Red, what it holds counting as held.
      await hold(page, red, { x: 32767 });
      await unplug(page, red);
      await lineSays(page, 'Red: Microsoft X-Box 360 pad \u00b7 Green: Wireless Controller');
      for (let i = 0; i < 3; i++) await afterRead(page);
      assert.deepEqual(await drain(page), [0, 77]);
      await hold(page, third, { buttons: [A] });
      await hold(page, third, { buttons: [A, LEFT] });
      assert.deepEqual(await drain(page), [0, 75]);
      // Green's goes too, with none waiting: Green is on the keyboard alone, nothing is stuck,
      // and the next controller to arrive (in the slot the browser freed) steers Green.
      await hold(page, green, { buttons: [UP] });
      await unplug(page, green);
      await lineSays(page, 'Red: Microsoft X-Box 360 pad \u00b7 Green: keyboard');
      await press(page, 'KeyA');
      for (let i = 0; i < 3; i++) await afterRead(page);
      assert.deepEqual(await drain(page), [c('w'), c('a')]);
      const fourth = await plug(page, 'Fourth pad');
      assert.equal(fourth, red, 'the browser gives the newcomer the first free slot');
      await lineSays(page, 'Red: Microsoft X-Box 360 pad \u00b7 Green: Fourth pad');
      await hold(page, fourth, { buttons: [RIGHT] });
      await hold(page, third, { buttons: [A, LEFT, RIGHT] });
      assert.deepEqual(await drain(page), [c('d'), 0, 77]);
      // Pulled out and another plugged into the same slot between two reads: a new controller,
      // which takes the freed player, what it holds giving nothing.
      const fifth = await afterRead(page, ([p, up]) => {
        window.zbTestPads.unplug(p);
        const slot = window.zbTestPads.plug('Fifth pad');
        window.zbTestPads.set(slot, { buttons: [up] });
        return slot;
      }, [fourth, UP]);
      assert.equal(fifth, fourth);
      await lineSays(page, 'Red: Microsoft X-Box 360 pad \u00b7 Green: Fifth pad');
      await hold(page, fifth, { buttons: [UP, LEFT] });
      assert.deepEqual(await drain(page), [c('a')]);
      await unplug(page, third);
      await unplug(page, fifth);
      await lineSays(page, 'Game controllers: press a button on one to use it');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('a wait for a key reads the controllers only while one is connected, and a press ends it at once', async () => {
      const page = await openWithPads(urlOf());
      // Once, as the page starts listening, for those the browser has shown it already; then never
      // while none is connected.
      assert.equal(await page.evaluate(() => window.zbTestPads.calls), 1);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.zbTestPads.calls), 1, 'no controller: not asked');
      const red = await plug(page, 'Red pad');
      // Connected: the title's wait looks at it every 50 ms, the game reading only changes.
      const before = await page.evaluate(() => [window.zbTestPads.calls, window.zelbarrovantine.gamepadReads]);
      await page.waitForTimeout(500);
      const during = await page.evaluate(() => [window.zbTestPads.calls, window.zelbarrovantine.gamepadReads]);
      const looks = during[0] - before[0];
      assert.ok(looks >= 6 && looks <= 16, `${looks} looks in 500 ms`);
      assert.ok(during[1] - before[1] <= 3, `${during[1] - before[1]} reads by the game while nothing changed`);
      assert.equal(await page.evaluate(() => window.zelbarrovantine.ticks), 0);
      // Pulled out, it is no longer looked at.
      await unplug(page, red);
      const calls = await page.evaluate(() => window.zbTestPads.calls);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.zbTestPads.calls), calls, 'not looked at once gone');
      // Plugged in again, a press ends the wait within a look.
      await plug(page, 'Red pad');
      const pressedAt = await page.evaluate(([p, y]) => {
        window.zbTestPads.set(p, { buttons: [y] });
        return performance.now();
      }, [red, Y]);
      await lib.until(page, () => window.zelbarrovantine.ticks >= 1);
      const startedAt = await page.evaluate(() => window.zelbarrovantine.pauseStarts[1]);
      assert.ok(startedAt - pressedAt < 200, `the round began ${(startedAt - pressedAt).toFixed(0)} ms after the press`);
      assert.deepEqual(await drain(page), [32]);
      await page.context().close();
    });

    test('with no controller and nobody at the page the browser is not asked to look; a move of the mouse asks again', async () => {
      // The page listens for a second after the last sign of a player instead of a minute.
      const init = `${lib.scriptedGamepads}; scriptedGamepads(); (${() => {
        window.zbGamepadListenMillis = 1000;
        const listeners = new Set();
        const add = window.addEventListener, remove = window.removeEventListener;
        window.addEventListener = function (type, listener, ...rest) {
          if (type === 'gamepadconnected') listeners.add(listener);
          return add.call(this, type, listener, ...rest);
        };
        window.removeEventListener = function (type, listener, ...rest) {
          if (type === 'gamepadconnected') listeners.delete(listener);
          return remove.call(this, type, listener, ...rest);
        };
        window.gamepadListeners = () => listeners.size;
      }})();`;
      const page = await lib.openGame(shared.browser, urlOf(), undefined, init);
      assert.equal(await page.evaluate(() => window.gamepadListeners()), 1, 'listening once the page opens');
      await lineSays(page, 'Game controllers: press a button on one to use it');
      await lib.until(page, () => window.gamepadListeners() === 0, null, 3000);
      await lineSays(page, 'Game controllers: move the mouse or click to look for them again');
      // A controller the browser shows meanwhile is found when the page looks again.
      const red = await page.evaluate(() => window.zbTestPads.plug('Red pad'));
      await page.waitForTimeout(100);
      await lineSays(page, 'Game controllers: move the mouse or click to look for them again');
      await page.mouse.move(200, 200);
      await lineSays(page, 'Red: Red pad \u00b7 Green: keyboard');
      // While one is connected the page goes on listening, and the controller plays.
      await page.waitForTimeout(1500);
      assert.equal(await page.evaluate(() => window.gamepadListeners()), 1);
      await tap(page, red, A);
      await lib.until(page, () => window.zelbarrovantine.ticks >= 1);
      assert.deepEqual(await drain(page), [32]);
      // A round played is a sign of players: listening goes on through it, and stops a second
      // after the round has ended with the controller gone.
      await unplug(page, red);
      await page.waitForTimeout(1200);
      assert.equal(await page.evaluate(() => window.gamepadListeners()), 1, 'listening in play');
      await lib.until(page, () => window.zelbarrovantine.waiting, null, 5000);
      await lib.until(page, () => window.gamepadListeners() === 0, null, 3000);
      assert.equal(await page.textContent('#gamepads'), 'Game controllers: move the mouse or click to look for them again');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
}

test('two controllers play a whole match: Red\'s ends the title and every panel, Green\'s runs into Red\'s trail', async () => {
  const page = await openWithPads(lib.outputs(shared.server)[0].url(`?seed=${SEED_NO_BAG}`));
  const red = await plug(page, 'Red pad');
  const green = await plug(page, 'Green pad');
  // The players, in the page: Red taps A while the game waits for a key; Green, ten ticks into
  // each round, pushes the stick right and runs into the trail that Red leaves heading up, until
  // Green's cash falls below -2000. A match that lasts too long is stopped with Start and Back.
  await page.evaluate(([redPad, greenPad, a, start, back]) => {
    const record = window.zelbarrovantine;
    const began = performance.now();
    let down = false, changed = 0, roundStart = null;
    window.gaveUp = false;
    const player = setInterval(() => {
      if (record.state !== 'running') {
        clearInterval(player);
        return;
      }
      const now = performance.now();
      if (now - began > 100000) window.gaveUp = true;
      if (now - changed >= 60 && (down || record.waiting)) {
        down = !down;
        changed = now;
      }
      if (record.waiting) {
        roundStart = null;
      } else if (roundStart === null) {
        roundStart = record.ticks;
      }
      const push = roundStart !== null && record.ticks - roundStart >= 10;
      window.zbTestPads.set(redPad, { buttons: window.gaveUp ? [start, back] : down ? [a] : [] });
      window.zbTestPads.set(greenPad, { x: push ? 32767 : 0 });
    }, 5);
  }, [red, green, A, START, BACK]);
  await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, 120000);
  assert.equal(await page.evaluate(() => window.gaveUp), false, 'the match ended by itself');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 0);
  // The title, twenty rounds and more, and the win panel: each ended by Red's controller.
  const waits = await page.evaluate(() => window.zelbarrovantine.waits);
  assert.ok(waits >= 22, `${waits} waits for a key`);
  // Red wins: the last panel on the canvas is the win panel of the headless pictures.
  const panel = { x1: 100, y1: 100, x2: 400, y2: 200 };
  const rgb = await lib.canvasRgb(page);
  for (let y = panel.y1; y <= panel.y2; y++) {
    const at = (y * 640 + panel.x1) * 3, end = (y * 640 + panel.x2 + 1) * 3;
    assert.ok(rgb.subarray(at, end).equals(WIN.rgb.subarray(at, end)), `the win panel, row ${y}`);
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
