// Records the browser's committed replay files (tests/replay/files/web-*.zbr), which the other
// hosts' tests play back: the computer on both riders for a few rounds, and two people at the
// keys. Run it again (node tests/web/record_fixtures.js) when a change of the game makes the
// committed replays differ on purpose, beside tests/e2e/record_fixtures.sh for the desktop's.
'use strict';

const path = require('node:path');
const lib = require('./lib');

async function save(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-replay')]);
  await download.saveAs(path.join(lib.ROOT, 'tests', 'replay', 'files', name));
}

(async () => {
  const server = await lib.startServer();
  const browser = await lib.launchBrowser();
  try {
    let page = await lib.openGame(browser, server.url + '?computer=both');
    await page.waitForTimeout(20000);
    await page.keyboard.press('Alt+KeyQ');
    await lib.until(page, () => window.zelbarrovantine.state === 'ended');
    await save(page, 'web-computer.zbr');
    await page.context().close();

    page = await lib.openGame(browser, server.url);
    const keys = [['Space', 500], ['KeyA', 600], ['ArrowRight', 300], ['KeyW', 500], ['ArrowUp', 3000],
                  ['Space', 700], ['Space', 500], ['KeyD', 200], ['ArrowLeft', 800], ['KeyX', 3000],
                  ['Space', 600], ['Space', 1000], ['Alt+KeyQ', 0]];
    for (const [key, pause] of keys) {
      await page.keyboard.press(key);
      await page.waitForTimeout(pause);
    }
    await lib.until(page, () => window.zelbarrovantine.state === 'ended');
    await save(page, 'web-people.zbr');
    await page.context().close();
  } finally {
    await browser.close();
    server.stop();
  }
})();
