// The web page in headless Chromium: pictures read back from the canvas
// against the native recorder's frames, pacing, the end screen, the ways a
// file reaches the page (picker, drop, sample, ?file=URL) and what the page
// does with a hostile address; with the controls and the layout
// (controls_tests.js), the keyboard (keyboard_tests.js), the chunk panel
// (panel_tests.js), pictures of every size (any_size_tests.js) and the
// served page and installed app (served_tests.js).
// The independent cases run in parallel pages (page_helpers.js).
//
//   node page_test.js PAGE_DIR RECORDER OUT_DIR
//
// PAGE_DIR is build-web/page, RECORDER the native palomire-record, OUT_DIR
// where screenshots and the recorder's frames go.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it} = require('node:test');
const {chunks, makeFlic} = require('./support.js');
const {
  recorder, outDir, samplesDir, pageUrl, browser, concurrency, openPage, sleep, programKeys,
  writeTemp, pickFile, waitForPaint, waitForExit, screenshot, recorderFirstFrame,
  differingPixels, control, press, noticeShows, stillTallFlc,
} = require('./page_helpers.js');
const controlsTests = require('./controls_tests.js');
const keyboardTests = require('./keyboard_tests.js');
const {panelTests, panelTimingTests} = require('./panel_tests.js');
const replayTests = require('./replay_tests.js');
const anySizeTests = require('./any_size_tests.js');
const servedTests = require('./served_tests.js');

describe('the page', {concurrency}, () => {
  it('opens on a landing of its own: no program runs and no usage screen shows', async () => {
    const page = await openPage();
    assert.equal(await page.$eval('#landing', (e) => e.hidden), false);
    const text = await page.evaluate(() => document.body.innerText);
    assert.doesNotMatch(text, /Usage:/);
    assert.match(text, /FLI and FLC files/);
    assert.equal(await page.evaluate(() => window.palomire.runs.length), 0);
    assert.equal(await page.$eval('#picture', (e) => e.hidden), true);
    assert.ok(await control(page, 'demo.fli'), 'no sample one click away');
    await screenshot(page, 'landing');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The first frame in the canvas, read back when the page painted it, at a
  // slow speed so that it stays long enough to be painted for sure.
  for (const {name, file, speed, size} of [
    {name: 'demo.fli', file: () => path.join(samplesDir, 'demo.fli'), speed: '20', size: [320, 200]},
    {name: 'a 400-line FLC', file: stillTallFlc, speed: '', size: [320, 400]},
  ]) {
    it(`shows the first frame of ${name} as the recorder does, pixel for pixel`, async () => {
      const flic = file();
      const expected = recorderFirstFrame(flic);
      const context = await browser().createBrowserContext();
      const page = await context.newPage();
      page.once('close', () => context.close());
      await page.evaluateOnNewDocument(() => {
        document.addEventListener('DOMContentLoaded', () => {
          const canvas = document.getElementById('picture');
          canvas.addEventListener('palomire-paint', (event) => {
            const {pass, frame, complete} = event.detail;
            if (window.firstFrame || pass !== 1 || frame !== 1 || !complete) return;
            const image = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
            window.firstFrame = {width: image.width, height: image.height,
                                 rgba: Array.from(image.data)};
          });
        });
      });
      await page.goto(pageUrl + (speed ? '?speed=' + speed : ''));
      await page.waitForFunction(() => window.palomire && window.palomire.ready);
      await pickFile(page, flic);
      await page.waitForFunction(() => window.firstFrame, {timeout: 10000});
      const shown = await page.evaluate(() => window.firstFrame);
      assert.deepEqual([shown.width, shown.height], size);
      const differing = differingPixels(Buffer.from(shown.rgba), expected);
      assert.equal(differing, 0, `${differing} pixels differ from the recorder's frame 1`);
      // 4:3 on the page, whatever the number of lines.
      const box = await page.$eval('#picture', (e) => [e.clientWidth, e.clientHeight]);
      assert.ok(Math.abs(box[0] * 3 - box[1] * 4) <= 4, `canvas ${box} is not 4:3`);
      await screenshot(page, 'first-frame-' + path.basename(flic));
      await page.close();
    });
  }

  it('presents at the ticks the recorder traces, paced by the page\'s clock', async () => {
    const trace = path.join(outDir, 'demo-trace.jsonl');
    execFileSync(recorder, [path.join(samplesDir, 'demo.fli'), '--passes', '1', '--trace', trace]);
    const expected = fs.readFileSync(trace, 'utf8').trim().split('\n').map(JSON.parse)
        .filter((e) => e.event === 'present');
    const page = await openPage();
    await page.evaluate(() => {
      window.refreshes = 0;
      const count = () => {
        ++window.refreshes;
        requestAnimationFrame(count);
      };
      requestAnimationFrame(count);
    });
    await page.click('[data-sample="/samples/demo.fli"]');
    await page.waitForFunction(() => window.palomire.presents.length >= 25, {timeout: 10000});
    const {presents, paints, refreshes} = await page.evaluate(() => ({
      presents: window.palomire.presents.slice(0, 25),
      paints: window.palomire.paints.length,
      refreshes: window.refreshes,
    }));
    const strip = (e) => ({t: e.t, pass: e.pass, frame: e.frame, chunk: e.chunk, type: e.type});
    assert.deepEqual(presents.map(strip), expected.slice(0, 25).map(strip));
    // 24 intervals of 70 ticks: 1680 ticks of 0.99985 ms on the page's clock.
    const ms = presents[24].ms - presents[0].ms;
    const ticks = presents[24].t - presents[0].t;
    // Presentations are recorded in the program's turns, one per display
    // refresh: each may come up to a refresh (17 ms at 60 Hz) after its tick.
    assert.ok(ms >= ticks * 0.99985 - 17, `${ticks} ticks took only ${ms} ms`);
    // Not slower than a tick every 2 ms: a clock at half the rate fails, while
    // a loaded machine's stalls (its pace is a benchmark's, not this test's) pass.
    assert.ok(ms <= ticks * 2, `${ticks} ticks took ${ms} ms`);
    assert.ok(paints <= refreshes, `${paints} paints in ${refreshes} display refreshes`);
    await page.close();
  });

  // Two ways the page's clock stops for a second. After either, playback goes
  // on in step, 70 ticks a presentation, without racing through what it
  // missed: 700 ms then hold 10 presentations (fewer on a loaded machine,
  // but some), where catching up the whole second would have made it 24.
  for (const {name, pause} of [
    {name: 'resyncs after a stall of the page', pause: (page) => page.evaluate(() => {
      const end = performance.now() + 1000;
      while (performance.now() < end) {
        // the page's one thread is busy: no tick, no paint
      }
      return performance.now();
    })},
    {name: 'stops in a hidden tab and plays on when it is shown again', pause: async (page) => {
      const hiddenAt = await page.evaluate(() => {
        Object.defineProperty(document, 'hidden', {get: () => true, configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));
        return window.palomire.presents.length;
      });
      await sleep(1000);
      const whileHidden = await page.evaluate(() => window.palomire.presents.length) - hiddenAt;
      assert.ok(whileHidden <= 1, `${whileHidden} presentations in a hidden tab`);
      return page.evaluate(() => {
        delete document.hidden;
        document.dispatchEvent(new Event('visibilitychange'));
        return performance.now();
      });
    }},
  ]) {
    it(name, async () => {
      const page = await openPage();
      await page.click('[data-sample="/samples/demo.fli"]');
      await page.waitForFunction(() => window.palomire.presents.length >= 3);
      const resumed = await pause(page);
      await page.waitForFunction((at) => performance.now() > at + 700, {}, resumed);
      const presents = await page.evaluate(() => window.palomire.presents);
      const after = presents.filter((p) => p.ms > resumed + 5 && p.ms <= resumed + 700);
      assert.ok(after.length >= 3 && after.length <= 12, `${after.length} presentations`);
      for (let i = 1; i < presents.length; ++i) {
        assert.equal(presents[i].t - presents[i - 1].t, 70, `presentation ${i}`);
      }
      await page.close();
    });
  }

  // A page busy for 150 ms, longer than a chunk's 70 ms and shorter than the
  // stall that restarts the schedule: the program is woken late, catches up,
  // and every presentation stays 70 ticks after the one before.
  it('keeps every presentation on its tick when the page was busy for a while', async () => {
    const page = await openPage();
    await page.click('[data-sample="/samples/demo.fli"]');
    await page.waitForFunction(() => window.palomire.presents.length >= 3);
    const busyAt = await page.evaluate(() => {
      const end = performance.now() + 150;
      while (performance.now() < end) {
        // the page's one thread is busy
      }
      return window.palomire.presents.length;
    });
    await page.waitForFunction((n) => window.palomire.presents.length >= n + 6, {}, busyAt);
    const presents = await page.evaluate(() => window.palomire.presents);
    for (let i = 1; i < presents.length; ++i) {
      assert.equal(presents[i].t - presents[i - 1].t, 70, `presentation ${i}`);
    }
    await page.close();
  });

  it('paints only when the picture or the palette changed', async () => {
    // Red on frame 1, then 60 frames that change nothing, 10 ms each.
    const frames = [[chunks.colour(0, [255, 0, 0])]];
    for (let i = 0; i < 60; ++i) frames.push([chunks.noChange()]);
    const file = writeTemp('still.flc', makeFlic({speed: 10, frames}));
    const page = await openPage();
    await pickFile(page, file);
    await page.waitForFunction(() => window.palomire.presents.length >= 40, {timeout: 10000});
    const paints = await page.evaluate(() => window.palomire.paints);
    assert.ok(paints.length >= 1 && paints.length <= 2, `${paints.length} paints`);
    const pixel = await page.$eval('#picture', (c) =>
      Array.from(c.getContext('2d').getImageData(100, 100, 1, 1).data));
    assert.deepEqual(pixel, [255, 0, 0, 255]);
    await page.close();
  });

  it('plays at speed 0, which never halts, and still paints and takes a key', async () => {
    const page = await openPage(pageUrl + '?speed=0');
    await programKeys(page);
    await page.click('[data-sample="/samples/tall.flc"]');
    await page.waitForFunction(() => window.palomire.paints.length >= 10, {timeout: 10000});
    const {presents, paints} = await page.evaluate(() => ({
      presents: window.palomire.presents.length, paints: window.palomire.paints.length}));
    assert.ok(presents > 4 * paints, `${presents} presentations, ${paints} paints`);
    await page.keyboard.press('Enter');
    await waitForExit(page, 1);
    assert.equal(await page.evaluate(() => window.palomire.runs[0].status), 0);
    await page.close();
  });

  // One 00A1h frame of 65535 chunks that change nothing, at speed 0: a
  // frame that takes the program a fifth of a second. The page still gets
  // its display refreshes in the middle of it.
  it('gives the page its display refreshes within a long frame at speed 0', async () => {
    const chunkList = Array.from({length: 65535}, () => ({type: 99, data: Buffer.alloc(0)}));
    const file = writeTemp('many-chunks.flc', makeFlic({speed: 0, frameType: 0x00A1,
                                                        frames: [chunkList]}));
    const page = await openPage();
    await programKeys(page);
    await page.evaluate(() => {
      window.midFrame = 0;
      const look = () => {
        const {chunk} = window.palomire.control.position();
        if (chunk > 1 && chunk < 65535) ++window.midFrame;
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
    await pickFile(page, file);
    await page.waitForFunction(() => window.midFrame >= 3, {timeout: 20000});
    await page.keyboard.press('Enter');
    await waitForExit(page, 1);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // What the page passes over in its address, each named in one line.
  for (const {query, message} of [
    {query: '?file=demo.fli', message: /file:\/\/\) may not read other files.*python3 -m http\.server/},
    {query: '?speed=abc', message: /^speed=abc is not a number, so it was passed over/},
    {query: '?speed=20&speed=5', message: /^A second speed= \(5\) was passed over\.$/},
    {query: '?sped=20', message: /^"sped" in the address means nothing to this page/},
  ]) {
    it(`names what it passes over: ${query}`, async () => {
      const page = await openPage(pageUrl + query);
      await noticeShows(page, message);
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  }

  it('plays at the file\'s own speed when speed= is not a number', async () => {
    const page = await openPage(pageUrl + '?speed=abc');
    await page.click('[data-sample="/samples/demo.fli"]');
    await page.waitForFunction(() => window.palomire.presents.length >= 3);
    const presents = await page.evaluate(() => window.palomire.presents);
    assert.equal(presents[2].t - presents[1].t, 70);
    assert.deepEqual(await page.evaluate(() => window.palomire.runs), []);
    await page.close();
  });

  it('plays a file dropped on the page', async () => {
    const frames = [[chunks.colour(0, [0, 255, 0])], [chunks.noChange()]];
    const bytes = Array.from(makeFlic({speed: 5, frames}));
    const page = await openPage();
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(data)], 'dropped.flc'));
      const stage = document.getElementById('stage');
      stage.dispatchEvent(new DragEvent('dragover', {bubbles: true, dataTransfer: transfer}));
      stage.dispatchEvent(new DragEvent('drop', {bubbles: true, dataTransfer: transfer}));
    }, bytes);
    // A palette shows at once, before its chunk is presented: wait for the colour.
    await page.waitForFunction(() => {
      const canvas = document.getElementById('picture');
      return canvas.getContext('2d').getImageData(0, 0, 1, 1).data.join() === '0,255,0,255';
    }, {timeout: 10000});
    await page.close();
  });

  it('lists every dropped file, plays the first, and moves on with the next one', async () => {
    const flics = [[255, 0, 0], [0, 0, 255]].map((rgb) => Array.from(makeFlic(
        {speed: 5, frames: [[chunks.colour(0, rgb)], [chunks.noChange()]]})));
    const page = await openPage();
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      data.forEach((bytes, i) => transfer.items.add(new File([new Uint8Array(bytes)],
                                                             `dropped-${i + 1}.flc`)));
      document.getElementById('stage').dispatchEvent(
          new DragEvent('drop', {bubbles: true, dataTransfer: transfer}));
    }, flics);
    await page.waitForFunction(() => window.palomire.files.length === 2);
    assert.deepEqual(await page.$$eval('#file-list button', (list) => list.map((b) => b.textContent)),
                     ['dropped-1.flc', 'dropped-2.flc']);
    await page.waitForFunction(() => document.getElementById('picture').getContext('2d')
        .getImageData(0, 0, 1, 1).data.join() === '255,0,0,255', {timeout: 10000});
    await press(page, 'Next file');
    await page.waitForFunction(() => document.title.startsWith('dropped-2.flc'));
    await page.waitForFunction(() => document.getElementById('picture').getContext('2d')
        .getImageData(0, 0, 1, 1).data.join() === '0,0,255,255', {timeout: 10000});
    assert.equal(await page.$eval('#file-list [aria-current="true"]', (b) => b.textContent),
                 'dropped-2.flc');
    await page.close();
  });

  it('goes full screen by its button and by double-click, the end screen with it', async () => {
    const page = await openPage();
    await page.click('[data-sample="/samples/demo.fli"]');
    await waitForPaint(page, (p) => p.frame >= 1);
    await press(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen');
    await screenshot(page, 'full-screen');
    await page.click('#stage', {count: 2});
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.click('#stage', {count: 2});
    await page.waitForFunction(() => document.fullscreenElement?.id === 'screen');
    await page.focus('#stage');
    await page.keyboard.press('q');
    await waitForExit(page, 1);
    assert.equal(await page.evaluate(() => document.fullscreenElement.contains(
        document.getElementById('ended')) && !document.getElementById('ended').hidden), true);
    await screenshot(page, 'full-screen-ended');
    await page.close();
  });

  controlsTests();
  keyboardTests();
  panelTests();
  replayTests();
  anySizeTests();
  servedTests();
});

panelTimingTests();

describe('the player module', {concurrency}, () => {
  // The page runs one program at a time through its queue; the module itself
  // refuses a second run while one is suspended in its wait, whose machine
  // it would otherwise destroy under it.
  it('refuses a second run while one is suspended', async () => {
    const page = await openPage();
    const result = await page.evaluate(async () => {
      let wake = null;
      let quitting = false;
      const module = await createPalomire({
        yieldToBrowser: () => new Promise((resolve) => {
          wake = resolve;
          if (quitting) resolve();
        }),
      });
      const run = () => module.ccall('palomire_run', 'number', ['number', 'string', 'string'],
                                     [1, '/samples/demo.fli', ''], {async: true});
      const first = run();
      const suspended = wake !== null;
      // Straight to the export: ccall would wait for the suspended call.
      const second = module._palomire_run(0, 0, 0);
      quitting = true;
      module._palomire_quit();
      wake();
      return {suspended, second, first: await first};
    });
    assert.deepEqual(result, {suspended: true, second: -1, first: 0});
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
