// Faults found by hostile trials of the page, each with the trial that found it: a run ending in
// fullscreen, the address's seed, a controller button held through "Play again", and a
// controller that sends no buttons.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const lib = require('./lib');

const shared = lib.serverAndBrowserForFile();
const url = (query = '') => shared.server.url + query;

async function startRound(page) {
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
}

async function endRun(page) {
  await page.keyboard.press('Alt+KeyQ');
  await lib.until(page, () => window.zelbarrovantine.state === 'ended');
}

const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const fullscreen = (page) => page.evaluate(() => document.fullscreenElement !== null);

test('a run that ends in fullscreen: the end and "Play again" show and take Space; Alt+Enter leaves, Enter plays again', async () => {
  const page = await lib.openGame(shared.browser, url('?seed=2'));
  await startRound(page);
  await page.keyboard.press('Alt+Enter');
  await lib.until(page, () => document.fullscreenElement !== null);
  await endRun(page);
  assert.ok(await fullscreen(page));
  assert.ok(await page.isVisible('#status'), 'the end is shown in fullscreen');
  assert.ok(await page.isVisible('#play-again'));
  assert.equal(await focused(page), 'play-again');
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.runs === 2);
  await startRound(page);
  await endRun(page);
  // Alt+Enter at the end leaves fullscreen; Enter plays again even with the focus elsewhere.
  await page.keyboard.press('Alt+Enter');
  await lib.until(page, () => document.fullscreenElement === null);
  assert.equal(await focused(page), 'play-again');
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Enter');
  await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.runs === 3);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('?seed= takes every whole number below 2^53; any other value is named on the page', async () => {
  for (const [seed, expected] of [['9007199254740991', 9007199254740991], ['1234567890123456', 1234567890123456],
                                  ['0', 0], ['007', 7]]) {
    const page = await lib.openGame(shared.browser, url(`?seed=${seed}`));
    assert.equal(await page.evaluate(() => window.zelbarrovantine.options.seed), expected, seed);
    assert.ok(!(await page.isVisible('#notice')), `${seed}: no notice`);
    await page.context().close();
  }
  for (const seed of ['9007199254740992', '-1', 'abc', '1e5', '', '12.5']) {
    const page = await lib.openGame(shared.browser, url(`?seed=${encodeURIComponent(seed)}`));
    assert.equal(await page.evaluate(() => window.zelbarrovantine.options.seed), -1, seed);
    assert.ok(await page.isVisible('#notice'), `${seed}: a notice`);
    assert.equal(await page.textContent('#notice'), `The address asks for seed=${seed}, which is no whole number ` +
                 'from 0 to 9007199254740991: the random numbers start from the time of day.');
    await page.context().close();
  }
  // Both wrong: both named, also where the rest of the text is folded away.
  const page = await lib.openGame(shared.browser, url('?seed=x&computer=blue'), { width: 1280, height: 1000 });
  assert.match(await page.textContent('#notice'), /computer=blue.*seed=x/);
  assert.ok(await page.isVisible('#notice'));
  await page.context().close();
});

test('two runs with the same 16-digit seed play the same demonstration', async () => {
  const cash = [];
  for (let run = 0; run < 2; run++) {
    const page = await lib.openGame(shared.browser, url('?seed=9007199254740991&computer=both'));
    await lib.until(page, () => window.zelbarrovantine.waits >= 2, null, 30000);
    cash.push(await lib.canvasRgb(page));
    await page.context().close();
  }
  assert.ok(cash[0].equals(cash[1]), 'the same first panel');
});

test('a controller button held through the click on "Play again" does not end the next title', async () => {
  const page = await lib.openGame(shared.browser, url('?seed=2'), undefined, lib.scriptedGamepads);
  const pad = await page.evaluate(() => window.zbTestPads.plug('Held pad'));
  await startRound(page);
  await endRun(page);
  await page.evaluate((p) => window.zbTestPads.set(p, { buttons: [0] }), pad);  // A, held
  await page.click('#play-again');
  await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.waiting);
  const reads = await page.evaluate(() => window.zelbarrovantine.gamepadReads);
  await lib.until(page, (n) => window.zelbarrovantine.gamepadReads >= n + 3, reads);
  assert.equal(await page.evaluate(() => window.zelbarrovantine.ticks), 0, 'still at the title');
  // Let go and press again: that press starts the round.
  await page.evaluate((p) => window.zbTestPads.set(p, {}), pad);
  await lib.until(page, (n) => window.zelbarrovantine.gamepadReads >= n + 1,
                  await page.evaluate(() => window.zelbarrovantine.gamepadReads));
  await page.evaluate((p) => window.zbTestPads.set(p, { buttons: [0] }), pad);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// A controller in the standard layout that gives neither buttons nor axes: no browser sends one,
// but the page must not trust what it is given.
function padWithoutButtons() {
  const pad = { id: 'Odd pad', index: 0, connected: true, mapping: 'standard', timestamp: 0 };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => [pad] });
  window.addEventListener('load', () => {
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  });
}

test('a "standard" controller without buttons or axes holds nothing, and the run goes on', async () => {
  const page = await lib.openGame(shared.browser, url('?seed=2'), undefined, padWithoutButtons);
  await startRound(page);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 40);
  assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
  assert.match(await page.textContent('#gamepads'), /Red: Odd pad/);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
