// The page on phones, tablets and windows of every size, in Chromium with touch emulation: the
// picture's size in each (the README's table), the text kept out of its way, swipes and taps as
// the riders' keys, the halves of two players (on a screen that turns too), the on-screen pads,
// the End control, and the smaller picture of a small screen in which no pixel of a trail is lost.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const lib = require('./lib');

const shared = lib.serverAndBrowserForFile();

// Both riders, left alone, run into the far wall in tick 149 of the first round with this seed.
const SEED_NO_BAG = 2;

const PHONE = { deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const TABLET = { deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const DESKTOP = { deviceScaleFactor: 1 };

// The README's table: viewport (CSS pixels), the device, the picture's size in CSS pixels, and
// whether the on-screen pad shows beside it (against the computer: Red's pad alone).
const LAYOUTS = [
  ['phone portrait', { width: 390, height: 844 }, PHONE, [390, 292.5], false],
  ['phone landscape', { width: 844, height: 390 }, PHONE, [520, 390], false],
  ['tablet landscape', { width: 1024, height: 768 }, TABLET, [814, 610.5], true],
  ['tablet portrait', { width: 768, height: 1024 }, TABLET, [640, 480], false],
  ['large tablet landscape', { width: 1366, height: 1024 }, TABLET, [1156, 867], true],
  ['window', { width: 1280, height: 1000 }, DESKTOP, [1280, 960], false],
  ['window', { width: 1366, height: 768 }, DESKTOP, [640, 480], false],
  ['window', { width: 1920, height: 1080 }, DESKTOP, [1280, 960], false],
];
// The README's words for where the text goes.
const TEXT_PLACES = { '': 'under it', side: 'beside it', folded: 'in How to play', 'folded side': 'in How to play' };

function open(url, viewport, device, initScript = null) {
  return lib.openGame(shared.browser, url, viewport, initScript, device);
}

// The picture as shown (the game's canvas, or the smaller one) and the page's other parts, as
// rectangles of the viewport.
async function layout(page) {
  return page.evaluate(() => {
    const rect = (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    };
    const canvas = document.getElementById('canvas');
    const shown = canvas.hidden ? document.getElementById('small') : canvas;
    const visible = (e) => !e.hidden && e.offsetParent !== null;
    return {
      picture: rect(shown),
      shownId: shown.id,
      others: [...document.querySelectorAll('#text button, #text p, .pad')].filter(visible).map((e) => ({
        what: e.id || e.textContent.slice(0, 20), ...rect(e) })),
      pads: [...document.querySelectorAll('.pad')].filter(visible).map((e) => e.id),
      hint: visible(document.getElementById('hint')) ? document.getElementById('hint').textContent : null,
      halves: [...document.querySelectorAll('.half')].filter(visible).map((e) => ({ what: e.textContent, ...rect(e) })),
      arrangement: document.body.className.replace(/\btouch\b/, '').trim(),
      devicePixelsPerGamePixel: rect(shown).width / 640 * window.devicePixelRatio,
    };
  });
}

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

test('the largest picture that fits, with the text out of its way, in every layout of the README\'s table', async () => {
  const readme = fs.readFileSync(path.join(lib.ROOT, 'README.md'), 'utf8');
  const table = [];
  for (const [kind, viewport, device, size, pad] of LAYOUTS) {
    const name = `${kind}, ${viewport.width} x ${viewport.height}`;
    const page = await open(shared.server.url + '?computer=green', viewport, device);
    const got = await layout(page);
    // The README's row, as measured.
    const row = `| ${name}, ${device.deviceScaleFactor} | ${got.picture.width} x ${got.picture.height}` +
                `${got.pads.length ? ', the pads beside it' : ''} | ${Number(got.devicePixelsPerGamePixel.toFixed(2))} | ` +
                `${TEXT_PLACES[got.arrangement]} |`;
    table.push(row);
    assert.deepEqual([got.picture.width, got.picture.height], size, name);
    assert.ok(readme.includes(row + '\n'), `the README's table has the row ${row}`);
    assert.deepEqual(got.pads, pad ? ['pad-red'] : [], `${name}: the pad`);
    assert.ok(got.picture.x >= 0 && got.picture.y >= 0 && got.picture.x + got.picture.width <= viewport.width &&
              got.picture.y + got.picture.height <= viewport.height, `${name}: the picture is on the screen`);
    for (const other of got.others) {
      assert.ok(!overlaps(other, got.picture), `${name}: ${other.what} is not over the picture`);
    }
    // Only in portrait, naming what to turn.
    assert.equal(got.hint, /portrait/.test(name) ? `Turn the ${kind.split(' ')[0]} sideways for a larger picture.` : null,
                 `${name}: the hint to turn`);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  }
  console.log(table.join('\n'));
});

// The words of the page's texts that only a keyboard's player could follow.
const KEY_WORDS = /\bkeys?\b|Alt\+|Ctrl|arrow|\bW\b.*\bX\b/i;

for (const [name, query, viewport, device, keysSaid] of [
  ['a phone against the computer', '?computer=green', { width: 844, height: 390 }, PHONE, false],
  ['a tablet, two players', '', { width: 1024, height: 768 }, TABLET, false],
  ['a large tablet, two players', '', { width: 1366, height: 1024 }, TABLET, false],
  ['a window with a mouse', '', { width: 1366, height: 768 }, DESKTOP, true],
]) {
  test(`the texts on ${name} speak of ${keysSaid ? 'keys' : 'taps, swipes and End, not keys'}; a tablet names the players' halves`, async () => {
    const page = await open(shared.server.url + query, viewport, device);
    const said = async () => page.evaluate(() => ({
      text: document.getElementById('text').innerText,
      help: document.getElementById('help').innerText,
      titles: [...document.querySelectorAll('button')].filter((b) => b.offsetParent !== null).map((b) => b.title).join(' '),
    }));
    await page.click('#help-button');
    const got = await said();
    await page.click('#help-close');
    for (const [where, text] of Object.entries(got)) {
      if (keysSaid) continue;
      assert.doesNotMatch(text, KEY_WORDS, `${name}: ${where} speaks of keys: ${text}`);
    }
    if (keysSaid) {
      assert.match(got.text, /Alt\+Q/);
      assert.match(got.help, /arrow keys/);
    } else {
      assert.match(got.text + got.help, /swipe/i);
      assert.match(got.text + got.help, /\btap\b/);
      assert.match(got.help, /End ends the match/);
    }
    // Two players on a touch screen: each half named in its own top corner, beside the picture.
    const { halves, picture } = await layout(page);
    if (device === TABLET) {
      assert.deepEqual(halves.map((h) => h.what), ['Green\'s half', 'Red\'s half']);
      assert.ok(halves[0].x + halves[0].width < viewport.width / 2 && halves[1].x > viewport.width / 2, 'left and right');
      for (const half of halves) assert.ok(!overlaps(half, picture), `${half.what} is not over the picture`);
    } else {
      assert.deepEqual(halves, []);
    }
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

// A finger from `from` to `to` in a few moves, as a touch screen reports it.
async function swipe(page, from, to, id = 1) {
  const cdp = await page.context().newCDPSession(page);
  const steps = 4;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: from[0], y: from[1], id }] });
  for (let i = 1; i <= steps; i++) {
    const x = from[0] + (to[0] - from[0]) * i / steps, y = from[1] + (to[1] - from[1]) * i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y, id }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

// The queue entries the game has received, as [character] or [0, scan code].
async function keys(page) {
  const got = await page.evaluate(() => window.zelbarrovantine.keys);
  return got.map((k) => (k.character === 0 ? [0, k.scanCode] : [k.character]));
}

async function keysAre(page, expected) {
  await lib.until(page, (n) => window.zelbarrovantine.keys.length >= n, expected.length);
  assert.deepEqual(await keys(page), expected);
}

for (const [name, viewport] of [['portrait', { width: 390, height: 844 }], ['landscape', { width: 844, height: 390 }]]) {
  test(`phone, ${name}, against the computer: a tap starts the round, a swipe anywhere steers the person's rider`, async () => {
    const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}&computer=green`, viewport, PHONE);
    await page.touchscreen.tap(viewport.width / 2, viewport.height / 3);
    await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
    await keysAre(page, [[32]]);
    // Red's arrows, one entry per swipe; on the picture and off it, on either side of the screen.
    await swipe(page, [viewport.width * 0.8, viewport.height / 2], [viewport.width * 0.4, viewport.height / 2 + 10]);
    await swipe(page, [20, 150], [30, 30]);
    await keysAre(page, [[32], [0, 75], [0, 72]]);
    // A swipe that turns half way gives both directions.
    await swipe(page, [100, 100], [200, 100]);
    await keysAre(page, [[32], [0, 75], [0, 72], [0, 77]]);
    assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}

test('phone, the person on Green: the swipes give Green\'s letters', async () => {
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}&computer=red`, { width: 844, height: 390 }, PHONE);
  await page.touchscreen.tap(400, 200);
  await swipe(page, [700, 200], [700, 80]);
  await swipe(page, [300, 200], [100, 210]);
  await keysAre(page, [[32], [119], [97]]);
  await page.context().close();
});

test('two players on a tablet: each half of the screen steers its own rider only', async () => {
  const viewport = { width: 1024, height: 768 };
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}`, viewport, TABLET);
  await page.touchscreen.tap(900, 300);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  // Green on the left half, Red on the right; a finger that crosses the middle stays its half's.
  await swipe(page, [100, 400], [100, 200]);
  await swipe(page, [900, 400], [700, 400]);
  await swipe(page, [480, 300], [800, 300]);
  await swipe(page, [560, 300], [560, 500]);
  await keysAre(page, [[32], [119], [0, 75], [100], [0, 80]]);
  assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('two players on a tablet that turns: the halves follow the screen\'s new width', async () => {
  const portrait = { width: 768, height: 1024 }, landscape = { width: 1024, height: 768 };
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}`, portrait, TABLET);
  await page.touchscreen.tap(100, 300);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  // x = 450 is in Red's half of the upright screen and in Green's of the turned one.
  await swipe(page, [450, 400], [450, 200]);
  await page.setViewportSize(landscape);
  await swipe(page, [450, 400], [450, 200]);
  await page.setViewportSize(portrait);
  await swipe(page, [450, 400], [450, 600]);
  await keysAre(page, [[32], [0, 72], [119], [0, 80]]);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a tablet with room beside the picture: the players\' pads, never over it; End asks once', async () => {
  const viewport = { width: 1180, height: 820 };
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}`, viewport, TABLET);
  const got = await layout(page);
  assert.deepEqual(got.pads.sort(), ['pad-green', 'pad-red']);
  for (const pad of got.others.filter((o) => /^pad-/.test(o.what))) {
    assert.ok(!overlaps(pad, got.picture), `${pad.what} beside the picture`);
  }
  await page.touchscreen.tap(100, 100);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
  const tapButton = async (selector) => {
    const box = await page.locator(selector).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tapButton('#pad-green button[data-direction="left"]');
  await tapButton('#pad-red button[data-direction="up"]');
  await keysAre(page, [[32], [97], [0, 72]]);
  // End: asked, refused; asked, confirmed: Alt+Q ends the match.
  await tapButton('#end');
  assert.ok(await page.isVisible('#end-ask'));
  await tapButton('#end-no');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
  await tapButton('#end');
  await tapButton('#end-yes');
  await lib.until(page, () => window.zelbarrovantine.state === 'ended');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 0);
  assert.deepEqual((await keys(page)).slice(-1), [[0, 16]]);
  assert.equal(await page.textContent('#status-text'), 'Match ended');
  await page.context().close();
});

test('End at a panel interrupts, as Ctrl-Break does there', async () => {
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}&computer=green`, { width: 844, height: 390 }, PHONE);
  await page.touchscreen.tap(400, 200);
  await lib.until(page, () => window.zelbarrovantine.waiting && window.zelbarrovantine.waits >= 2, null, 20000);
  await page.click('#end');
  await page.click('#end-yes');
  await lib.until(page, () => window.zelbarrovantine.state === 'ended');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 255);
  assert.equal(await page.textContent('#status-text'), 'Match ended');
  await page.context().close();
});

test('the smaller picture of a small screen: every pixel of the riders\' trails still shows, white tops too', async () => {
  const viewport = { width: 360, height: 640 };
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}`, viewport, { deviceScaleFactor: 1, hasTouch: true, isMobile: true });
  assert.equal((await layout(page)).shownId, 'small');
  await page.touchscreen.tap(180, 100);
  // Both riders go up (up and to the left, in the arena's projection) from their start: each a
  // band of posts one pixel wide, topped by a line of white one pixel thick along its upper edge,
  // where a picked-or-dropped scale-down would lose it to the floor.
  await lib.until(page, () => window.zelbarrovantine.ticks >= 80);
  const result = await page.evaluate(() => {
    const source = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 480).data;
    const small = document.getElementById('small');
    const shown = small.getContext('2d').getImageData(0, 0, small.width, small.height).data;
    const scale = small.width / 640;
    const at = (data, width, x, y) => [data[(y * width + x) * 4], data[(y * width + x) * 4 + 1], data[(y * width + x) * 4 + 2]];
    const floor = at(source, 640, 240, 150);  // the arena's floor, below both trails
    const differs = (a, b) => Math.max(Math.abs(a[0] - b[0]), Math.abs(a[1] - b[1]), Math.abs(a[2] - b[2]));
    const faint = [];
    let trail = 0, white = 0;
    // Around the trails, inside the arena's walls.
    for (let y = 55; y < 166; y++) {
      for (let x = 200; x <= 360; x++) {
        const colour = at(source, 640, x, y);
        if (differs(colour, floor) === 0) continue;
        trail++;
        if (colour.every((v) => v === 255)) white++;
        const seen = at(shown, small.width, Math.floor((x + 0.5) * scale), Math.floor((y + 0.5) * scale));
        // Its share of the smaller pixel shows: a step of 16 or more in one colour at least.
        if (differs(seen, floor) < 16) faint.push([x, y, colour, seen]);
      }
    }
    return { trail, white, faint: faint.slice(0, 5), count: faint.length, scale };
  });
  assert.ok(result.trail > 500, `trail pixels found: ${result.trail}`);
  assert.ok(result.white > 100, `white tops among them: ${result.white}`);
  assert.equal(result.count, 0, `faint at scale ${result.scale}: ${JSON.stringify(result.faint)}`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the page\'s controls: sound off is remembered across a reload, How to play opens and closes, the end says who won', async () => {
  const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}`, { width: 844, height: 390 }, PHONE);
  assert.equal(await page.textContent('#sound'), 'Sound: on');
  await page.click('#sound');
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  await page.reload();
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.state === 'running');
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.speaker.muted()), true);
  // A round plays with the sound off; it comes back on at once.
  await page.touchscreen.tap(400, 100);
  await lib.until(page, () => window.zelbarrovantine.ticks >= 20);
  await page.click('#sound');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.speaker.muted()), false);
  // How to play: a panel that a tap outside closes.
  await page.click('#help-button');
  assert.ok(await page.isVisible('#help'));
  assert.match(await page.textContent('#help'), /white tops/);
  await page.touchscreen.tap(20, 20);
  assert.ok(!(await page.isVisible('#help')));
  // The end's line for each outcome the game can give (the page's side alone).
  for (const [code, winners, said] of [[0, 1, 'Red wins'], [0, 2, 'Green wins'], [0, 0, 'Match ended'],
                                       [255, 1, 'Match ended'], [0, 3, 'Red and Green both win']]) {
    await page.evaluate(([c, w]) => Module.zbPage.runEnded(c, w), [code, winners]);
    assert.equal(await page.textContent('#status-text'), said);
    assert.equal(await page.textContent('#exit-code'), `exit code ${code}`);
    assert.ok(!(await page.isVisible('#end')), 'no End once the run is over');
  }
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// Plays a match by touch alone until it ends: a tap at `tap` for the title and every panel, and
// ten ticks into each round a swipe from `from` to `to`. Gives the number of rounds played.
async function playMatchByTouch(page, tap, from, to) {
  const began = Date.now();
  let rounds = 0;
  while (Date.now() - began < 150000) {
    const now = await page.evaluate(() => ({ state: window.zelbarrovantine.state, waiting: window.zelbarrovantine.waiting }));
    if (now.state !== 'running') break;
    if (!now.waiting) {
      await page.waitForTimeout(20);
      continue;
    }
    // The tap ends this wait: play goes on, or the next panel of the same round waits.
    const waits = await page.evaluate(() => window.zelbarrovantine.waits);
    await page.touchscreen.tap(tap[0], tap[1]);
    await lib.until(page, (n) => !window.zelbarrovantine.waiting || window.zelbarrovantine.waits > n ||
                                 window.zelbarrovantine.state !== 'running', waits);
    if (await page.evaluate(() => window.zelbarrovantine.waiting)) continue;
    const start = await page.evaluate(() => window.zelbarrovantine.ticks);
    await lib.until(page, (t) => window.zelbarrovantine.ticks >= t + 10 || window.zelbarrovantine.waiting ||
                                 window.zelbarrovantine.state !== 'running', start);
    await swipe(page, from, to);
    rounds++;
  }
  await lib.until(page, () => window.zelbarrovantine.state === 'ended');
  return rounds;
}

for (const [what, query, viewport, device, from, to, winner] of [
  // Red, the person, swipes left into Green's trail or the wall: Red's cash falls, Green wins.
  ['on a phone against the computer', '&computer=green', { width: 844, height: 390 }, PHONE, [600, 200], [450, 200], 'Green wins'],
  // Green, on the left half, swipes right into Red's trail: Green's cash falls, Red wins.
  ['on a tablet, two players', '', { width: 1024, height: 768 }, TABLET, [100, 400], [300, 400], 'Red wins'],
]) {
  test(`a whole match ${what}, by touch alone, to "${winner}" and Play again`, async () => {
    const page = await open(shared.server.url + `?seed=${SEED_NO_BAG}${query}`, viewport, device);
    const rounds = await playMatchByTouch(page, [viewport.width / 2, viewport.height / 2], from, to);
    assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 0);
    assert.ok(rounds >= 20, `${rounds} rounds`);
    assert.equal(await page.textContent('#status-text'), winner);
    assert.equal(await page.textContent('#exit-code'), 'exit code 0');
    // Play again, with a tap on its button.
    const button = await page.locator('#play-again').boundingBox();
    await page.touchscreen.tap(button.x + button.width / 2, button.y + button.height / 2);
    await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.runs === 2);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
}
