// The web build in a real headless Chromium, against both outputs: the site's index.html over
// HTTP and the single file opened from the disk. The game's own pictures (docs/, rendered by the
// headless host) are what the canvas must show, pixel for pixel.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { describe, test } = require('node:test');
const zlib = require('node:zlib');
const lib = require('./lib');

const TITLE = lib.readIndexedPng(path.join(lib.ROOT, 'docs', 'title.png'));
const CRASH = lib.readIndexedPng(path.join(lib.ROOT, 'docs', 'crash.png'));
// Seeds of the random numbers (?seed=N) whose first rounds are known: with 2 no bag turns up
// before both riders, left alone, crash into the far wall; with 1 a bag turns up at once and
// first lands about 20 ticks into the round.
const SEED_NO_BAG = 2;
const SEED_EARLY_BAG = 1;
// Both riders, left alone, run into the far wall in this tick of the first round.
const CRASH_TICK = 149;
// The outcome panels' rectangle.
const PANEL = { x1: 100, y1: 100, x2: 300, y2: 200 };

function region(rgb, area) {
  const rows = [];
  for (let y = area.y1; y <= area.y2; y++) rows.push(rgb.subarray((y * 640 + area.x1) * 3, (y * 640 + area.x2 + 1) * 3));
  return Buffer.concat(rows);
}

// Where two pictures first differ, for a readable failure.
function firstDifference(actual, expected) {
  for (let i = 0; i < expected.length; i++) {
    if (actual[i] !== expected[i]) {
      const pixel = Math.floor(i / 3);
      return `pixel (${pixel % 640}, ${Math.floor(pixel / 640)}) differs`;
    }
  }
  return 'no difference';
}

function assertSamePicture(actual, expected, what) {
  assert.equal(actual.length, expected.length, `${what}: size`);
  assert.ok(actual.equals(expected), `${what}: ${firstDifference(actual, expected)}`);
}

async function panelShown(page) {
  return region(await lib.canvasRgb(page), PANEL);
}

// Whether the outcome panel's outline frames the panel rectangle now (sampled on its edges).
async function panelUp(page) {
  return page.evaluate(([x1, y1, x2, y2]) => {
    const c = document.getElementById('canvas').getContext('2d');
    const white = (x, y) => c.getImageData(x, y, 1, 1).data.slice(0, 3).every((v) => v === 255);
    const fill = c.getImageData(x1 + 3, y2 - 3, 1, 1).data;
    return white(x1, y1 + 50) && white(x2, y1 + 50) && white(x1 + 100, y2) && fill[2] > 150 && fill[0] < 10;
  }, [PANEL.x1, PANEL.y1, PANEL.x2, PANEL.y2]);
}

async function waitForPanel(page) {
  await page.waitForFunction(() => window.zelbarrovantine.waiting, null, { timeout: 10000, polling: 5 });
}

// Key presses of both players and the keys around them, each with the queue entries that the PC
// keyboard (and so the desktop host's key table) gives: a character, or 0 and a scan code.
const KEY_SCRIPT = [
  ['KeyW', [119]], ['ArrowUp', [0, 72]], ['KeyA', [97]], ['ArrowLeft', [0, 75]],
  ['KeyD', [100]], ['ArrowRight', [0, 77]], ['KeyX', [120]], ['ArrowDown', [0, 80]],
  ['Shift+KeyW', [87]], ['Numpad8', [0, 72]], ['Numpad4', [0, 75]], ['Home', [0, 71]],
  ['F7', [0, 65]], ['F10', [0, 68]], ['Alt+KeyX', [0, 45]], ['Control+KeyA', [1]],
  ['Digit1', [49]], ['Shift+Digit1', [33]], ['Space', [32]], ['Enter', [13]], ['Escape', [27]],
  ['Tab', [9]], ['Backspace', [8]], ['ShiftRight+KeyD', [68]], ['Delete', [0, 83]],
];

// The served build and one browser, shared by this file's tests.
const shared = lib.serverAndBrowserForFile();

// Every test runs against both outputs.
function eachOutput(body) {
  for (const output of [0, 1]) {
    describe(output === 0 ? 'web site (index.html over HTTP)' : 'single file (zelbarrovantine.html from file://)', () => {
      body((query) => lib.outputs(shared.server)[output].url(query));
    });
  }
}

eachOutput((urlOf) => {
  test('the title on the canvas equals the headless rendering, pixel for pixel; page title and icon', async () => {
    const page = await lib.openGame(shared.browser, urlOf());
    assertSamePicture(await lib.canvasRgb(page), TITLE.rgb, 'title');
    assert.equal(await page.title(), 'Zelbarrovantine');
    assert.match(await page.getAttribute('#icon', 'href'), /^data:image\/png;base64,/);
    // How to play credits the game's licence and the font it embeds.
    const credits = await page.textContent('#credits');
    assert.match(credits, /MIT licence/);
    assert.match(credits, /Hershey/);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test('the screen shows the canvas as it is, each pixel a whole square, at the title and in a round', async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`), { width: 1400, height: 1100 });
    // The canvas's box on the screen, taken as the browser shows it, against the canvas's pixels:
    // the centre of each of its squares has that pixel's colour.
    const wrongSquares = async () => {
      const box = await page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
      });
      const shot = await page.screenshot({ clip: box });
      return page.evaluate(async (png) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + png;
        await image.decode();
        const shown = new OffscreenCanvas(image.width, image.height).getContext('2d');
        shown.drawImage(image, 0, 0);
        const screen = shown.getImageData(0, 0, image.width, image.height).data;
        const canvas = document.getElementById('canvas');
        const game = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const scale = image.width / canvas.width;
        let wrong = 0;
        for (let y = 0; y < canvas.height; y++) {
          for (let x = 0; x < canvas.width; x++) {
            const s = (Math.floor((y + 0.5) * scale) * image.width + Math.floor((x + 0.5) * scale)) * 4;
            const g = (y * canvas.width + x) * 4;
            if (screen[s] !== game[g] || screen[s + 1] !== game[g + 1] || screen[s + 2] !== game[g + 2]) wrong++;
          }
        }
        return wrong;
      }, shot.toString('base64'));
    };
    assert.equal(await wrongSquares(), 0, 'the title');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => window.zelbarrovantine.ticks > 60);
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => window.zelbarrovantine.paused);
    assert.equal(await wrongSquares(), 0, 'a round, paused');
    await page.context().close();
  });

  test('the canvas is shown at the largest whole-number scale that fits, and follows the window', async () => {
    const page = await lib.openGame(shared.browser, urlOf(), { width: 1400, height: 1100 });
    const size = () => page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return [r.width, r.height, getComputedStyle(document.getElementById('canvas')).imageRendering];
    });
    assert.deepEqual(await size(), [1280, 960, 'pixelated']);
    for (const [viewport, expected] of [[{ width: 1000, height: 800 }, [640, 480]],
                                        [{ width: 2000, height: 1600 }, [1920, 1440]]]) {
      await page.setViewportSize(viewport);
      await page.waitForTimeout(50);
      assert.deepEqual((await size()).slice(0, 2), expected, JSON.stringify(viewport));
    }
    await page.context().close();
  });

  test('a key starts the round; left alone both riders crash after 149 ticks; a key dismisses each panel', async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
    await page.keyboard.press('Space');
    await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
    assert.equal(await panelUp(page), false, 'no panel while the round is played');
    await waitForPanel(page);
    const ticks = await page.evaluate(() => window.zelbarrovantine.ticks);
    assert.ok(Math.abs(ticks - CRASH_TICK) <= 1, `panel after ${ticks} ticks`);
    assert.ok(await panelUp(page), 'Red\'s crash panel');
    const redPanel = await panelShown(page);
    await page.keyboard.press('Space');
    // Green's panel, drawn over Red's, is the very panel of the headless picture.
    await lib.until(page, () => window.zelbarrovantine.waits >= 3);
    await waitForPanel(page);
    const greenPanel = await panelShown(page);
    assert.ok(!greenPanel.equals(redPanel), 'a second panel replaced the first');
    assertSamePicture(greenPanel, region(CRASH.rgb, PANEL), 'Green\'s crash panel');
    await page.keyboard.press('Space');
    await lib.until(page, (t) => window.zelbarrovantine.ticks > t + 3, ticks);
    assert.equal(await panelUp(page), false, 'a fresh round after the second key');
    assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
    await page.context().close();
  });

  test('scripted presses of both players give the desktop key table\'s codes; the game keeps its keys', async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
    await page.evaluate(() => {
      window.prevented = {};
      document.addEventListener('keydown', (e) => { window.prevented[e.code] = e.defaultPrevented; });
    });
    for (const [keys] of KEY_SCRIPT) await page.keyboard.press(keys);
    await lib.until(page, (n) => window.zelbarrovantine.keys.length >= n, KEY_SCRIPT.length);
    const got = await page.evaluate(() => window.zelbarrovantine.keys);
    assert.deepEqual(got.map((k) => k.kind === 'break' ? 'break' : k.character === 0 ? [0, k.scanCode] : [k.character]),
                     KEY_SCRIPT.map(([, codes]) => codes));
    const prevented = await page.evaluate(() => window.prevented);
    for (const code of ['ArrowUp', 'ArrowDown', 'Space', 'KeyX', 'F7', 'F10', 'Tab']) {
      assert.equal(prevented[code], true, `${code} is the game's`);
    }
    await page.context().close();
  });

  for (const [keys, code] of [['Alt+KeyQ', 0], ['Control+Pause', 255]]) {
    test(`${keys} ends the program with exit code ${code}; "Play again" brings back the title`, async () => {
      const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
      await page.keyboard.press('Space');
      await lib.until(page, () => window.zelbarrovantine.ticks >= 20);
      await page.keyboard.press(keys);
      await lib.until(page, () => window.zelbarrovantine.state === 'ended');
      assert.equal(await page.evaluate(() => window.zelbarrovantine.exitCode), code);
      assert.ok(await page.isVisible('#status'));
      // Nobody won: the match ended, the exit code in small print.
      assert.equal(await page.textContent('#status-text'), 'Match ended');
      assert.equal(await page.textContent('#exit-code'), `exit code ${code}`);
      // The canvas stays as it was: the round, with the cash board below the arena.
      const last = await lib.canvasRgb(page);
      assert.ok(!last.equals(TITLE.rgb), 'the canvas still shows the round');
      const background = Array.from(CRASH.rgb.subarray((470 * 640 + 320) * 3, (470 * 640 + 320) * 3 + 3));
      assert.deepEqual(await lib.canvasPixel(page, 320, 470), background, 'the background of play');
      await page.waitForTimeout(200);
      assert.ok((await lib.canvasRgb(page)).equals(last), 'and stays so');
      await page.click('#play-again');
      await lib.until(page, () => window.zelbarrovantine.state === 'running' && window.zelbarrovantine.waits >= 1);
      assert.ok(!(await page.isVisible('#status')));
      assertSamePicture(await lib.canvasRgb(page), TITLE.rgb, 'title after Play again');
      await page.keyboard.press('Space');
      await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }

  test('the audio runs after the first key; a bag landing clicks a square wave of about one tick', async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_EARLY_BAG}`));
    assert.equal(await page.evaluate(() => window.zelbarrovantine.speaker.context), null, 'no audio before a key');
    await page.keyboard.press('Space');
    await page.evaluate(() => {
      const speaker = window.zelbarrovantine.speaker;
      window.analyser = speaker.context.createAnalyser();
      window.analyser.fftSize = 32768;
      speaker.output.connect(window.analyser);
    });
    await lib.until(page, () => window.zelbarrovantine.speaker.context.state === 'running');
    await lib.until(page, () => {
      const tones = window.zelbarrovantine.tones;
      const on = tones.findIndex((t) => t.hz === 100);
      return on >= 0 && on + 1 < tones.length;
    });
    const tones = await page.evaluate(() => window.zelbarrovantine.tones);
    const on = tones.findIndex((t) => t.hz === 100);
    assert.equal(tones[on + 1] && tones[on + 1].hz, 0, 'the click is switched off');
    const held = tones[on + 1].at - tones[on].at;
    assert.ok(held > 13 && held < 25, `the game held the tone for ${held} ms`);
    await page.waitForTimeout(150);  // the click has been played by now, the next is 300 ms away
    const { samples, rate } = await page.evaluate(() => {
      const data = new Float32Array(window.analyser.fftSize);
      window.analyser.getFloatTimeDomainData(data);
      return { samples: Array.from(data), rate: window.analyser.context.sampleRate };
    });
    const loud = samples.map((v, i) => (Math.abs(v) > 0.03 ? i : -1)).filter((i) => i >= 0);
    assert.ok(loud.length > 0, 'the click reached the audio output');
    // The first click: from its first loud sample to the last one before a gap of a whole period.
    let end = 0;
    while (end + 1 < loud.length && loud[end + 1] - loud[end] < rate / 100) end++;
    const sounded = (loud[end] - loud[0]) / rate * 1000;
    // As long as the game held it, to within the last half period's fall to silence.
    assert.ok(Math.abs(sounded - held) < 1.5, `the click sounded for ${sounded.toFixed(1)} ms, held ${held.toFixed(1)} ms`);
    // A square wave of 100 Hz: its level changes sides every 5 ms, and most samples lie near the
    // full level.
    const click = samples.slice(loud[0], loud[end] + 1);
    const level = Math.max(...click.map(Math.abs));
    const flips = [];
    let high = click[0] > 0;
    click.forEach((v, i) => {
      if (high ? v < -level / 2 : v > level / 2) {
        high = !high;
        flips.push(i);
      }
    });
    assert.ok(flips.length >= 2 && flips.length <= 3, `${flips.length} changes of side in the click`);
    const half = (flips[1] - flips[0]) / rate * 1000;
    assert.ok(half > 4.5 && half < 5.5, `a half period of ${half.toFixed(2)} ms`);
    const flat = click.filter((v) => Math.abs(Math.abs(v) - level) < level * 0.25).length / click.length;
    assert.ok(flat > 0.8, `${(flat * 100).toFixed(0)}% of the click at its level`);
    await page.context().close();
  });

  test('losing the focus while Alt is held does not turn a later Q into Alt+Q', async () => {
    const page = await lib.openGame(shared.browser, urlOf(`?seed=${SEED_NO_BAG}`));
    await page.keyboard.press('Space');
    await lib.until(page, () => window.zelbarrovantine.ticks >= 5);
    await page.keyboard.down('Alt');
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    // The browser still reports Alt down with the Q, as when its release went to another window.
    await page.keyboard.press('KeyQ');
    await page.keyboard.up('Alt');
    await lib.until(page, () => window.zelbarrovantine.keys.length >= 2);
    const ticks = await page.evaluate(() => window.zelbarrovantine.ticks);
    await lib.until(page, (t) => window.zelbarrovantine.ticks > t + 10, ticks);
    const last = await page.evaluate(() => window.zelbarrovantine.keys.slice(-1)[0]);
    assert.deepEqual([last.character, last.scanCode], [113, 16], 'a plain q');
    assert.equal(await page.evaluate(() => window.zelbarrovantine.state), 'running');
    await page.context().close();
  });
});

// `?mute` as `--mute` on the desktop: the sound off from the start of this visit, and what the
// browser remembers of the Sound button left as it was, so the next visit has the sound on.
test('?mute starts the page with the sound off without changing the remembered choice', async () => {
  const page = await lib.openGame(shared.browser, lib.outputs(shared.server)[0].url(`?seed=${SEED_NO_BAG}&mute`));
  for (const [search, mute] of [['', false], ['?mute', true], ['?mute=', true], ['?seed=2&mute&computer=red', true],
                                ['?muted', false]]) {
    assert.equal(await page.evaluate((s) => zbParseOptions(s).mute, search), mute, search);
  }
  assert.equal(await page.textContent('#sound'), 'Sound: off');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.speaker.muted()), true);
  assert.equal(await page.evaluate(() => window.localStorage.getItem('zelbarrovantine.sound')), null);
  await page.goto(lib.outputs(shared.server)[0].url(`?seed=${SEED_NO_BAG}`));
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.state === 'running');
  assert.equal(await page.textContent('#sound'), 'Sound: on');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// The speaker's sleep in a silence, heard through a recorder of its output: over HTTP only, where
// the page may load the recorder's code (the single file has the same speaker). The last wake is
// made slow on purpose, as an audio device that takes a while to start again.
test('the audio sleeps after a second of silence, not while a bag hops; a click wakes it and sounds as ' +
     'long, and as long after its moment, as a click while it runs', async () => {
  const page = await lib.openGame(shared.browser, lib.outputs(shared.server)[0].url(`?seed=${SEED_NO_BAG}`));
  await page.mouse.click(2, 2);  // a click outside the game starts the audio; the title stays, silent
  await lib.until(page, () => window.zelbarrovantine.speaker.context.state === 'running');
  const heard = await page.evaluate(async () => {
    const speaker = window.zelbarrovantine.speaker;
    const context = speaker.context;
    const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));
    // A recorder of the speaker's output: the audio frames of each block's first and last loud sample.
    const code = `registerProcessor('recorder', class extends AudioWorkletProcessor {
      process(inputs) {
        const samples = inputs[0][0] || [];
        let first = -1, last = -1;
        for (let i = 0; i < samples.length; i++) {
          if (Math.abs(samples[i]) > 0.03) { if (first < 0) first = i; last = i; }
        }
        if (first >= 0) this.port.postMessage([currentFrame + first, currentFrame + last]);
        return true;
      }
    });`;
    await context.audioWorklet.addModule(URL.createObjectURL(new Blob([code], { type: 'text/javascript' })));
    const recorder = new AudioWorkletNode(context, 'recorder');
    const loud = [];
    recorder.port.onmessage = (event) => loud.push(event.data);
    const silent = context.createGain();
    silent.gain.value = 0;
    speaker.output.connect(recorder).connect(silent).connect(context.destination);
    const states = [];
    context.addEventListener('statechange', () => states.push(context.state));
    // The audio clock less the page's (seconds) for the sample leaving the output: a click's
    // first loud frame becomes the page moment it was heard at.
    const outputGap = () => {
      const stamp = context.getOutputTimestamp();
      return stamp.contextTime - stamp.performanceTime / 1000;
    };
    // A click of about one tick, as the game makes it: both edges at the page's moment; or a
    // short one, over before a sleeping audio runs again.
    const clicks = [];
    const click = async (millis = 15) => {
      const on = performance.now();
      speaker.setTone(on, 100);
      if (millis >= 10) await sleep(millis);
      while (performance.now() < on + millis);
      const off = performance.now();
      speaker.setTone(off, 0);
      clicks.push({ on, off });
    };
    const asleepAfter = async (moment) => {
      while (context.state !== 'suspended' && performance.now() - moment < 3000) await sleep(5);
      return performance.now() - moment;
    };
    // A bag hopping: a click every 300 ms for 1.5 s.
    for (let i = 0; i < 5; i++) {
      await click();
      await sleep(285);
    }
    const gaps = [outputGap()];
    const hopped = states.slice();
    const sleptAfter = await asleepAfter(clicks[clicks.length - 1].off);
    const asleep = [context.state];
    await sleep(500);
    await click();
    await sleep(150);
    const woken = [context.state];
    gaps.push(outputGap());
    // Asleep again, woken by a click of 3 ms: its end is asked for before the audio runs.
    await asleepAfter(clicks[clicks.length - 1].off);
    asleep.push(context.state);
    await click(3);
    await sleep(150);
    woken.push(context.state);
    gaps.push(outputGap());
    // Asleep again, and this time slow to wake: the audio runs again only 50 ms after it is asked
    // to, later than the lead, so both edges of the click wait for it.
    await asleepAfter(clicks[clicks.length - 1].off);
    asleep.push(context.state);
    const resume = context.resume.bind(context);
    context.resume = () => sleep(50).then(resume);
    await click();
    await sleep(250);
    woken.push(context.state);
    gaps.push(outputGap());
    return { clicks, loud, rate: context.sampleRate, hopped, sleptAfter, asleep, woken, gaps };
  });
  assert.deepEqual(heard.hopped, [], 'the audio stays awake while clicks come every 300 ms');
  assert.deepEqual(heard.asleep, ['suspended', 'suspended', 'suspended'], 'the audio sleeps in a silence');
  assert.ok(heard.sleptAfter > 900 && heard.sleptAfter < 2000, `it slept ${heard.sleptAfter.toFixed(0)} ms after the last click`);
  assert.deepEqual(heard.woken, ['running', 'running', 'running'], 'a click wakes it');
  // The recorded blocks as clicks: a new one after a gap of a whole period.
  const sounds = [];
  for (const [first, last] of heard.loud) {
    const previous = sounds[sounds.length - 1];
    if (previous && first - previous.last < heard.rate / 100) previous.last = last;
    else sounds.push({ first, last });
  }
  assert.equal(sounds.length, heard.clicks.length, 'every click sounded');
  const measured = sounds.map((sound, i) => {
    const gap = heard.gaps[Math.max(0, i - 4)];
    return { length: (sound.last - sound.first) / heard.rate * 1000,
             held: heard.clicks[i].off - heard.clicks[i].on,
             after: (sound.first / heard.rate - gap) * 1000 - heard.clicks[i].on };
  });
  const running = measured.slice(0, 5);
  const text = (m) => `${m.length.toFixed(1)} ms long (held ${m.held.toFixed(1)}), heard ${m.after.toFixed(1)} ms after its moment`;
  for (const m of measured) assert.ok(Math.abs(m.length - m.held) < 1.5, `a click ${text(m)}`);
  const usual = running.map((m) => m.after).sort((a, b) => a - b)[2];
  for (const woken of measured.slice(5, 7)) {
    assert.ok(Math.abs(woken.after - usual) < 2, `a click that woke the audio ${text(woken)}; while it ran: ` +
              running.map(text).join('; '));
  }
  // The slow wake: the click comes later than usual (by as much as the audio was late), whole.
  const slow = measured[7];
  assert.ok(slow.after > usual + 5, `a click that woke the audio late ${text(slow)}; while it ran, ${usual.toFixed(1)} ms after`);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

// What the site sends, compressed as a server would (gzip -9): the figure the README quotes for
// the three files of the game, within 5 %, and the files for installing beside them.
test('the page\'s bytes compressed, as the README quotes them', async () => {
  const compressed = async (name) => {
    const response = await fetch(shared.server.url + name);
    assert.equal(response.status, 200, name);
    return zlib.gzipSync(Buffer.from(await response.arrayBuffer()), { level: 9 }).length;
  };
  const kb = (bytes) => (bytes / 1024).toFixed(1);
  const game = ['index.html', 'index.js', 'index.wasm'];
  const installing = ['sw.js', 'manifest.webmanifest', 'icon-192.png', 'icon-256.png', 'icon-512.png'];
  const sizes = {};
  for (const name of [...game, ...installing]) sizes[name] = await compressed(name);
  const sum = (names) => names.reduce((total, name) => total + sizes[name], 0);
  console.log(`the game's three files, gzip -9: ${kb(sum(game))} KB (${game.map((n) => `${n} ${kb(sizes[n])}`).join(', ')}); ` +
              `for installing: ${kb(sum(installing))} KB more`);
  const readme = fs.readFileSync(path.join(lib.ROOT, 'README.md'), 'utf8');
  const quoted = /the three come to about (\d+(?:\.\d+)?) KB compressed/.exec(readme);
  assert.ok(quoted, 'the README quotes the size');
  const measured = sum(game) / 1024;
  assert.ok(Math.abs(measured - Number(quoted[1])) <= Number(quoted[1]) * 0.05,
            `the README says about ${quoted[1]} KB; ${kb(sum(game))} KB measured`);
});
