// The computer at the page's keyboard (`?computer=red|green|both`), against both outputs of the
// web build: one rider left to a person who steers the other, a demonstration that plays through
// the title and the panels by itself, and an unknown value said on the page.
'use strict';

const assert = require('node:assert/strict');
const { describe, test } = require('node:test');
const lib = require('./lib');

// With this seed no bag turns up before both riders, left alone, crash into the far wall (tick 149).
const SEED_NO_BAG = 2;
// With this seed the demonstration's first rounds are short (the computer's dice follow the seed).
const SEED_DEMO = 1;
// The trails' colours while their riders head left or right, as the canvas shows them: a rider
// starts heading away, so these appear only once it has turned.
const DARK_RED = [170, 0, 0];
const DARK_GREEN = [0, 170, 0];
// Every panel and the title stay on the screen this long before the demonstration goes on.
const SHOWN_MILLIS = 2000;

// The served build and one browser, shared by this file's tests.
const shared = lib.serverAndBrowserForFile();

// How many pixels of the arena (above the cash board) have this colour.
async function arenaPixels(page, rgb) {
  return page.evaluate((colour) => {
    const data = document.getElementById('canvas').getContext('2d').getImageData(0, 0, 640, 300).data;
    let n = 0;
    for (let i = 0; i < data.length; i += 4) {
      if (data[i] === colour[0] && data[i + 1] === colour[1] && data[i + 2] === colour[2]) n++;
    }
    return n;
  }, rgb);
}

// From now on the page keeps the bound of every wait for a key the host asks for (window.asked).
async function recordWaitBounds(page) {
  await page.evaluate(() => {
    window.asked = [];
    const wait = Module.zbPage.waitForInput;
    Module.zbPage.waitForInput = (maxMillis) => {
      window.asked.push(maxMillis);
      return wait(maxMillis);
    };
  });
}

const queued = (page) => page.evaluate(() => window.zelbarrovantine.keys.map(
  (k) => (k.character === 0 ? [0, k.scanCode] : [k.character])));
const chosenPlayers = (page) => page.textContent('#players strong');

test('the address\'s computer option: each rider, both, and what names no rider', async () => {
  const page = await lib.openGame(shared.browser, lib.outputs(shared.server)[0].url());
  const cases = [
    ['', 0, null], ['?computer=red', 1, null], ['?computer=green', 2, null], ['?computer=both', 3, null],
    ['?seed=4&computer=both', 3, null], ['?computer=green&computer=red', 2, null],
    ['?computer=blue', 0, 'blue'], ['?computer=Red', 0, 'Red'], ['?computer=', 0, ''], ['?computer', 0, ''],
    ['?computer=red%20', 0, 'red '],
  ];
  for (const [search, computer, unknown] of cases) {
    const options = await page.evaluate((s) => zbParseOptions(s), search);
    assert.deepEqual([options.computer, options.unknownComputer], [computer, unknown], search);
  }
  await page.context().close();
});

for (const output of [0, 1]) {
  describe(output === 0 ? 'web site (index.html over HTTP)' : 'single file (zelbarrovantine.html from file://)', () => {
    const urlOf = (query) => lib.outputs(shared.server)[output].url(query);

    test('?computer=green: the title waits for a person, who steers Red; Green turns with no key of Green\'s', async () => {
      const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}&computer=green`));
      assert.equal(await chosenPlayers(page), 'you ride Red, the computer Green');
      assert.ok(!(await page.isVisible('#notice')));
      await page.waitForTimeout(SHOWN_MILLIS + 300);
      assert.deepEqual(await page.evaluate(() => [window.zelbarrovantine.waits, window.zelbarrovantine.waiting,
                                                  window.zelbarrovantine.ticks]), [1, true, 0],
                       'with one computer rider the title is a person\'s to end');
      await page.keyboard.press('Space');
      await lib.until(page, () => window.zelbarrovantine.ticks >= 20);
      assert.equal(await arenaPixels(page, DARK_RED), 0, 'Red goes straight on while nobody steers it');
      await page.keyboard.press('ArrowRight');
      await lib.until(page, () => window.zelbarrovantine.ticks >= 40);
      assert.ok(await arenaPixels(page, DARK_RED) > 0, 'Red turned at the person\'s key');
      // Left alone Green would run into the far wall at tick 149.
      await lib.until(page, () => window.zelbarrovantine.ticks >= 140 || window.zelbarrovantine.waiting);
      assert.ok(await arenaPixels(page, DARK_GREEN) > 0, 'Green has turned');
      assert.deepEqual(await queued(page), [[32], [0, 77]], 'the page\'s keys: Space and Red\'s one arrow');
      assert.ok(await page.evaluate(() => window.zelbarrovantine.computerKeys) >= 1, 'the computer pressed Green\'s keys');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('?computer=both: the title and each panel go on after two seconds, rounds play by themselves, Alt+Q ends with 0', async () => {
      const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_DEMO}&computer=both`));
      assert.equal(await chosenPlayers(page), 'the computer rides both');
      await recordWaitBounds(page);
      // Each wait's length, from the page's own clock, as the game starts and ends it.
      await page.evaluate(() => {
        window.waitLengths = [];
        let since = performance.now();
        let waiting = true;
        setInterval(() => {
          const now = window.zelbarrovantine.waiting;
          if (now && !waiting) since = performance.now();
          if (!now && waiting) window.waitLengths.push(performance.now() - since);
          waiting = now;
        }, 2);
      });
      // The title and three rounds' panels, with nobody at the keyboard.
      const rounds = 3;
      const ticksAtWait = [];
      for (let wait = 1; wait <= rounds + 1; wait++) {
        await lib.until(page, (n) => window.zelbarrovantine.waits === n && window.zelbarrovantine.waiting,
                        wait, 60000);
        ticksAtWait.push(await page.evaluate(() => window.zelbarrovantine.ticks));
        await lib.until(page, () => !window.zelbarrovantine.waiting, null, 5000);
      }
      assert.ok(ticksAtWait[rounds] - ticksAtWait[0] > 100, `rounds were played: ticks at the waits ${ticksAtWait}`);
      const lengths = await page.evaluate(() => window.waitLengths);
      // The title's was under way before the page's watch began.
      for (const length of lengths.slice(1, rounds + 1)) {
        assert.ok(length >= SHOWN_MILLIS - 20 && length < SHOWN_MILLIS + 300, `a wait of ${length.toFixed(0)} ms`);
      }
      const bounds = await page.evaluate(() => window.asked);
      assert.ok(bounds.length > 0 && Math.max(...bounds) <= 50, `the waits keep to the console's bound: ${Math.max(...bounds)} ms`);
      // Alt+Q in play, not at a panel (where it would only end the panel).
      await lib.until(page, () => !window.zelbarrovantine.waiting);
      await page.keyboard.press('Alt+KeyQ');
      await lib.until(page, () => window.zelbarrovantine.state === 'ended');
      assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), 0);
      assert.equal(await page.textContent('#status-text'), 'Match ended');
      assert.equal(await page.textContent('#exit-code'), 'exit code 0');
      assert.deepEqual(await queued(page), [[0, 16]], 'no key from the page but Alt+Q');
      assert.ok(await page.evaluate(() => window.zelbarrovantine.computerKeys) > rounds + 1,
                'the computer pressed the riders\' keys and the panels\'');
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('?computer=blue: the page says that no rider has that name and plays the two-player game', async () => {
      const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}&computer=blue`));
      assert.ok(await page.isVisible('#notice'));
      assert.match(await page.textContent('#notice'), /computer=blue, which is no rider \(red, green or both\)/);
      assert.equal(await chosenPlayers(page), 'two players');
      await recordWaitBounds(page);
      // Left alone, both riders crash at the far wall, as in the game without the option.
      await page.keyboard.press('Space');
      await lib.until(page, () => window.zelbarrovantine.waits >= 2 && window.zelbarrovantine.waiting);
      const ticks = await page.evaluate(() => window.zelbarrovantine.ticks);
      assert.ok(Math.abs(ticks - 149) <= 1, `a panel after ${ticks} ticks`);
      assert.equal(await page.evaluate(() => window.zelbarrovantine.computerKeys), 0);
      const bounds = await page.evaluate(() => window.asked);
      assert.ok(bounds.length > 0 && Math.min(...bounds) >= 1000, 'a wait with no input sources sleeps until a key');
      // A link of the players' line plays against the computer, keeping the seed. Where the
      // picture takes the room, the line is folded into "How to play".
      if (!(await page.isVisible('#players'))) await page.click('#help-button');
      await page.click('#players a:has-text("you ride Red")');
      await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null &&
                                  window.zelbarrovantine.state === 'running');
      assert.deepEqual(await page.evaluate(() => window.zelbarrovantine.options),
                       { seed: SEED_NO_BAG, computer: 2, mute: false, unknownSeed: null, unknownComputer: null });
      assert.equal(await chosenPlayers(page), 'you ride Red, the computer Green');
      assert.ok(!(await page.isVisible('#notice')));
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
}
