#!/usr/bin/env node
// Measures the web version in Debian's headless Chromium: the bytes of the page compressed, the
// time from loading to the title on the canvas, the tick period measured inside the page, and
// the CPU of the whole browser (every thread of every process of it) while it shows an idle page,
// the title and a round in play, without game controllers and with two scripted ones connected,
// all in one run of the browser. First, and alone with --versus-only, the page in play against a
// bare canvas page (a 1 by 9 rectangle put into a CSS-scaled 640 by 480 canvas every 15 ms),
// interleaved, with the ratio of their medians and where the browser's time went, by thread. The
// bare page has neither sound nor game controllers, the game's page both: the same bare page with
// its audio running from the first key on (the page's speaker lets its audio sleep in a silence,
// as in these rounds, which have no money bag), and that page also listening for controllers as
// the page does while a round is played, run in the same rounds, and the page's CPU is given as a
// ratio to each.
//
//   bench/measure_web.js [--versus-only] [--rounds N] [--compare OTHER_BUILD_DIR] [BUILD_DIR]
//
// BUILD_DIR defaults to build/web (bench/run_web builds it first); --compare measures another
// build's page too, in the same interleaved rounds (a build from before a change, say).
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const ROOT = path.resolve(__dirname, '..');
const args = { versusOnly: false, rounds: 8, compare: null, build: null };
for (let i = 2; i < process.argv.length; i++) {
  const arg = process.argv[i];
  if (arg === '--versus-only') args.versusOnly = true;
  else if (arg === '--rounds') args.rounds = Math.max(1, Number(process.argv[++i]) || 1);
  else if (arg === '--compare') args.compare = path.resolve(process.argv[++i]);
  else args.build = path.resolve(arg);
}
if (args.build) process.env.ZB_WEB_BUILD = args.build;
const lib = require(path.join(ROOT, 'tests', 'web', 'lib.js'));

const LOADS = 10;
const ROUNDS = 3;
// With these random numbers no bag turns up in the first rounds: each ends when both riders,
// left alone, crash into the far wall, 149 ticks after it begins.
const SEED = 2;
// How long the page listens for game controllers after the last sign of a player.
const LISTEN_MILLIS = 60000;
const IDLE_PAGE = 'data:text/html,<!doctype html><title>idle</title><body style="background:#000">';
// The bare page that the game in play is measured against: what the game's screen shows the
// browser at every tick (a canvas of 640 by 480 at scale 2, a trail column's few pixels put into
// it every 15 ms), and nothing else.
// With `sound`, the first key starts an audio context with a gain node and a first oscillator
// started and stopped at once, as the page's speaker does, and keeps it running; with
// `controllers`, the page listens for game controllers being connected and gone, and asks for
// them once, as the page does.
const barePage = ({ sound = false, controllers = false } = {}) => 'data:text/html,' + encodeURIComponent(`<!doctype html><title>bare</title>
<body style="margin:0;background:#000;display:flex;align-items:center;justify-content:center;height:100vh">
<canvas id="c" width="640" height="480" style="width:1280px;height:960px;image-rendering:pixelated"></canvas>
<script>
  if (${sound}) {
    window.addEventListener('keydown', function () {
      if (window.audio) return;
      window.audio = new AudioContext();
      var output = window.audio.createGain();
      output.gain.value = 0.15;
      output.connect(window.audio.destination);
      var first = window.audio.createOscillator();
      first.connect(output);
      first.start();
      first.stop();
    });
  }
  if (${controllers}) {
    window.addEventListener('gamepadconnected', function () {});
    window.addEventListener('gamepaddisconnected', function () {});
    navigator.getGamepads();
  }
  var context = document.getElementById('c').getContext('2d', { alpha: false });
  context.fillStyle = '#0000aa';
  context.fillRect(0, 0, 640, 480);
  var column = new ImageData(1, 9);
  var frame = 0;
  (function tick() {
    for (var i = 0; i < column.data.length; i += 4) column.data.set([frame & 255, 255, 255, 255], i);
    context.putImageData(column, frame % 640, 240);
    frame++;
    setTimeout(tick, 15);
  })();
</script>`);
// In each interleaved round: the page settles this long, then its CPU is measured this long.
const BARE_SETTLE_MILLIS = 1500;
const GAME_SETTLE_MILLIS = 3000;  // the browser compiles the program's code in the background
const PLAY_MILLIS = 2000;         // both riders reach the far wall after about 2.2 s

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];
}
const median = (values) => percentile(values, 0.5);
const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

// Every process below this node process: its parent, name and what kind of Chromium process it is.
function processTable() {
  const table = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      table.set(Number(name), { parent: Number(fields[1]),
                                comm: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) });
    } catch (error) {
      // the process has gone
    }
  }
  return table;
}

// What kind of Chromium process `pid` is: browser, renderer, gpu-process, audio, network ...
function kindOf(pid) {
  let args = [];
  try {
    // A child process rewrites its command line into one string, spaces between the arguments.
    args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  } catch (error) {
    return 'gone';
  }
  const type = (args.find((a) => a.startsWith('--type=')) || '--type=browser').slice(7);
  const sub = args.find((a) => a.startsWith('--utility-sub-type='));
  return type === 'utility' && sub ? sub.split('=')[1].split('.')[0] : type;
}
const kindCache = new Map();

// CPU nanoseconds of every thread of every chromium process below this node process, by
// thread, with a label (process kind / thread name), read from the scheduler's statistics: the
// 10 ms steps of /proc/PID/stat are too coarse for shares of a few per cent over two seconds.
function browserThreads() {
  const table = processTable();
  const below = (pid) => {
    for (let p = table.get(pid); p; p = table.get(p.parent)) {
      if (p.parent === process.pid) return true;
    }
    return false;
  };
  const threads = new Map();
  const pids = [...table.keys()].filter((pid) => /chrom/i.test(table.get(pid).comm) && below(pid)).sort((a, b) => a - b);
  for (const pid of pids) {
    if (!kindCache.has(pid)) kindCache.set(pid, kindOf(pid));
    let tasks = [];
    try {
      tasks = fs.readdirSync(`/proc/${pid}/task`);
    } catch (error) {
      continue;
    }
    for (const task of tasks) {
      try {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]);
        const name = task === String(pid) ? 'main' : fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
        threads.set(`${pid}/${task}`, { ns, label: `${kindCache.get(pid)}/${name}` });
      } catch (error) {
        // the thread has ended
      }
    }
  }
  return threads;
}

// The share of one core the whole browser used over the next `seconds`, in per cent; with
// `byLabel`, each label's share is added to it too.
async function cpuShare(seconds, byLabel = null) {
  const before = browserThreads();
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = browserThreads();
  const elapsed = Number(process.hrtime.bigint() - start);
  let total = 0;
  for (const [key, thread] of after) {
    const share = 100 * (thread.ns - (before.get(key)?.ns ?? 0)) / elapsed;
    total += share;
    if (byLabel) byLabel[thread.label] = (byLabel[thread.label] || 0) + share;
  }
  return total;
}

// One measurement of the game's page in play: a fresh page, its title left to settle, a first
// round played to its end (the browser compiles the code of play anew as it gets hot), then the
// second round: the CPU of its first two seconds, and what the page's pauses did meanwhile.
async function measurePlay(browser, url, viewport, byLabel) {
  const page = await lib.openGame(browser, url, viewport);
  await sleep(GAME_SETTLE_MILLIS);
  await page.keyboard.press('Space');
  // Red's crash, then Green's: a panel each, each dismissed by a key.
  for (const wait of [2, 3]) {
    await page.waitForFunction((w) => window.zelbarrovantine.waiting && window.zelbarrovantine.waits >= w,
                               wait, { timeout: 10000 });
    await page.keyboard.press('Space');
  }
  await sleep(100);
  const counts = () => page.evaluate(() => Object.assign({ ticks: window.zelbarrovantine.ticks },
                                                         window.zelbarrovantine.pauses || {}));
  const before = await counts();
  const cpu = await cpuShare(PLAY_MILLIS / 1000, byLabel);
  const after = await counts();
  const periods = (await page.evaluate(() => window.zelbarrovantine.tickPeriods())).slice(1).filter((p) => p < 100);
  await page.context().close();
  const pauses = after.ticks - before.ticks;
  return { cpu, periods, pauses,
           yieldMillis: after.yieldMillis !== undefined ? (after.yieldMillis - before.yieldMillis) / pauses : null,
           timers: after.timers !== undefined ? (after.timers - before.timers) / pauses : null };
}

async function measureBare(browser, viewport, bare, byLabel) {
  const context = await browser.newContext({ viewport });
  const page = await context.newPage();
  await page.goto(barePage(bare));
  await page.keyboard.press('Space');
  await sleep(BARE_SETTLE_MILLIS);
  const frames = () => page.evaluate(() => [frame, performance.now()]);
  const before = await frames();
  const cpu = await cpuShare(PLAY_MILLIS / 1000, byLabel);
  const after = await frames();
  await context.close();
  return { cpu, period: (after[1] - before[1]) / (after[0] - before[0]) };
}

// The game's page in play against the bare page, in interleaved rounds, each round in turn in
// the other order; with a second build, its page in each round too.
async function playVersusBare(browser, builds, viewport) {
  const servers = [];
  for (const build of builds) servers.push(await lib.startServer(build));
  const sides = [{ name: 'bare page', bare: {}, cpu: [], byLabel: {}, periods: [] },
                 { name: 'bare page with sound', bare: { sound: true }, cpu: [], byLabel: {}, periods: [] },
                 { name: 'bare page with sound and controllers', bare: { sound: true, controllers: true }, cpu: [], byLabel: {}, periods: [] }];
  builds.forEach((build, i) => sides.push({ name: i === 0 ? 'game in play' : `game in play (${path.relative(ROOT, build) || build})`,
                                            server: servers[i], cpu: [], byLabel: {}, periods: [], yieldMillis: [], timers: [] }));
  try {
    for (let round = 0; round < args.rounds; round++) {
      const order = round % 2 === 0 ? sides : [...sides].reverse();
      for (const side of order) {
        if (!side.server) {
          const bare = await measureBare(browser, viewport, side.bare, side.byLabel);
          side.cpu.push(bare.cpu);
          side.periods.push(bare.period);
          continue;
        }
        const play = await measurePlay(browser, side.server.url + `?seed=${SEED}`, viewport, side.byLabel);
        side.cpu.push(play.cpu);
        side.periods.push(...play.periods);
        if (play.yieldMillis !== null) side.yieldMillis.push(play.yieldMillis);
        if (play.timers !== null) side.timers.push(play.timers);
      }
    }
  } finally {
    for (const server of servers) server.stop();
  }
  return sides;
}

function printVersus(sides) {
  const bare = median(sides[0].cpu);
  const bares = sides.filter((side) => !side.server);
  console.log(`page in play against the bare page, ${args.rounds} interleaved rounds of ${PLAY_MILLIS / 1000} s, ` +
              `load average ${os.loadavg()[0].toFixed(1)}:`);
  for (const side of sides) {
    const cpu = median(side.cpu);
    let line = `  ${side.name}: median ${cpu.toFixed(2)}% of one core (${side.cpu.map((v) => v.toFixed(1)).join(', ')})`;
    if (!side.server) line += `, a frame every ${median(side.periods).toFixed(2)} ms (median of the rounds' means)`;
    if (side.server) {
      line += `, ${(cpu / bare).toFixed(2)}x the bare page` +
              bares.slice(1).map((other) => `, ${(cpu / median(other.cpu)).toFixed(2)}x the ${other.name}`).join('');
    } else if (side !== sides[0]) {
      line += `, ${(cpu / bare).toFixed(2)}x the bare page`;
    }
    console.log(line);
    if (side.server && side.periods.length > 0) {
      let pauses = `    tick period median ${median(side.periods).toFixed(2)} ms, 99th percentile ` +
                   `${percentile(side.periods, 0.99).toFixed(2)} ms (${side.periods.length} ticks)`;
      if (side.yieldMillis.length > 0) {
        pauses += `; a pause yields ${median(side.yieldMillis).toFixed(2)} ms to the browser in turns, ` +
                  `after ${median(side.timers).toFixed(1)} timers`;
      }
      console.log(pauses);
    }
    const threads = Object.entries(side.byLabel).map(([label, total]) => [label, total / side.cpu.length])
      .filter(([, share]) => share >= 0.2).sort((a, b) => b[1] - a[1]);
    console.log(`    by thread (mean): ${threads.map(([label, share]) => `${label} ${share.toFixed(1)}`).join(', ')}`);
  }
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
  const browser = await lib.launchBrowser();
  const viewport = { width: 1400, height: 1100 };  // the canvas at scale 2: 1280 by 960
  const versus = await playVersusBare(browser, [lib.BUILD, ...(args.compare ? [args.compare] : [])], viewport)
    .catch(async (error) => {
      await browser.close();
      throw error;
    });
  if (args.versusOnly) {
    await browser.close();
    printVersus(versus);
    return;
  }
  const server = await lib.startServer();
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
    printVersus(versus);
  } finally {
    await browser.close();
    server.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
