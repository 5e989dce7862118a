// Pictures of every size on the page (--any-size): a file of another size
// refused with the line that names its size and the button that plays it at
// its own size, the setting that remembers it, anysize= in the address, the
// canvas at the picture's own shape, the chunk panel decoding the file.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {chunks, makeFlic} = require('./support.js');
const {concurrency, openPage, pageUrl, writeTemp, pickFile, waitForPaint, waitForExit, press,
       screenshot} = require('./page_helpers.js');

// One frame: red left half, blue right half.
const halves = (width, height) => makeFlic({width, height, frames: [[
  chunks.colour(1, [255, 0, 0]), chunks.colour(2, [0, 0, 255]),
  chunks.halves(width, height, 1, 2)]]});

const visible = (page, id) => page.$eval('#' + id, (e) => !e.hidden);
const canvasBox = (page) => page.$eval('#picture', (e) => [e.clientWidth, e.clientHeight]);

module.exports = function anySizeTests() {
  describe('pictures of every size', {concurrency}, () => {
    it('refuses another size with its line and a button that plays it, then remembers', async () => {
      const page = await openPage();
      assert.equal(await page.$eval('#any-size', (e) => e.checked), false);
      await pickFile(page, writeTemp('unit.flc', halves(240, 240)));
      await waitForExit(page, 1);
      assert.equal(await page.$eval('#text-screen', (e) => e.textContent),
                   'Unsupported resolution\n');
      assert.equal(await page.$eval('#size-notice', (e) => e.textContent),
                   'unit.flc is 240x240, which the DOS player does not show; --any-size plays it');
      assert.ok(await visible(page, 'play-own-size'), 'no "Play at its own size"');
      await screenshot(page, 'refused-for-its-size');
      await press(page, 'Play at its own size');
      await waitForPaint(page, (p) => p.frame === 1 && p.complete);
      assert.equal(await page.$eval('#picture', (e) => `${e.width}x${e.height}`), '240x240');
      const [w, h] = await canvasBox(page);
      assert.ok(Math.abs(w - h) <= 1, `the canvas is ${w}x${h}, not square`);
      const colours = await page.$eval('#picture', (canvas) => {
        const at = (x, y) => Array.from(canvas.getContext('2d').getImageData(x, y, 1, 1).data);
        return [at(0, 0), at(119, 239), at(120, 0), at(239, 239)];
      });
      assert.deepEqual(colours, [[255, 0, 0, 255], [255, 0, 0, 255], [0, 0, 255, 255],
                                 [0, 0, 255, 255]]);
      assert.equal(await page.$eval('#any-size', (e) => e.checked), true);
      // The next visit has it on.
      await page.reload();
      await page.waitForFunction(() => window.palomire && window.palomire.ready);
      assert.equal(await page.$eval('#any-size', (e) => e.checked), true);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it('plays at its own shape with anysize=1, the panel decoding the file', async () => {
      const page = await openPage(pageUrl + '?anysize=1');
      assert.equal(await page.$eval('#any-size', (e) => e.checked), true);
      await pickFile(page, writeTemp('wide.flc', halves(100, 50)));
      await waitForPaint(page, (p) => p.frame === 1 && p.complete);
      const [w, h] = await canvasBox(page);
      assert.ok(Math.abs(w - 2 * h) <= 2, `the canvas is ${w}x${h}, not 2:1`);
      await press(page, 'Chunks');
      await page.waitForSelector('#panel[aria-busy="false"]', {timeout: 10000});
      const head = await page.$eval('#report-head', (e) => e.textContent);
      assert.match(head, /100x50/);
      // Decoded, not walked by its sizes: of the findings only the ring frame
      // that this file has not; BYTE_RUN's row counts its 50 lines.
      const findings = await page.$$eval('#findings li', (list) => list.map((e) => e.textContent));
      assert.equal(findings.length, 1, findings.join('\n'));
      assert.match(findings[0], /ring-frame-missing/);
      const rows = await page.$$eval('#rows li', (list) => list.map((e) => e.textContent));
      assert.ok(rows.some((row) => /BYTE_RUN/.test(row) && /lines 50/.test(row)), rows.join('\n'));
      await screenshot(page, 'own-size-2-to-1');
      // The address's word holds for this visit: nothing is kept.
      assert.equal(await page.evaluate(() => localStorage.getItem('palomire.anySize')), null);
      await page.close();
    });

    it('says what plays a file past the largest picture, and offers no button', async () => {
      const page = await openPage(pageUrl + '?anysize=1');
      await pickFile(page, writeTemp('huge.flc', makeFlic({width: 4097, height: 1, frames: [[]]})));
      await waitForExit(page, 1);
      assert.equal(await page.$eval('#size-notice', (e) => e.textContent),
                   'huge.flc is 4097x1: --any-size plays pictures of up to 4096 pixels each ' +
                   'way, 4194304 in all');
      assert.equal(await visible(page, 'play-own-size'), false);
      await page.close();
    });

    it('passes over an anysize= that is neither 1 nor 0', async () => {
      const page = await openPage(pageUrl + '?anysize=yes');
      const notices = await page.evaluate(() => window.palomire.notices);
      assert.deepEqual(notices, ['anysize=yes is neither 1 nor 0, so it was passed over.']);
      assert.equal(await page.$eval('#any-size', (e) => e.checked), false);
      await page.close();
    });
  });
};
