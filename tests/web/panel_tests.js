// The chunk panel: palomire-info's findings for broken files, the row of the
// chunk on screen followed until the user scrolls, a frame of 65535 chunks
// without a long task, long lines at a phone's width; and what a refused
// file leaves of the one before: nothing.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {chunks, makeFlic} = require('./support.js');
const {
  samplesDir, concurrency, openPage, writeTemp, pickFile, waitForPaint, waitForExit, waitSettled,
  screenshot, control, press,
} = require('./page_helpers.js');

// The row marked as the chunk on screen, and whether it is in the list's view.
const panelReady = (page) => page.waitForSelector('#panel[aria-busy="false"]', {timeout: 10000});

const currentRow = (page) => page.evaluate(() => {
  const row = document.querySelector('#frames [aria-current="true"]');
  if (!row) return null;
  const view = document.getElementById('frames').getBoundingClientRect();
  const box = row.getBoundingClientRect();
  return {text: row.textContent, frame: Number(row.dataset.frame),
          inView: box.top >= view.top - 1 && box.bottom <= view.bottom + 1};
});

function panelTests() {
  describe('the chunk panel', {concurrency}, () => {
    const good = [[chunks.colour(0, [0, 0, 255])]];
    // A file of another height is still walked by its sizes, so its missing
    // ring frame is found too.
    for (const {name, flic, message, finding, count = 1} of [
      {name: 'magic.fli', flic: {magic: 0x1234, frames: good}, message: 'FLIHead magic',
       finding: 'at 4: bad-magic: '},
      {name: 'height.flc', flic: {height: 300, frames: good}, message: 'Unsupported resolution',
       finding: 'at 8: unsupported-picture: ', count: 2},
      {name: 'frame.flc', flic: {frameType: 0x1234, frames: good}, message: 'Framehead magic',
       finding: 'at 128, frame 1: bad-frame-type: '},
      {name: 'chunk.flc', flic: {frames: [[{type: 99, data: Buffer.alloc(4)}]]},
       message: 'Wrong type', finding: 'at 144, frame 1, chunk 1: unknown-chunk-type: '},
    ]) {
      it(`shows the message of a broken file and its findings: ${message}`, async () => {
        const page = await openPage();
        await pickFile(page, writeTemp(name, makeFlic(flic)));
        await waitForExit(page, 1);
        const text = await page.$eval('#text-screen', (e) => e.textContent);
        assert.equal(text, message + '\n');
        assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
        assert.match(await page.$eval('#ended-file', (e) => e.textContent), new RegExp(name));
        assert.match(await page.title(), new RegExp('^' + name.replace('.', '\\.')));
        // Playing the broken file again would only say the same: offer another.
        const choose = await control(page, 'Choose another file');
        assert.ok(choose, 'no "Choose another file"');
        const [chooser] = await Promise.all([page.waitForFileChooser(), choose.click()]);
        await chooser.cancel();
        // The panel says why, with the offset, in palomire-info's words.
        await press(page, 'Chunks');
        await panelReady(page);
        const findings = await page.$$eval('#findings li', (list) => list.map((e) => e.textContent));
        assert.equal(findings.length, count, findings.join('\n'));
        assert.ok(findings[0].startsWith(finding), findings[0]);
        assert.match(findings[0], new RegExp(`the player stops with "${message}"`));
        if (message === 'Wrong type') await screenshot(page, 'broken-file');
        await page.close();
      });
    }

    it('follows the row on screen until the user scrolls, and again after "Follow"', async () => {
      const page = await openPage();
      await page.setViewport({width: 1280, height: 600});
      await press(page, 'Chunks');
      await page.click('[data-sample="/samples/demo.fli"]');
      await page.waitForFunction(() => window.palomire.control.position().frame >= 2);
      assert.equal(await page.$eval('#follow', (e) => e.getAttribute('aria-pressed')), 'true');
      // Far down the list, past the row on screen: following stops.
      await page.$eval('#frames', (e) => e.scrollBy(0, 600));
      await page.waitForFunction(() => !window.palomire.control.following());
      assert.equal(await page.$eval('#follow', (e) => e.getAttribute('aria-pressed')), 'false');
      const scrolled = await page.$eval('#frames', (e) => e.scrollTop);
      // Playback goes on past rows that the list would have followed.
      const frame = await page.evaluate(() => window.palomire.control.position().frame);
      await page.waitForFunction((f) => window.palomire.control.position().frame >= f + 3,
                                 {timeout: 10000}, frame);
      assert.equal(await page.$eval('#frames', (e) => e.scrollTop), scrolled);
      // A frame clicked while playing is the frame shown, and the list stays put.
      const wanted = await page.evaluate(() => {
        const view = document.getElementById('frames').getBoundingClientRect();
        const rows = Array.from(document.querySelectorAll('#frames .frame-row'));
        const row = rows.find((e) => e.getBoundingClientRect().top > view.top + 30 &&
                                     e.getBoundingClientRect().bottom < view.bottom);
        return Number(row.dataset.frame);
      });
      await page.click(`#frames [data-frame="${wanted}"] button`);
      await page.waitForFunction((f) => window.palomire.control.position().frame >= f,
                                 {timeout: 10000}, wanted);
      assert.equal(await page.$eval('#frames', (e) => e.scrollTop), scrolled);
      await press(page, 'Pause');
      await press(page, 'Follow');
      await page.waitForFunction(() => window.palomire.control.following());
      await waitSettled(page);
      await page.waitForFunction(() => {
        const row = document.querySelector('#frames [aria-current="true"]');
        const view = document.getElementById('frames').getBoundingClientRect();
        return row && row.getBoundingClientRect().top >= view.top &&
               row.getBoundingClientRect().bottom <= view.bottom;
      }, {timeout: 10000});
      assert.deepEqual(page.errors, []);
      await page.close();
    });

    // Frame 1 of 65535 chunks that change nothing, frame 2 of one.
    it('cuts long lines short, the whole line on hover, with no sideways scroll', async () => {
      const page = await openPage();
      await page.setViewport({width: 390, height: 844});
      await press(page, 'Chunks');
      await page.click('[data-sample="/samples/tall.flc"]');
      await waitForPaint(page, (p) => p.frame >= 2);
      await page.waitForSelector('#frames .chunk-row');
      const lines = await page.evaluate(() => {
        const frames = document.getElementById('frames');
        const rows = Array.from(frames.querySelectorAll('li'));
        return {
          page: document.documentElement.scrollWidth, panel: frames.scrollWidth - frames.clientWidth,
          cut: rows.filter((row) => row.scrollWidth > row.clientWidth || row.firstElementChild &&
                                    row.firstElementChild.scrollWidth > row.firstElementChild.clientWidth)
              .map((row) => ({title: row.title, text: row.textContent})),
          head: document.getElementById('report-head').scrollWidth -
                document.getElementById('report-head').clientWidth,
        };
      });
      await screenshot(page, 'panel-390x844');
      assert.ok(lines.page <= 390, `the page is ${lines.page} px wide`);
      assert.equal(lines.panel, 0, 'the list scrolls sideways');
      assert.equal(lines.head, 0, 'the report\'s head scrolls sideways');
      assert.ok(lines.cut.length > 0, 'no line is long enough to be cut at 390 px');
      for (const {title, text} of lines.cut) assert.equal(title, text);
      await page.close();
    });

    it('clears the picture, the palette and the outline of the file before for a refused one',
       async () => {
         const page = await openPage();
         await press(page, 'Chunks');
         await page.click('#outline-toggle');
         await page.click('[data-sample="/samples/demo.fli"]');
         await waitForPaint(page, (p) => p.frame >= 2);
         const shown = () => page.evaluate(() => {
           const palette = document.getElementById('palette').getContext('2d')
               .getImageData(0, 0, 16, 16).data;
           return {picture: !document.getElementById('picture').hidden,
                   outline: !document.getElementById('outline').hidden,
                   colours: palette.some((value, i) => i % 4 !== 3 && value !== 0)};
         });
         assert.deepEqual(await shown(), {picture: true, outline: true, colours: true});
         // The run stopped for the next file ends too: wait for the end of the run of the
         // file picked (the program's line says which), and for paints of that run only.
         const ended = (after, line) => page.waitForFunction((k, text) => {
           const runs = window.palomire.runs;
           return runs.slice(k).some((r) => r.text.includes(text));
         }, {timeout: 10000}, after, line);
         const runsSoFar = () => page.evaluate(() => window.palomire.runs.length);
         let before = await runsSoFar();
         await pickFile(page, writeTemp('refused.flc', makeFlic({height: 300, frames: [
           [chunks.colour(0, [0, 0, 255])]]})));
         await ended(before, 'Unsupported resolution');
         assert.deepEqual(await shown(), {picture: false, outline: false, colours: false});
         // A file that played to its end: the outline goes with the picture under the end screen.
         before = await runsSoFar();
         await page.evaluate(() => { window.palomire.paints.length = 0; });
         await pickFile(page, `${samplesDir}/demo.fli`);
         await waitForPaint(page, (p) => p.frame >= 2);
         await page.focus('#stage');
         await page.keyboard.press('q');
         await ended(before, '');
         assert.deepEqual(await shown(), {picture: true, outline: false, colours: true});
         await page.close();
       });
  });
}

// Alone, after the other cases: pages running beside it would lengthen its tasks.
function panelTimingTests() {
  describe('the chunk panel of a frame of 65535 chunks', () => {
    // The panel opened at a hold, so that what the page does meanwhile is the
    // panel's: the report made, its rows built, scrolled to the end.
    it('shows a frame of 65535 chunks with no task over 50 ms, its row marked, seeking on a click',
       async () => {
         const many = Array.from({length: 65535}, () => chunks.noChange());
         const file = writeTemp('65535-chunks.flc', makeFlic({speed: 0, frames: [
           [chunks.colour(0, [0, 0, 255]), ...many.slice(1)], [chunks.colour(0, [255, 0, 0])]]}));
         const page = await openPage();
         await pickFile(page, file);
         await waitForPaint(page, (p) => p.frame >= 1);
         await press(page, 'Pause');
         await waitSettled(page);
         await page.evaluate(() => {
           window.longTasks = [];
           window.watching = new PerformanceObserver((list) => {
             for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
           });
           window.watching.observe({type: 'longtask'});
         });
         await press(page, 'Chunks');
         await panelReady(page);
         assert.equal(await page.$eval('#rows', (e) => e.style.height), `${65538 * 15}px`);
         assert.ok(await page.$$eval('#rows li', (list) => list.length) < 200, 'every row was built');
         await page.$eval('#frames', (e) => e.scrollTo(0, e.scrollHeight));
         const frame2 = await page.waitForSelector('#frames [data-frame="2"] button');
         const longTasks = await page.evaluate(() => new Promise((resolve) => {
           requestAnimationFrame(() => requestAnimationFrame(() => {
             window.watching.disconnect();
             resolve(window.longTasks);
           }));
         }));
         assert.deepEqual(longTasks, [], `tasks of ${longTasks.join(', ')} ms`);
         // Frame 2's row, at the end of the list, clicked.
         await frame2.click();
         await waitSettled(page, (p) => p.frame === 2 && p.complete);
         assert.deepEqual(await page.evaluate(() => document.getElementById('picture')
             .getContext('2d').getImageData(0, 0, 1, 1).data.join()), '255,0,0,255');
         const shown = await currentRow(page);
         assert.equal(shown.frame, 2);
         assert.match(shown.text, /^chunk 1 /);
         // Back one chunk: the last of frame 1's 65535, replayed to, marked and followed.
         await press(page, 'Follow');
         await press(page, 'Previous chunk');
         await waitSettled(page, (p) => p.frame === 1 && p.chunk === 65535);
         await page.waitForFunction(() => /^chunk 65535 /.test(
             document.querySelector('#frames [aria-current="true"]')?.textContent), {timeout: 10000});
         assert.equal((await currentRow(page)).inView, true);
         await screenshot(page, 'panel-65535-chunks');
         assert.deepEqual(page.errors, []);
         await page.close();
       });
  });
}

module.exports = {panelTests, panelTimingTests};
