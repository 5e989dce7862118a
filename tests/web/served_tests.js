// The page on a static server: ?file= addresses, the addresses a probe
// tried to break it with, and the installed app, offline.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {serve} = require('./support.js');
const {
  pageDir, samplesDir, pageUrl, browser, openPage, pickFile, waitForPaint, press, noticeShows,
} = require('./page_helpers.js');

module.exports = function servedTests() {
  describe('served by a static server', () => {
    let server;
    let base;
    before(async () => {
      ({server, base} = await serve({'/page/': pageDir, '/animations/': samplesDir}));
    });
    after(() => server.close());

    for (const [kind, address] of [['relative', '../animations/tall.flc'],
                                   ['absolute', '/animations/demo.fli']]) {
      it(`plays ?file= a ${kind} address`, async () => {
        const url = kind === 'absolute' ? base + address : address;
        const page = await openPage(`${base}/page/index.html?file=${encodeURIComponent(url)}`);
        await waitForPaint(page, (p) => p.frame >= 1 && p.complete);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }

    it('says so when ?file= cannot be loaded', async () => {
      const page = await openPage(`${base}/page/index.html?file=../animations/missing.fli`);
      await noticeShows(page, /Cannot load \.\.\/animations\/missing\.fli: 404/);
      assert.equal(await page.evaluate(() => window.palomire.runs.length), 0);
      await page.close();
    });

    it('plays every ?file= in turn, one click each', async () => {
      const page = await openPage(`${base}/page/index.html?file=../animations/demo.fli` +
                                  '&file=../animations/tall.flc');
      await waitForPaint(page, (p) => p.frame >= 1);
      assert.deepEqual(await page.evaluate(() => window.palomire.files), ['demo.fli', 'tall.flc']);
      await press(page, 'tall.flc');
      await page.waitForFunction(() => document.title.startsWith('tall.flc') &&
                                 document.getElementById('picture').height === 400,
                                 {timeout: 10000});
      await press(page, 'Previous file');
      await page.waitForFunction(() => document.getElementById('picture').height === 200,
                                 {timeout: 10000});
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    // What an address can hold that the page must not trip over: each leaves
    // a message and a page that still plays the next file picked.
    const longSpeed = '1'.repeat(1320000);
    for (const {name, query, message, fromDisk} of [
      {name: '?file=.', query: '?file=.', message: /Cannot load \.:|FLIHead magic/},
      {name: '?file=..', query: '?file=..', message: /Cannot load \.\.:|FLIHead magic/},
      {name: '?file=%2E%2E', query: '?file=%2E%2E', message: /Cannot load \.\.:|FLIHead magic/},
      // From file://: a served page's address that long never reaches it.
      {name: 'a 1.32-million-character speed=', query: '?speed=' + longSpeed, fromDisk: true,
       message: /speed=1{40}… is not a number/},
      {name: '?file=x%25E0.flc', query: '?file=x%25E0.flc', message: /Cannot load x%E0\.flc: 404/},
    ]) {
      it(`leaves a message and plays on after ${name}`, async () => {
        const page = await openPage((fromDisk ? pageUrl : `${base}/page/index.html`) + query);
        await page.waitForFunction((source) => new RegExp(source).test(
            document.getElementById('notices').textContent + ' ' +
            document.getElementById('text-screen').textContent), {timeout: 10000}, message.source);
        await pickFile(page, path.join(samplesDir, 'demo.fli'));
        await waitForPaint(page, (p) => p.frame >= 2);
        assert.deepEqual(page.errors, []);
        await page.close();
      });
    }

    it('installs: a manifest with file handlers, a service worker, and offline after one visit',
       async () => {
         const context = await browser().createBrowserContext();
         const page = await openPage(`${base}/page/index.html`, context);
         const manifest = await page.evaluate(async () => {
           const link = document.querySelector('link[rel="manifest"]');
           return (await fetch(link.href)).json();
         });
         assert.deepEqual(manifest.file_handlers[0].accept, {'video/x-flic': ['.fli', '.flc']});
         // Registered, active, and in charge of this page (it claims it).
         await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                    {timeout: 10000});
         const session = await page.createCDPSession();
         const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
         assert.deepEqual(installabilityErrors, []);
         await page.setOfflineMode(true);
         await page.reload();
         await page.waitForFunction(() => window.palomire && window.palomire.ready,
                                    {timeout: 10000});
         assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null));
         await page.click('[data-sample="/samples/demo.fli"]');
         await waitForPaint(page, (p) => p.frame >= 1);
         assert.deepEqual(page.errors, []);
         await context.close();
       });
  });
};
