// What the browser tests and the web measurements share: Debian's Chromium driven by
// playwright-core, the web build served on 127.0.0.1 by tools/serve_web.py, both outputs of the
// build as pages to open, the canvas read back, and the indexed PNG pictures of the headless host.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const zlib = require('node:zlib');
const { after, before } = require('node:test');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = process.env.ZB_WEB_BUILD || path.join(ROOT, 'build', 'web');

// The Chromium to drive: $ZB_CHROMIUM, else the first chromium on PATH (never a download).
function chromiumPath() {
  if (process.env.ZB_CHROMIUM) return process.env.ZB_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (error) {
      // not this one
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium, or set ZB_CHROMIUM');
}

// Headless Chromium with nothing of its own going on: no background connections (this machine
// has no network), no first-run pages. Playwright adds --no-sandbox itself.
async function launchBrowser(extraArgs = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', ...extraArgs],
  });
}

// Serves the build on a free port of 127.0.0.1; gives {url, stop}.
function startServer(directory = BUILD) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(ROOT, 'tools', 'serve_web.py'), '--port', '0', directory],
                         { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    process.on('exit', () => server.kill());  // never left behind, whatever ends the tests
    server.on('exit', (code) => reject(new Error(`serve_web.py ended with ${code}`)));
    readline.createInterface({ input: server.stdout }).once('line', (line) => {
      if (!/^http:\/\/127\.0\.0\.1:\d+\/$/.test(line)) reject(new Error(`unexpected line: ${line}`));
      resolve({ url: line, stop: () => server.kill() });
    });
  });
}

// The two outputs of the web build: the site's index.html and the single file from the disk.
function outputs(server) {
  return [
    { name: 'web site (index.html)', url: (query = '') => server.url + query },
    { name: 'single file (zelbarrovantine.html from file://)',
      url: (query = '') => 'file://' + path.join(BUILD, 'zelbarrovantine.html') + query },
  ];
}

// Opens `url` in a fresh context and waits for the title to be on the canvas; `initScript` (a
// function, such as scriptedGamepads) runs in the page before the page's own scripts; `device`
// adds to the context's options (deviceScaleFactor, hasTouch, isMobile).
async function openGame(browser, url, viewport = { width: 1400, height: 1100 }, initScript = null, device = {}) {
  const context = await browser.newContext({ viewport, ...device });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(url);
  await page.waitForFunction(() => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null &&
                                   window.zelbarrovantine.state === 'running', null, { timeout: 10000 });
  return page;
}

// The canvas's pixels as RGB bytes, 640 by 480.
async function canvasRgb(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const rgb = new Uint8Array(rgba.length / 4 * 3);
    for (let i = 0, j = 0; i < rgba.length; i += 4) {
      rgb[j++] = rgba[i];
      rgb[j++] = rgba[i + 1];
      rgb[j++] = rgba[i + 2];
    }
    let text = '';
    for (let i = 0; i < rgb.length; i += 0x8000) text += String.fromCharCode.apply(null, rgb.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The RGB colour of one canvas pixel.
async function canvasPixel(page, x, y) {
  return page.evaluate(([px, py]) => Array.from(
    document.getElementById('canvas').getContext('2d').getImageData(px, py, 1, 1).data.slice(0, 3)), [x, y]);
}

// Decodes a PNG of 8-bit palette indices (what the pictures tool writes) into RGB bytes.
function readIndexedPng(file) {
  const data = fs.readFileSync(file);
  let offset = 8;
  let width = 0, height = 0, palette = null;
  const compressed = [];
  while (offset < data.length) {
    const length = data.readUInt32BE(offset);
    const type = data.toString('latin1', offset + 4, offset + 8);
    const body = data.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3 || body[12] !== 0) throw new Error('not an 8-bit indexed PNG');
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const indices = Buffer.alloc(width * height);
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (width + 1)];
    const row = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; x++) {
      const left = x > 0 ? row[x - 1] : 0, up = previous[x], upLeft = x > 0 ? previous[x - 1] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - upLeft);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      row[x] = (row[x] + add) & 0xFF;
    }
    row.copy(indices, y * width);
    previous = row;
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0; i < indices.length; i++) palette.copy(rgb, i * 3, indices[i] * 3, indices[i] * 3 + 3);
  return { width, height, rgb };
}

// Scripted game controllers in place of the browser's, for page.addInitScript: window.zbTestPads
// plugs one in (a gamepadconnected event; the first free slot of four, as browsers number them),
// sets what it holds and pulls it out (gamepaddisconnected); navigator.getGamepads gives them as
// a browser does, each a snapshot with 17 buttons and 4 axes in the standard layout unless
// another mapping is asked for. zbTestPads.calls counts the page's calls of getGamepads.
function scriptedGamepads() {
  const slots = [null, null, null, null];
  const snapshot = (pad) => ({
    id: pad.id, index: pad.index, connected: pad.connected, mapping: pad.mapping, timestamp: pad.timestamp,
    buttons: pad.buttons.map((down) => ({ pressed: down, touched: down, value: down ? 1 : 0 })),
    axes: pad.axes.slice(),
  });
  const fire = (type, pad) => {
    const event = new Event(type);
    Object.defineProperty(event, 'gamepad', { value: snapshot(pad) });
    window.dispatchEvent(event);
  };
  const pads = {
    calls: 0,
    plug(id, mapping = 'standard') {
      const index = slots.indexOf(null);
      slots[index] = { id, index, connected: true, mapping, timestamp: performance.now(),
                       buttons: new Array(17).fill(false), axes: [0, 0, 0, 0] };
      fire('gamepadconnected', slots[index]);
      return index;
    },
    // `buttons`: the standard layout's numbers held down; `x`, `y`: the left stick from -32768
    // to 32767 (32767 is the browser's 1); `axes`: all four axes as the browser gives them.
    set(index, { buttons = [], x = 0, y = 0, axes = null } = {}) {
      const pad = slots[index];
      pad.buttons = pad.buttons.map((_, b) => buttons.includes(b));
      pad.axes = axes ? axes.slice() : [Math.max(-1, x / 32767), Math.max(-1, y / 32767), 0, 0];
      pad.timestamp = performance.now();
    },
    unplug(index) {
      const pad = slots[index];
      slots[index] = null;
      pad.connected = false;
      fire('gamepaddisconnected', pad);
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => {
      pads.calls++;
      return slots.map((pad) => pad && snapshot(pad));
    },
  });
  window.zbTestPads = pads;
}

// Waits until `predicate` (run in the page with `arg`) holds, polling every few milliseconds.
async function until(page, predicate, arg, timeout = 10000) {
  await page.waitForFunction(predicate, arg, { timeout, polling: 5 });
}

// The served build and one browser for a test file: started before its first test and stopped
// after its last; the tests read them as `.server` and `.browser` of the object returned.
function serverAndBrowserForFile() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    if (shared.browser) await shared.browser.close();
    if (shared.server) shared.server.stop();
  });
  return shared;
}

module.exports = { serverAndBrowserForFile, ROOT, BUILD, chromiumPath, launchBrowser, startServer, outputs, openGame, canvasRgb,
                   canvasPixel, readIndexedPng, scriptedGamepads, until };
