#!/usr/bin/env node
// Measures the web version in Debian's headless Chromium: the bytes of the page compressed, the
// time from loading to the title on the canvas, the tick period measured inside the page, and
// the CPU of the whole browser (every process of it) while it shows an idle page, the title and a
// round in play, without game controllers and with two scripted ones connected, all in one run
// of the browser.
//
//   bench/measure_web.js [BUILD_DIR]     (default build/web; bench/run_web builds it first)
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const ROOT = path.resolve(__dirname, '..');
if (process.argv[2]) process.env.ZB_WEB_BUILD = path.resolve(process.argv[2]);
const lib = require(path.join(ROOT, 'tests', 'web', 'lib.js'));

const CLOCK_TICKS = 100;  // USER_HZ: the unit of the CPU times in /proc/PID/stat on Linux
const LOADS = 10;
const ROUNDS = 3;
// With these random numbers no bag turns up in the first rounds: each ends when both riders,
// left alone, crash into the far wall, 149 ticks after it begins.
const SEED = 2;
// How long the page listens for game controllers after the last sign of a player.
const LISTEN_MILLIS = 60000;
const IDLE_PAGE = 'data:text/html,<!doctype html><title>idle</title><body style="background:#000">';

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}
const median = (values) => percentile(values, 0.5);

// The parent of every process, and its CPU seconds so far.
function processTable() {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      table.set(Number(name), { parent: Number(fields[1]), comm,
                                cpu: (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS });
    } catch (error) {
      // the process has gone
    }
  }
  return table;
}

// CPU seconds of every chromium process below this node process.
function browserCpu() {
  const table = processTable();
  const below = (pid) => {
    for (let p = table.get(pid); p; p = table.get(p.parent)) {
      if (p.parent === process.pid) return true;
    }
    return false;
  };
  let total = 0;
  for (const [pid, p] of table) {
    if (/chrom/i.test(p.comm) && below(pid)) total += p.cpu;
  }
  return total;
}

async function cpuShare(seconds) {
  const startCpu = browserCpu();
  const start = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const elapsed = Number(process.hrtime.bigint() - start) / 1e9;
  return 100 * (browserCpu() - startCpu) / elapsed;
}

function sizes() {
  const file = (name) => fs.readFileSync(path.join(lib.BUILD, name));
  const measure = (names) => {
    const total = { raw: 0, gzip: 0, brotli: 0 };
    for (const name of names) {
      const data = file(name);
      total.raw += data.length;
      total.gzip += zlib.gzipSync(data, { level: 9 }).length;
      total.brotli += zlib.brotliCompressSync(data).length;
    }
    return total;
  };
  return { site: measure(['index.html', 'index.js', 'index.wasm']), single: measure(['zelbarrovantine.html']) };
}

// The desktop binary of the same sources, stripped and compressed alike, when it has been built.
function desktopSize() {
  const binary = process.env.ZB_DESKTOP_BINARY || path.join(ROOT, 'build', 'test', 'zelbarrovantine');
  if (!fs.existsSync(binary)) return null;
  const stripped = path.join(os.tmpdir(), `zb-desktop-${process.pid}`);
  try {
    execFileSync('strip', ['-o', stripped, binary]);
    const data = fs.readFileSync(stripped);
    return { raw: data.length, gzip: zlib.gzipSync(data, { level: 9 }).length };
  } catch (error) {
    return null;
  } finally {
    fs.rmSync(stripped, { force: true });
  }
}

async function main() {
  const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
  const size = sizes();
  const desktop = desktopSize();
  const server = await lib.startServer();
  const browser = await lib.launchBrowser();
  const viewport = { width: 1400, height: 1100 };  // the canvas at scale 2: 1280 by 960
  try {
    // The idle page first, alone in the browser once its start-up has settled.
    const idleContext = await browser.newContext({ viewport });
    const idle = await idleContext.newPage();
    await idle.goto(IDLE_PAGE);
    await new Promise((resolve) => setTimeout(resolve, 4000));
    const idleCpu = await cpuShare(5);
    // What the browser itself spends on a page that only wakes every 15 ms, as the game's ticks do.
    await idle.evaluate(() => { (function wake() { setTimeout(wake, 15); })(); });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const timerCpu = await cpuShare(3);
    await idleContext.close();

    // The title's wait, then rounds in play, each left alone until both riders crash.
    const page = await lib.openGame(browser, server.url + `?seed=${SEED}`, viewport);
    const opened = Date.now();
    // The browser goes on compiling the program's code in the background for a while after the
    // load: let it finish first.
    await new Promise((resolve) => setTimeout(resolve, 6000));
    // In the first minute the page listens for game controllers, later no longer (none is there).
    const titleListeningCpu = await cpuShare(8);
    await new Promise((resolve) => setTimeout(resolve, Math.max(0, opened + LISTEN_MILLIS + 1000 - Date.now())));
    const titleCpu = await cpuShare(8);
    await page.keyboard.press('Space');
    await new Promise((resolve) => setTimeout(resolve, 100));
    const playCpu = await cpuShare(2);
    // Round r ends in the panel waits 2r (Red's crash) and 2r + 1 (Green's), each dismissed.
    const waitFor = (wait) => page.waitForFunction(
      (w) => window.zelbarrovantine.waiting && window.zelbarrovantine.waits >= w, wait, { timeout: 10000 });
    for (let round = 1; round <= ROUNDS; round++) {
      await waitFor(2 * round);
      if (round === ROUNDS) break;
      await page.keyboard.press('Space');
      await waitFor(2 * round + 1);
      await page.keyboard.press('Space');
    }
    // Periods of the ticks in play: the first of the run and the waits at the panels left out.
    const periods = (await page.evaluate(() => window.zelbarrovantine.tickPeriods())).slice(1).filter((p) => p < 100);
    const version = browser.version();
    await page.context().close();

    // The same with two game controllers connected (scripted: the browser has none of its own),
    // which the waits look at every 50 ms and every pause reads.
    const padPage = await lib.openGame(browser, server.url + `?seed=${SEED}`, viewport, lib.scriptedGamepads);
    await padPage.evaluate(() => {
      window.zbTestPads.plug('Red pad');
      window.zbTestPads.plug('Green pad');
    });
    await new Promise((resolve) => setTimeout(resolve, 6000));
    const padTitleCpu = await cpuShare(8);
    await padPage.keyboard.press('Space');
    await new Promise((resolve) => setTimeout(resolve, 100));
    const padPlayCpu = await cpuShare(2);
    await padPage.waitForFunction(() => window.zelbarrovantine.waiting && window.zelbarrovantine.waits >= 2,
                                  null, { timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 500));
    const padPanelCpu = await cpuShare(5);
    await padPage.context().close();

    // Loading to the title, again and again, each in a fresh context.
    const loads = [];
    for (let i = 0; i < LOADS; i++) {
      const page = await lib.openGame(browser, server.url + `?seed=${SEED}`, viewport);
      await page.waitForFunction(() => window.zelbarrovantine.titlePaintedAt !== null);
      loads.push(await page.evaluate(() => window.zelbarrovantine.titlePaintedAt));
      await page.context().close();
    }

    // The idle page again, at the end of the run.
    const lastContext = await browser.newContext({ viewport });
    await (await lastContext.newPage()).goto(IDLE_PAGE);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const idleCpuAfter = await cpuShare(5);
    await lastContext.close();

    console.log(`Measured ${new Date().toISOString().slice(0, 10)} on ${os.cpus().length} CPUs (${os.cpus()[0].model}), ` +
                `headless Chromium ${version}, canvas at scale 2 (1280x960), load average ${os.loadavg()[0].toFixed(1)}`);
    console.log(`page, compressed (gzip -9):  ${kb(size.site.gzip)} (brotli ${kb(size.site.brotli)}; ` +
                `${kb(size.site.raw)} uncompressed); single file ${kb(size.single.gzip)} (${kb(size.single.raw)})`);
    if (desktop) {
      console.log(`desktop binary, stripped:    ${kb(desktop.gzip)} compressed (gzip -9), ${kb(desktop.raw)} uncompressed`);
    }
    console.log(`load to title on the canvas: median ${median(loads).toFixed(0)} ms, max ${Math.max(...loads).toFixed(0)} ms ` +
                `(${LOADS} loads from 127.0.0.1)`);
    console.log(`tick period in play:         median ${median(periods).toFixed(2)} ms, 99th percentile ` +
                `${percentile(periods, 0.99).toFixed(2)} ms, max ${Math.max(...periods).toFixed(2)} ms (${periods.length} ticks)`);
    console.log(`browser CPU, idle page:      ${idleCpu.toFixed(2)}% of one core before the game, ` +
                `${idleCpuAfter.toFixed(2)}% after it`);
    console.log(`browser CPU, title waiting:  ${titleCpu.toFixed(2)}% of one core (in the first minute, ` +
                `listening for game controllers: ${titleListeningCpu.toFixed(2)}%)`);
    console.log(`browser CPU, round in play:  ${playCpu.toFixed(2)}% of one core`);
    console.log(`browser CPU, two controllers connected: title ${padTitleCpu.toFixed(2)}%, round in play ` +
                `${padPlayCpu.toFixed(2)}%, panel ${padPanelCpu.toFixed(2)}% of one core`);
    console.log(`browser CPU, a page with only a 15 ms timer: ${timerCpu.toFixed(2)}% of one core`);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
