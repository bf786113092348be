// The page as an installed app: its manifest and icons, and the service worker that keeps the
// game's files, so that a reload with no server at all, or with one that never answers, still
// starts and plays. The single file from the disk goes on without either.
'use strict';

const assert = require('node:assert/strict');
const net = require('node:net');
const path = require('node:path');
const { after, before, test } = require('node:test');
const lib = require('./lib');

let browser = null;
before(async () => { browser = await lib.launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('the manifest names the game, a short name and icons of 192, 256 and 512 px; with the server gone, a reload starts and plays', async () => {
  // A server of this test's own, stopped half way.
  const server = await lib.startServer();
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(server.url + '?seed=2');
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    const response = await fetch(link.href);
    const body = await response.json();
    // Each icon as the browser decodes it: its type and its size in pixels.
    const icons = await Promise.all(body.icons.map(async (icon) => {
      const file = await fetch(new URL(icon.src, link.href));
      const picture = await createImageBitmap(await file.blob());
      return { sizes: icon.sizes, type: file.headers.get('content-type'), decoded: `${picture.width}x${picture.height}` };
    }));
    return { type: response.headers.get('content-type'), body, icons };
  });
  assert.equal(manifest.type, 'application/manifest+json');
  assert.equal(manifest.body.name, 'Zelbarrovantine');
  // A home screen shows about a dozen letters under an icon.
  assert.ok(manifest.body.short_name.length <= 12, `short name ${manifest.body.short_name}`);
  assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['192x192', '256x256', '512x512']);
  for (const icon of manifest.icons) {
    assert.deepEqual([icon.type, icon.decoded], ['image/png', icon.sizes], icon.sizes);
  }
  // The service worker has kept the files and looks after the page.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await lib.until(page, () => navigator.serviceWorker.controller !== null);
  await lib.until(page, async () => (await (await caches.open('zelbarrovantine')).keys()).length >= 4);
  server.stop();
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await page.evaluate(() => fetch('/no-such-file').then(() => 'answered', () => 'no network')),
               'no network', 'the server is gone');
  await page.reload();
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null &&
                              window.zelbarrovantine.state === 'running');
  assert.equal(await page.evaluate(() => window.zelbarrovantine.options.seed), 2, 'the address\'s options kept');
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 30);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a server that takes the connection and never answers: a reload shows the kept game within seconds', async () => {
  const server = await lib.startServer();
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  await page.goto(server.url);
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await lib.until(page, () => navigator.serviceWorker.controller !== null);
  await lib.until(page, async () => (await (await caches.open('zelbarrovantine')).keys()).length >= 4);
  // In its place on the same port, one that accepts every connection and says nothing, as a
  // captive portal may.
  server.stop();
  const port = Number(new URL(server.url).port);
  const sockets = new Set();
  const silent = net.createServer((socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
    socket.on('error', () => {});
  });
  for (let attempt = 0; ; attempt++) {
    try {
      await new Promise((resolve, reject) => {
        silent.once('error', reject);
        silent.listen(port, '127.0.0.1', resolve);
      });
      break;
    } catch (error) {
      if (attempt >= 50) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));  // the old server still holds it
    }
  }
  try {
    const began = Date.now();
    await page.reload({ waitUntil: 'commit', timeout: 20000 });
    await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null &&
                                window.zelbarrovantine.state === 'running', null, 20000);
    const seconds = (Date.now() - began) / 1000;
    console.log(`reload against a server that never answers: the title after ${seconds.toFixed(1)} s`);
    assert.ok(sockets.size > 0 || seconds > 2, 'the page asked the silent server');
    assert.ok(seconds < 8, `the title after ${seconds} s`);
    await page.keyboard.press('Space');
    await lib.until(page, () => window.zelbarrovantine.ticks >= 10);
  } finally {
    await context.close();
    for (const socket of sockets) socket.destroy();
    await new Promise((resolve) => silent.close(resolve));
  }
});

test('the single file from the disk has neither manifest nor service worker, and plays', async () => {
  const context = await browser.newContext({ viewport: { width: 1400, height: 1100 } });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto('file://' + path.join(lib.BUILD, 'zelbarrovantine.html'));
  await lib.until(page, () => window.zelbarrovantine && window.zelbarrovantine.titleShownAt !== null);
  assert.equal(await page.evaluate(() => document.querySelector('link[rel=manifest]')), null);
  await page.keyboard.press('Space');
  await lib.until(page, () => window.zelbarrovantine.ticks >= 10);
  assert.deepEqual(errors, []);
  await context.close();
});
