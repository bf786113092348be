// The page as an installed app: its manifest and icon, and the service worker that keeps the
// game's files, so that a reload with no server at all still starts and plays. The single file
// from the disk goes on without either.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, test } = require('node:test');
const lib = require('./lib');

let browser = null;
before(async () => { browser = await lib.launchBrowser(); });
after(async () => { if (browser) await browser.close(); });

test('the manifest names the game and its icon; with the server gone, a reload starts and plays', async () => {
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
    const icon = await fetch(new URL(body.icons[0].src, link.href));
    return { type: response.headers.get('content-type'), body, iconType: icon.headers.get('content-type'),
             iconBytes: (await icon.arrayBuffer()).byteLength };
  });
  assert.equal(manifest.type, 'application/manifest+json');
  assert.equal(manifest.body.name, 'Zelbarrovantine');
  assert.equal(manifest.body.icons[0].sizes, '256x256');
  assert.equal(manifest.iconType, 'image/png');
  assert.ok(manifest.iconBytes > 100);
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
