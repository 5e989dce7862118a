// The web page in headless Chromium: pictures read back from the canvas
// against the native recorder's frames, pacing, keys, the text screen, and
// the ways a file reaches the page (picker, drop, sample, ?file=URL).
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
const {after, before, describe, it} = require('node:test');
const {chunks, launchBrowser, makeFlic, serve} = require('./support.js');

const [pageDir, recorder, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const samplesDir = path.resolve(__dirname, '../../samples');
const pageUrl = 'file://' + path.join(pageDir, 'index.html');
fs.mkdirSync(outDir, {recursive: true});

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// A new tab on `url`, its errors collected, ready when the player is.
async function openPage(url = pageUrl) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.bringToFront();  // display refreshes come to the visible tab only
  await page.goto(url);
  await page.waitForFunction(() => window.palomire && window.palomire.runs.length >= 1);
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function writeTemp(name, bytes) {
  const file = path.join(outDir, name);
  fs.writeFileSync(file, bytes);
  return file;
}

async function pickFile(page, file) {
  const input = await page.$('#file-input');
  await input.uploadFile(file);
}

async function waitForPaint(page, test) {
  try {
    await page.waitForFunction(`window.palomire.paints.some(${test})`, {timeout: 10000});
  } catch (error) {
    const seen = await page.evaluate(() => document.visibilityState + ' ' +
                                     JSON.stringify(window.palomire).slice(0, 2000));
    throw new Error(`${error.message}: no paint with ${test} in ${seen}`);
  }
}

function waitForExit(page, runs) {
  return page.waitForFunction((n) => window.palomire.runs.length >= n, {timeout: 10000}, runs);
}

async function screenshot(page, name) {
  await page.screenshot({path: path.join(outDir, name + '.png')});
}

function recordFrames(file, name) {
  const frames = path.join(outDir, 'frames-' + name);
  fs.rmSync(frames, {recursive: true, force: true});
  execFileSync(recorder, [file, '--passes', '1', '--frames', frames]);
  return frames;
}

// The recorder's picture of frame 1 as 8-bit RGBA, through ImageMagick.
function recorderFirstFrame(file) {
  const frames = recordFrames(file, path.basename(file));
  return execFileSync('convert', [path.join(frames, '00001.png'), '-depth', '8', 'rgba:-'],
                      {maxBuffer: 4 << 20});
}

// A 320x400 FLC from frames 40 to 44 of tall.flc, where its colours stand
// still. In tall.flc itself frame 2's palette is loaded right after frame 1 is
// presented, so frame 1 is never on screen in its own colours, on any host.
function stillTallFlc() {
  const frames = recordFrames(path.join(samplesDir, 'tall.flc'), 'tall.flc');
  const pngs = [40, 41, 42, 43, 44].map((n) => path.join(frames, String(n).padStart(5, '0') + '.png'));
  const out = path.join(outDir, 'tall-still.flc');
  execFileSync(path.join(path.dirname(recorder), 'palomire-make'), [out, ...pngs, '--speed', '300']);
  return out;
}

describe('the page', () => {
  it('opens on the program\'s usage screen, as text', async () => {
    const page = await openPage();
    const text = await page.$eval('#text-screen', (e) => e.textContent);
    assert.match(text, /^MCGA \+ Tweaked mode 320x400x256 Flic player V0\.95 beta\n/);
    assert.match(text, /\nUsage: PALOMIRE <filename> \[speed \(0-256\)\]\n$/);
    assert.equal(await page.$eval('#picture', (e) => e.hidden), true);
    await screenshot(page, 'usage');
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
      const page = await browser.newPage();
      await page.bringToFront();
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
      await page.waitForFunction(() => window.palomire && window.palomire.runs.length >= 1);
      await pickFile(page, flic);
      await page.waitForFunction(() => window.firstFrame, {timeout: 10000});
      const shown = await page.evaluate(() => window.firstFrame);
      assert.deepEqual([shown.width, shown.height], size);
      const rgba = Buffer.from(shown.rgba);
      assert.equal(rgba.length, expected.length);
      let differing = 0;
      for (let i = 0; i < rgba.length; i += 4) {
        if (rgba.compare(expected, i, i + 4, i, i + 4) !== 0) ++differing;
      }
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

  it('ends playback on a key, not on a modifier alone, shows the text screen and plays again',
     async () => {
       const page = await openPage();
       await page.click('[data-sample="/samples/tall.flc"]');
       await waitForPaint(page, (p) => p.frame >= 2);
       await screenshot(page, 'playing-tall.flc');
       await page.keyboard.press('Shift');
       await sleep(100);
       assert.equal(await page.evaluate(() => window.palomire.running), true);
       await page.keyboard.press('x');
       await waitForExit(page, 2);
       const run = await page.evaluate(() => window.palomire.runs[1]);
       assert.deepEqual(run, {args: ['/samples/tall.flc'], status: 0, text: ''});
       assert.equal(await page.$eval('#picture', (e) => e.hidden), true);
       assert.equal(await page.$eval('#text-mode', (e) => e.hidden), false);
       assert.equal(await page.$eval('#play-again', (e) => e.hidden), false);
       await screenshot(page, 'after-key');
       const paintsBefore = await page.evaluate(() => window.palomire.paints.length);
       await page.click('#play-again');
       await page.waitForFunction((n) => window.palomire.paints.length > n + 1, {}, paintsBefore);
       assert.equal(await page.evaluate(() => window.palomire.running), true);
       assert.deepEqual(page.errors, []);
       await page.close();
     });

  it('plays at speed 0, which never halts, and still paints and takes a key', async () => {
    const page = await openPage(pageUrl + '?speed=0');
    await page.click('[data-sample="/samples/tall.flc"]');
    await page.waitForFunction(() => window.palomire.paints.length >= 10, {timeout: 10000});
    const {presents, paints} = await page.evaluate(() => ({
      presents: window.palomire.presents.length, paints: window.palomire.paints.length}));
    assert.ok(presents > 4 * paints, `${presents} presentations, ${paints} paints`);
    await page.keyboard.press('Enter');
    await waitForExit(page, 2);
    assert.equal(await page.evaluate(() => window.palomire.runs[1].status), 0);
    await page.close();
  });

  const good = [[chunks.colour(0, [0, 0, 255])]];
  for (const {name, flic, message} of [
    {name: 'magic.fli', flic: {magic: 0x1234, frames: good}, message: 'FLIHead magic'},
    {name: 'height.flc', flic: {height: 300, frames: good}, message: 'Unsupported resolution'},
    {name: 'frame.flc', flic: {frameType: 0x1234, frames: good}, message: 'Framehead magic'},
    {name: 'chunk.flc', flic: {frames: [[{type: 99, data: Buffer.alloc(4)}]]},
     message: 'Wrong type'},
  ]) {
    it(`shows the message of a broken file: ${message}`, async () => {
      const page = await openPage();
      await pickFile(page, writeTemp(name, makeFlic(flic)));
      await waitForExit(page, 2);
      const text = await page.$eval('#text-screen', (e) => e.textContent);
      assert.equal(text, message + '\n');
      assert.equal(await page.$eval('#text-mode', (e) => e.hidden), false);
      if (message === 'Wrong type') await screenshot(page, 'broken-file');
      await page.close();
    });
  }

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

  it('goes full screen by its button and by double-click', async () => {
    const page = await openPage();
    await page.click('[data-sample="/samples/demo.fli"]');
    await waitForPaint(page, (p) => p.frame >= 1);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await screenshot(page, 'full-screen');
    await page.click('#stage', {count: 2});
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.close();
  });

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
      await page.waitForFunction(() => /Cannot load/.test(
          document.getElementById('status').textContent));
      assert.equal(await page.evaluate(() => window.palomire.runs.length), 1);
      await page.close();
    });
  });
});

describe('the player module', () => {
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
        wakeProgram: () => wake && wake(),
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
