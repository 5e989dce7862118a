// The page's control bar against the recorder's pictures and trace, the
// palette and the outline, and its layout at a phone's and a laptop's size.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {before, describe, it} = require('node:test');
const {chunks, makeFlic} = require('./support.js');
const {
  recorder, outDir, samplesDir, concurrency, openPage, sleep, writeTemp, pickFile, waitForPaint,
  waitForExit, screenshot, recordFrames, pictureRgba, canvasRgba, differingPixels, control, press, dragSeekBar,
  waitSettled,
} = require('./page_helpers.js');

module.exports = function controlsTests() {
  describe('the controls', {concurrency}, () => {
    let demoFrames;
    let demoChunks;
    let tallChunks;
    let tallTrace;
    before(() => {
      demoFrames = recordFrames(path.join(samplesDir, 'demo.fli'), 'demo.fli');
      demoChunks = recordFrames(path.join(samplesDir, 'demo.fli'), 'demo-every-chunk',
                                ['--every-chunk']);
      tallChunks = recordFrames(path.join(samplesDir, 'tall.flc'), 'tall-every-chunk',
                                ['--every-chunk']);
      const trace = path.join(outDir, 'tall-trace.jsonl');
      execFileSync(recorder, [path.join(samplesDir, 'tall.flc'), '--passes', '1', '--trace', trace]);
      tallTrace = fs.readFileSync(trace, 'utf8').trim().split('\n').map(JSON.parse)
          .filter((e) => e.event === 'present');
    });

    it('carry the names a screen reader reads', async () => {
      const page = await openPage();
      await page.click('[data-sample="/samples/demo.fli"]');
      await waitForPaint(page, (p) => p.frame >= 1);
      for (const name of ['Pause', 'Previous frame', 'Next frame', 'Previous chunk', 'Next chunk',
                          'Restart', 'Slower', 'Faster', 'Full screen', 'Seek', 'Chunks']) {
        assert.ok(await control(page, name), `no control named "${name}"`);
      }
      assert.equal(await page.$eval('::-p-aria(Seek)', (e) => e.type), 'range');
      // The seek bar spans the frame count the program read from the header.
      const frames = fs.readFileSync(path.join(samplesDir, 'demo.fli')).readUInt16LE(6);
      assert.equal(await page.$eval('::-p-aria(Seek)', (e) => e.max), String(frames));
      await page.close();
    });

    it('pause holds the picture and the clock; a click on the picture pauses and resumes',
       async () => {
         const page = await openPage();
         await page.click('[data-sample="/samples/demo.fli"]');
         await waitForPaint(page, (p) => p.frame >= 2);
         await page.click('#picture');
         assert.ok(await control(page, 'Play'), 'the button is not named "Play" when paused');
         await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
         const first = await canvasRgba(page);
         const presents = await page.evaluate(() => window.palomire.presents.length);
         await sleep(500);
         assert.equal((await canvasRgba(page)).compare(first), 0, 'the picture moved while paused');
         assert.equal(await page.evaluate(() => window.palomire.presents.length), presents);
         await page.click('#picture');
         assert.ok(await control(page, 'Pause'));
         await page.waitForFunction((n) => window.palomire.presents.length > n, {}, presents);
         // The program's ticks went on from where they stood: 70 a presentation.
         const after = await page.evaluate((n) => window.palomire.presents.slice(n - 1, n + 1),
                                           presents);
         assert.equal(after[1].t - after[0].t, 70);
         await page.close();
       });

    it('steps and seeks to the recorder\'s picture of that frame, bit for bit', async () => {
      const page = await openPage();
      await press(page, 'Chunks');
      await page.click('#outline-toggle');
      await page.click('[data-sample="/samples/demo.fli"]');
      await waitForPaint(page, (p) => p.frame >= 3);
      await press(page, 'Pause');
      await dragSeekBar(page, 40);
      const steps = [
        {what: 'seek to 40', frame: 40},
        {what: 'Next frame', frame: 41},
        {what: 'Next frame', frame: 42},
        {what: 'Previous frame', frame: 41},
        {what: 'Previous frame', frame: 40},
        // Restart shows frame 1 whole, its palette and its picture, as a step there does.
        {what: 'Restart', frame: 1},
        {what: 'Next frame', frame: 2},
      ];
      for (const {what, frame, presented} of steps) {
        if (what !== 'seek to 40') await press(page, what);
        await waitSettled(page, new Function('p', presented ? `return p.presented === ${presented}`
                                                            : `return p.frame === ${frame} && p.complete`));
        const expected = presented ? pictureRgba(demoChunks, presented) : pictureRgba(demoFrames, frame);
        const differing = differingPixels(await canvasRgba(page), expected);
        assert.equal(differing, 0, `after ${what}: ${differing} pixels differ`);
        assert.equal(await page.$eval('::-p-aria(Seek)', (e) => e.value), String(frame));
        assert.ok(await control(page, 'Play'), `not paused after ${what}`);
        if (what === 'Next frame' && frame === 41) {
          // The outline is the box of the pixels frame 41 changed.
          const before = pictureRgba(demoFrames, 40);
          const after = pictureRgba(demoFrames, 41);
          const box = [320, 200, 0, 0];
          for (let i = 0; i < after.length; i += 4) {
            if (after.compare(before, i, i + 4, i, i + 4) === 0) continue;
            const x = (i / 4) % 320;
            const y = Math.floor(i / 4 / 320);
            box[0] = Math.min(box[0], x);
            box[1] = Math.min(box[1], y);
            box[2] = Math.max(box[2], x + 1);
            box[3] = Math.max(box[3], y + 1);
          }
          assert.deepEqual(await page.evaluate(() => window.palomire.changed), box);
        }
      }
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it('steps chunk by chunk, the palette in force at each, with the panel in step', async () => {
      const page = await openPage();
      await press(page, 'Chunks');
      await page.click('[data-sample="/samples/tall.flc"]');
      await waitForPaint(page, (p) => p.frame >= 2);
      await press(page, 'Pause');
      await dragSeekBar(page, 5);
      await waitSettled(page, (p) => p.frame === 5 && p.complete);
      await page.waitForSelector('#panel[aria-busy="false"]', {timeout: 10000});
      let presented = (await page.evaluate(() => window.palomire.control.position())).presented;
      for (const step of ['Next chunk', 'Next chunk', 'Next chunk', 'Previous chunk']) {
        presented += step === 'Next chunk' ? 1 : -1;
        await press(page, step);
        await waitSettled(page, new Function('p', `return p.presented === ${presented}`));
        const differing = differingPixels(await canvasRgba(page), pictureRgba(tallChunks, presented));
        assert.equal(differing, 0, `presentation ${presented}: ${differing} pixels differ`);
        // The row of the chunk on screen, as the recorder's trace has it.
        const {frame, chunk} = tallTrace[presented - 1];
        const row = await page.$eval('#frames [aria-current="true"]', (e) => ({
          text: e.textContent, frame: e.dataset.frame}));
        assert.equal(row.frame, String(frame), `presentation ${presented}`);
        assert.match(row.text, new RegExp(`^chunk ${chunk} `));
        assert.equal(await page.$$eval('#frames [aria-current]', (list) => list.length), 1);
      }
      // A click on a frame in the panel shows that frame.
      await page.click('#frames [data-frame="9"]');
      await waitSettled(page, (p) => p.frame === 9 && p.complete);
      const tallFrames = recordFrames(path.join(samplesDir, 'tall.flc'), 'tall.flc');
      assert.equal(differingPixels(await canvasRgba(page), pictureRgba(tallFrames, 9)), 0);
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    it('changes speed between ×¼ and ×4 without changing the ticks', async () => {
      const page = await openPage();
      await page.click('[data-sample="/samples/demo.fli"]');
      await page.waitForFunction(() => window.palomire.presents.length >= 2);
      for (let i = 0; i < 3; ++i) await press(page, 'Faster');
      assert.equal(await page.$eval('#rate', (e) => e.textContent), '×4');
      assert.equal(await page.$eval('::-p-aria(Faster)', (e) => e.disabled), true);
      const start = await page.evaluate(() => window.palomire.presents.length);
      await page.waitForFunction((n) => window.palomire.presents.length >= n + 12, {}, start);
      const fast = await page.evaluate((n) => window.palomire.presents.slice(n), start);
      for (let i = 1; i < fast.length; ++i) assert.equal(fast[i].t - fast[i - 1].t, 70);
      // 70 ticks a presentation on a clock 4 times as fast: 17.5 ms each, a
      // display refresh more on a loaded machine, never the 70 ms of ×1.
      const ms = (fast[fast.length - 1].ms - fast[0].ms) / (fast.length - 1);
      assert.ok(ms < 50, `${ms} ms a presentation at ×4`);
      for (let i = 0; i < 5; ++i) await press(page, 'Slower');
      assert.equal(await page.$eval('#rate', (e) => e.textContent), '×¼');
      await page.close();
    });

    it('shows the palette in force and outlines what changed, over the picture', async () => {
      // Colours 0 and 7 on frame 1, colour 1 on frame 2; every pixel stays colour 0.
      const frames = [[chunks.colour(0, [255, 0, 0]), chunks.colour(7, [0, 0, 255])],
                      [chunks.colour(1, [0, 255, 0]), chunks.noChange()]];
      const file = writeTemp('palette.flc', makeFlic({speed: 20, frames}));
      const page = await openPage();
      await press(page, 'Chunks');
      await page.click('#outline-toggle');
      await pickFile(page, file);
      await waitForPaint(page, (p) => p.frame >= 1);
      await press(page, 'Pause');
      await dragSeekBar(page, 2);
      await waitSettled(page, (p) => p.frame === 2 && p.complete);
      const entry = (i) => page.$eval('#palette', (c, i) =>
        Array.from(c.getContext('2d').getImageData(i % 16, Math.floor(i / 16), 1, 1).data), i);
      assert.deepEqual(await entry(0), [255, 0, 0, 255]);
      assert.deepEqual(await entry(1), [0, 255, 0, 255]);
      assert.deepEqual(await entry(7), [0, 0, 255, 255]);
      // The picture is colour 0 everywhere: the outline is not in it.
      const rgba = await canvasRgba(page);
      for (let i = 0; i < rgba.length; i += 4) {
        assert.deepEqual([...rgba.subarray(i, i + 4)], [255, 0, 0, 255], `pixel ${i / 4}`);
      }
      // A new palette changes the whole picture: the outline goes round it, on its own layer.
      const outline = await page.$eval('#outline', (c) => {
        const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const at = (x, y) => data[4 * (y * c.width + x) + 3];
        const middle = [Math.floor(c.width / 2), Math.floor(c.height / 2)];
        return {hidden: c.hidden, edge: at(middle[0], 1), middle: at(...middle)};
      });
      assert.deepEqual(outline, {hidden: false, edge: 255, middle: 0});
      await page.close();
    });
  });

  describe('the layout', {concurrency}, () => {
    for (const {width, height, name} of [{width: 390, height: 844, name: 'phone'},
                                         {width: 1280, height: 800, name: 'laptop'}]) {
      it(`fits ${width}x${height}, one header line, no sideways scrolling`, async () => {
        const page = await openPage();
        await page.setViewport({width, height});
        await press(page, 'Chunks');
        await page.click('[data-sample="/samples/demo.fli"]');
        await waitForPaint(page, (p) => p.frame >= 10);
        await press(page, 'Pause');
        await waitSettled(page);
        const box = await page.evaluate(() => {
          const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          const header = document.querySelector('header');
          const tops = Array.from(header.children).map((e) => e.getBoundingClientRect())
              .filter((r) => r.height > 2);  // not the file input, kept out of sight
          return {
            scrollWidth: document.documentElement.scrollWidth,
            // On one line every item's box spans the same height.
            oneHeaderLine: Math.max(...tops.map((r) => r.top)) < Math.min(...tops.map((r) => r.bottom)),
            picture: rect('picture'), controls: rect('controls'), panel: rect('panel'),
          };
        });
        await screenshot(page, `layout-${width}x${height}`);
        assert.ok(box.scrollWidth <= width, `${box.scrollWidth} px wide`);
        assert.ok(box.oneHeaderLine, 'the header wraps');
        if (name === 'phone') {
          assert.ok(Math.abs(box.picture.width - width) <= 1, `picture ${box.picture.width} wide`);
          assert.ok(box.controls.top >= box.picture.bottom - 1, 'the bar is not below the picture');
          assert.ok(box.panel.top >= box.controls.bottom - 1, 'the panel is not below the bar');
        } else {
          assert.ok(box.picture.right <= box.panel.left + 1, 'the picture is under the panel');
          assert.ok(box.picture.bottom <= box.controls.top + 1);
          // As large as fits: the stage's height or width is the picture's.
          const stage = await page.$eval('#stage', (e) => [e.clientWidth, e.clientHeight]);
          assert.ok(Math.abs(box.picture.width - stage[0]) <= 1 ||
                    Math.abs(box.picture.height - stage[1]) <= 1, `${stage} ${box.picture.width}`);
        }
        // The end screen: below the picture on a phone, over it (dimmed) on a laptop.
        await page.focus('#stage');
        await page.keyboard.press('q');
        await waitForExit(page, 1);
        const end = await page.evaluate(() => {
          const rect = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          return {picture: rect('picture'), ended: rect('ended'),
                  filter: getComputedStyle(document.getElementById('picture')).filter,
                  scrollWidth: document.documentElement.scrollWidth};
        });
        await screenshot(page, `end-screen-${width}x${height}`);
        assert.ok(end.scrollWidth <= width, `${end.scrollWidth} px wide`);
        if (name === 'phone') {
          assert.ok(end.ended.top >= end.picture.bottom - 1, 'the end screen covers the picture');
          assert.equal(end.filter, 'none', 'the picture is dimmed with nothing over it');
        } else {
          assert.ok(end.ended.top < end.picture.bottom && end.ended.bottom > end.picture.top,
                    'the end screen is not over the picture');
          assert.equal(end.filter, 'brightness(0.3)', 'the picture under the end screen is not dimmed');
        }
        await page.close();
      });
    }
  });
};
