// The Pause key in the page, against the served index.html: the ticks stand still, the page's
// title says so, and the next key (Green's D) only resumes: it never reaches the game's queue,
// and the round goes on from the tick it stopped at. Ctrl+Pause during a pause is Ctrl-Break. A
// controller's button resumes as a key does, and nothing a controller does while paused steers.
'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const lib = require('./lib');

// With this seed no bag turns up before both riders, left alone, crash into the far wall (tick 149).
const SEED_NO_BAG = 2;

const shared = lib.serverAndBrowserForFile();
const urlOf = (query) => lib.outputs(shared.server)[0].url(query);
const record = (page) => page.evaluate(() => ({
  ticks: window.zelbarrovantine.ticks, paused: window.zelbarrovantine.paused,
  keys: window.zelbarrovantine.keys.map((k) => k.character), title: document.title,
}));

test('Pause holds the round for 2 s at its tick; the key that resumes is nobody\'s', async () => {
  const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  await page.keyboard.press('Pause');
  await lib.until(page, () => window.zelbarrovantine.paused);
  const held = await record(page);
  assert.ok(held.ticks < 120, `paused at tick ${held.ticks}`);
  assert.match(held.title, /Paused/);
  await page.waitForTimeout(2000);
  const later = await record(page);
  assert.equal(later.ticks, held.ticks, 'no tick during the pause');
  assert.equal(later.paused, true);
  await page.keyboard.press('KeyD');
  await lib.until(page, (t) => window.zelbarrovantine.ticks > t + 10, held.ticks);
  const after = await record(page);
  assert.equal(after.paused, false);
  assert.equal(after.title, 'Zelbarrovantine');
  assert.deepEqual(after.keys, held.keys, 'the D that resumed reached the game');
  // The same round goes on: a tick period is still the game's 15 ms, not caught up.
  const periods = await page.evaluate(() => window.zelbarrovantine.tickPeriods().slice(-5));
  assert.ok(periods.every((p) => p > 10 && p < 100), `tick periods ${periods}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('Ctrl+Pause during a pause is Ctrl-Break', async () => {
  const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  await page.keyboard.press('Pause');
  await lib.until(page, () => window.zelbarrovantine.paused);
  await page.keyboard.press('Control+Pause');
  await lib.until(page, () => window.zelbarrovantine.state === 'ended');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 255);
  await page.context().close();
});

// The standard layout's pad buttons.
const LEFT = 14, DOWN = 13;

test('a controller\'s button resumes the pause; nothing a controller does while paused reaches the game', async () => {
  const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`), undefined, lib.scriptedGamepads);
  const pads = (script, arg) => page.evaluate(([body, a]) => (0, eval)(`(${body})`)(a), [script.toString(), arg]);
  const red = await pads(() => window.zbTestPads.plug('Red pad'));
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  await page.keyboard.press('Pause');
  await lib.until(page, () => window.zelbarrovantine.paused);
  const held = await record(page);
  // The stick up is no button: the game stays held, longer than the pause's own look.
  await pads((p) => window.zbTestPads.set(p, { y: -32768 }), red);
  await page.waitForTimeout(1500);
  const still = await record(page);
  assert.equal(still.paused, true, 'the stick resumed the pause');
  assert.equal(still.ticks, held.ticks);
  // The pad's left, the stick still up: resumes, and is nobody's.
  await pads(([p, b]) => window.zbTestPads.set(p, { buttons: [b], y: -32768 }), [red, LEFT]);
  await lib.until(page, () => !window.zelbarrovantine.paused, null, 3000);
  await lib.until(page, (t) => window.zelbarrovantine.ticks > t + 10, held.ticks);
  assert.deepEqual((await record(page)).keys, held.keys, 'what the controller did while paused reached the game');
  // What it held through the pause is held; a new direction steers as ever.
  await pads(([p, b]) => window.zbTestPads.set(p, { buttons: [b] }), [red, DOWN]);
  await lib.until(page, (n) => window.zelbarrovantine.keys.length > n, held.keys.length);
  const after = await page.evaluate(() => window.zelbarrovantine.keys.map((k) => [k.character, k.scanCode]));
  assert.deepEqual(after.slice(held.keys.length), [[0, 80]]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The page's dialogs hold the game as the Pause key does, and the keys that close them are theirs.
const view = (page) => page.evaluate(() => ({
  ticks: window.zelbarrovantine.ticks, waits: window.zelbarrovantine.waits, held: window.zelbarrovantine.held,
  keys: window.zelbarrovantine.keys.map((k) => k.character), state: window.zelbarrovantine.state,
  help: !document.getElementById('help').hidden, asking: !document.getElementById('end-ask').hidden,
}));

for (const [dialog, open] of [['How to play', '#help-button'], ['End the match?', '#end']]) {
  test(`"${dialog}" holds the round for 2 s; Escape closes it and reaches nobody`, async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
    await page.keyboard.press('Space');
    await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
    await page.click(open);
    await lib.until(page, () => window.zelbarrovantine.held);
    const held = await view(page);
    assert.ok(held.help || held.asking, 'the dialog is open');
    await page.waitForTimeout(2000);
    // A key meanwhile (Green's D) is the dialog's too.
    await page.keyboard.press('KeyD');
    const later = await view(page);
    assert.equal(later.ticks, held.ticks, 'no tick while the dialog is open');
    assert.equal(later.held, true);
    await page.keyboard.press('Escape');
    await lib.until(page, (t) => window.zelbarrovantine.ticks > t + 10, held.ticks);
    const after = await view(page);
    assert.deepEqual([after.help, after.asking, after.held, after.state], [false, false, false, 'running']);
    assert.deepEqual(after.keys, [32], 'only the Space that started the round reached the game');
    assert.equal(await page.isVisible('#end'), true, 'End is offered again');
    const periods = await page.evaluate(() => window.zelbarrovantine.tickPeriods().slice(-5));
    assert.ok(periods.every((p) => p > 10 && p < 100), `tick periods ${periods}`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('at the title, the Escape that closes How to play starts no round; a demonstration\'s title waits for it', async () => {
  const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
  await page.click('#help-button');
  await page.keyboard.press('Escape');
  await page.waitForTimeout(500);
  assert.deepEqual(await view(page), { ticks: 0, waits: 1, held: false, keys: [], state: 'running', help: false, asking: false });
  await page.context().close();
  // The computer on both riders ends the title after 2 s of the game's clock: not while the
  // dialog is open, and 2 s after it closes.
  const demo = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}&computer=both`));
  await demo.click('#help-button');
  await demo.waitForTimeout(3000);
  assert.equal((await view(demo)).ticks, 0, 'the title still waits');
  await demo.click('#help-close');
  await lib.until(demo, () => window.zelbarrovantine.ticks > 0);
  assert.deepEqual(demo.errors, []);
  await demo.context().close();
});
