// Replays in the browser, against both outputs of the web build: replay files made on the
// headless host and on the desktop play back here with every round's check passing, at every
// speed, whatever keys are pressed; a match recorded here, saved during play and at its end,
// plays back on the headless host; a bad file is refused in a line while the game plays on.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { describe, test, before, after } = require('node:test');
const lib = require('./lib');

const shared = lib.serverAndBrowserForFile();

// The headless host's replay tool: $ZB_REPLAYS, or the one of the test build.
function replaysTool() {
  const candidates = [process.env.ZB_REPLAYS, path.join(lib.ROOT, 'build', 'test', 'zb_replays'),
                      path.join(lib.ROOT, 'build', 'dev', 'zb_replays')];
  const found = candidates.find((c) => c && fs.existsSync(c));
  if (!found) throw new Error('no zb_replays: build the tests first (build/test), or set ZB_REPLAYS');
  return found;
}

// Replays made elsewhere: the headless host's, fresh, and the committed ones of every host.
const FILES = path.join(lib.ROOT, 'tests', 'replay', 'files');
let scratch;
before(() => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zb-web-replays-'));
  execFileSync(replaysTool(), ['record', scratch]);
});
after(() => fs.rmSync(scratch, { recursive: true, force: true }));

const replays = (page) => page.evaluate(() => ({
  note: window.zelbarrovantine.replays.note, replay: window.zelbarrovantine.replays.replay,
  state: window.zelbarrovantine.state, exitCode: window.zelbarrovantine.exitCode, title: document.title,
  titleWhilePlaying: window.zelbarrovantine.replays.title }));

// Chooses `file` in the page's picker and waits for its playback to end; gives what the page said.
async function watch(page, file, timeout = 60000) {
  await page.setInputFiles('#replay-file', file);
  await lib.until(page, () => window.zelbarrovantine.replays.replay !== null, null, 10000);
  const during = await replays(page);
  await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, timeout);
  return { during, after: await replays(page) };
}

// Plays `file` on the headless host: its exit code and what it printed.
function playHeadless(file) {
  const run = spawnSync(replaysTool(), ['play', file, '--speed', 'max'], { encoding: 'utf8' });
  return { code: run.status, out: run.stdout, err: run.stderr };
}

async function saveReplay(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-replay')]);
  const file = path.join(scratch, name);
  await download.saveAs(file);
  return file;
}

for (const output of [0, 1]) {
  describe(output === 0 ? 'web site (index.html over HTTP)' : 'single file (zelbarrovantine.html from file://)', () => {
    const urlOf = (query) => lib.outputs(shared.server)[output].url(query);

    test('replays of the headless host and of the desktop play back with every check passing, at every speed', async () => {
      const files = [['people-short', 4], ['play', 'max'], ['demo-1', 'max'], ['win', 'max']]
        .map(([name, speed]) => [path.join(scratch, name + '.zbr'), speed]);
      for (const name of fs.readdirSync(FILES).filter((n) => n.endsWith('.zbr')).sort()) {
        files.push([path.join(FILES, name), 'max']);
      }
      for (const [file, speed] of files) {
        const page = await lib.openGame(shared.browser, urlOf(`?speed=${speed}`));
        const { during, after: end } = await watch(page, file);
        const name = path.basename(file);
        assert.equal(during.replay, name);
        assert.match(during.titleWhilePlaying, new RegExp(`^Zelbarrovantine: replay of ${name.replace('.', '\\.')}$`));
        assert.equal(end.exitCode, 0, `${name}: ${end.note}`);
        assert.match(end.note, new RegExp(`^${name.replace('.', '\\.')}: the replay (played to its end, every round as recorded|ends after round \\d+, where its recording was cut off)$`));
        assert.deepEqual(page.errors, []);
        await page.context().close();
      }
    });

    test('keys do not steer a replay; Alt+Q ends one; a file dropped on the page plays', async () => {
      const file = path.join(scratch, 'people-short.zbr');
      const page = await lib.openGame(shared.browser, urlOf('?speed=2'));
      await page.setInputFiles('#replay-file', file);
      await lib.until(page, () => window.zelbarrovantine.replays.replay !== null);
      for (let i = 0; i < 20; i++) {
        await page.keyboard.press(['ArrowLeft', 'KeyA', 'ArrowUp', 'KeyD', 'Space'][i % 5]);
        await page.waitForTimeout(40);
      }
      await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, 30000);
      let end = await replays(page);
      assert.equal(end.exitCode, 0, end.note);
      assert.match(end.note, /the replay played to its end, every round as recorded$/);
      assert.equal(end.title, 'Zelbarrovantine');

      // Dropped on the page during the end's wait: it plays; Alt+Q stops it long before its end.
      const bytes = [...fs.readFileSync(path.join(scratch, 'demo-2.zbr'))];
      await page.evaluate((data) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([new Uint8Array(data)], 'dropped.zbr'));
        for (const type of ['dragenter', 'dragover', 'drop']) {
          document.body.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
        }
      }, bytes);
      await lib.until(page, () => window.zelbarrovantine.replays.replay === 'dropped.zbr');
      await page.waitForTimeout(500);
      await page.keyboard.press('Alt+KeyQ');
      await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, 5000);
      end = await replays(page);
      assert.equal(end.exitCode, 0);
      assert.match(end.note, /^dropped\.zbr: the replay was stopped$/);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });

    test('a match recorded here, saved during play and at its end, plays back on the headless host', async () => {
      const page = await lib.openGame(shared.browser, urlOf('?seed=3&computer=both'));
      // The demonstration's title and first panels take two seconds each: a round or two.
      await page.waitForTimeout(6000);
      const during = await saveReplay(page, `web-during-${output}.zbr`);
      let headless = playHeadless(during);
      assert.equal(headless.code, 0, headless.err);
      assert.match(headless.err, /the replay ends after round \d+, where its recording was cut off/);
      await page.keyboard.press('Alt+KeyQ');
      await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, 5000);
      const ended = await saveReplay(page, `web-ended-${output}.zbr`);
      headless = playHeadless(ended);
      assert.equal(headless.code, 0, headless.err);
      assert.equal(headless.err, '');
      assert.match(headless.out, /^end tick \d+ checksum [0-9a-f]{8}$/m);
      // And back in the page it came from.
      const back = await watch(page, ended);
      assert.equal(back.after.exitCode, 0, back.after.note);
      assert.match(back.after.note, /the replay played to its end/);
      await page.context().close();
    });

    test('a bad file is refused in one line and the game plays on', async () => {
      const page = await lib.openGame(shared.browser, urlOf(''));
      const bad = path.join(scratch, 'bad.zbr');
      const cases = [[Buffer.from('not a replay at all'), /^bad\.zbr: not a replay file$/],
                     [Buffer.alloc(0), /^bad\.zbr: the file is empty$/],
                     [fs.readFileSync(path.join(scratch, 'demo-1.zbr')).subarray(0, 100), /^bad\.zbr: the file is cut short or damaged/],
                     [Buffer.concat([Buffer.from('ZBRP\x09'), Buffer.alloc(20)]), /^bad\.zbr: made by a newer version of the game/]];
      for (const [bytes, says] of cases) {
        fs.writeFileSync(bad, bytes);
        await page.setInputFiles('#replay-file', bad);
        await lib.until(page, () => /^bad\.zbr: /.test(window.zelbarrovantine.replays.note || ''));
        const now = await replays(page);
        assert.match(now.note, says);
        assert.equal(now.state, 'running');
        assert.equal(now.replay, null);
        await page.evaluate(() => { window.zelbarrovantine.replays.note = null; });
      }
      await page.keyboard.press('Space');
      await lib.until(page, () => window.zelbarrovantine.ticks > 10);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  });
}

// Panels read for less than a look of the page's (a second): every wait's length is in the file,
// the title's and each panel's, and the file plays back on the headless host.
describe('waits shorter than a second', () => {
  test('a match with the title and five panels held 0.9 s each keeps every wait in its replay', async () => {
    const page = await lib.openGame(shared.browser, lib.outputs(shared.server)[0].url('?seed=5'));
    const held = [];
    // Nobody steers: each round ends in a crash after a few seconds, and its panels wait. Each
    // wait is held 0.9 s, until six have been and a round is under way.
    for (;;) {
      const ticks = await page.evaluate(() => window.zelbarrovantine.ticks);
      await lib.until(page, ([n, t, enough]) => (window.zelbarrovantine.waits === n && window.zelbarrovantine.waiting) ||
                                                (enough && window.zelbarrovantine.ticks > t + 5),
                      [held.length + 1, ticks, held.length >= 6], 20000);
      if (!await page.evaluate(() => window.zelbarrovantine.waiting)) break;
      const since = Date.now();
      await page.waitForTimeout(900);
      await page.keyboard.press('Space');
      // The key ends this wait; the next panel's may begin at once.
      await lib.until(page, (n) => window.zelbarrovantine.waits > n || !window.zelbarrovantine.waiting, held.length + 1, 5000);
      held.push(Date.now() - since);
    }
    await page.keyboard.press('Alt+KeyQ');
    await lib.until(page, () => window.zelbarrovantine.state === 'ended', null, 5000);
    const file = await saveReplay(page, 'web-short-waits.zbr');
    await page.context().close();
    const waits = spawnSync(replaysTool(), ['waits', file], { encoding: 'utf8' });
    assert.equal(waits.status, 0, waits.stderr);
    const lengths = [...waits.stdout.matchAll(/^wait step \d+ looks \d+ millis (\d+)$/gm)].map((m) => Number(m[1]));
    assert.equal(lengths.length, held.length, `every wait is kept: ${waits.stdout} (held ${held})`);
    for (const [i, length] of lengths.entries()) {
      assert.ok(length >= 850 && length <= held[i] + 50, `wait ${i + 1} lasted ${length} ms, held ${held[i]} ms`);
    }
    const headless = playHeadless(file);
    assert.equal(headless.code, 0, headless.err);
  });
});
