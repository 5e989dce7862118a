// The page on a static server: ?file= addresses, the addresses a probe
// tried to break it with, and the installed app, offline.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {after, before, describe, it} = require('node:test');
const {serve} = require('./support.js');
const {
  pageDir, outDir, samplesDir, pageUrl, browser, concurrency, openPage, pickFile, waitForPaint,
  press, noticeShows,
} = require('./page_helpers.js');

const pageSources = path.resolve(__dirname, '../../src/web/page');
const pageStep = path.resolve(__dirname, '../../src/web/page_files.cmake');

// The page's files as the build puts them into `out` (beside a palomire.js
// already there), from `sources`, through the build's own step.
function buildPage(sources, out) {
  const worker = fs.readFileSync(path.join(pageDir, 'service-worker.js'), 'utf8');
  const version = /kVersion = '([^']*)-[0-9a-f]+'/.exec(worker)[1];
  execFileSync('cmake', [`-DSOURCE=${sources}`, `-DOUT=${out}`, `-DVERSION=${version}`, '-P', pageStep]);
}

module.exports = function servedTests() {
  describe('served by a static server', {concurrency}, () => {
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

    it('updates an installed page from one build to the next, every file of it together',
       async () => {
         // This build's page in a folder of its own, then the next build into it.
         const work = fs.mkdtempSync(path.join(outDir, 'update-'));
         const served = path.join(work, 'page');
         fs.cpSync(pageDir, served, {recursive: true});
         const next = path.join(work, 'sources');
         fs.cpSync(pageSources, next, {recursive: true});
         const edit = (name, change) => fs.writeFileSync(path.join(next, name),
                                                         change(fs.readFileSync(path.join(next, name), 'utf8')));
         edit('index.html', (text) => text.replace('Watch and study FLIC animations',
                                                   'Watch and study FLIC animations, next build'));
         edit('page.js', (text) => text + 'window.nextBuild = true;\n');
         const {server: own, base: ownBase} = await serve({'/app/': served});
         const context = await browser().createBrowserContext();
         try {
           const page = await openPage(`${ownBase}/app/index.html`, context);
           await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                                      {timeout: 10000});
           const [first] = await page.evaluate(() => caches.keys());
           buildPage(next, served);
           // The page opened again: the old version answers, the new one is
           // cached whole meanwhile, takes over, and the page loads it.
           await page.reload();
           await page.waitForFunction(() => window.nextBuild === true &&
                                      /next build/.test(document.querySelector('h2').textContent),
                                      {timeout: 20000});
           const names = await page.evaluate(() => caches.keys());
           assert.equal(names.length, 1, names.join(', '));
           assert.notEqual(names[0], first);
           const version = /kVersion = '([^']+)'/.exec(
               fs.readFileSync(path.join(served, 'service-worker.js'), 'utf8'))[1];
           assert.equal(names[0], 'palomire-page-' + version);
           const kept = await page.evaluate(async (name) => {
             const cache = await caches.open(name);
             const files = {};
             for (const request of await cache.keys()) {
               files[new URL(request.url).pathname.split('/').pop()] = (await cache.match(request)).text();
             }
             for (const key of Object.keys(files)) files[key] = await files[key];
             return files;
           }, names[0]);
           const listed = fs.readdirSync(served).filter((name) => name !== 'service-worker.js');
           assert.deepEqual(Object.keys(kept).sort(), listed.sort());
           for (const name of ['index.html', 'page.js', 'style.css', 'panel.js']) {
             assert.equal(kept[name], fs.readFileSync(path.join(served, name), 'utf8'), name);
           }
           // Offline, it is still the new build, whatever the address says.
           await page.setOfflineMode(true);
           await page.goto(`${ownBase}/app/index.html?speed=5`);
           await page.waitForFunction(() => window.palomire && window.palomire.ready && window.nextBuild);
           assert.deepEqual(page.errors, []);
         } finally {
           await context.close();
           own.close();
         }
       });
  });
};
