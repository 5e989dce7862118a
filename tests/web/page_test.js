// The web page in headless Chromium: pictures read back from the canvas
// against the native recorder's frames, pacing, keys, the end screen, the
// controls and the chunk panel, the ways a file reaches the page (picker,
// drop, sample, ?file=URL), what the page does with a hostile address, its
// layout at a phone's and a laptop's size, and the installed app.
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
async function openPage(url = pageUrl, context = browser) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.bringToFront();  // display refreshes come to the visible tab only
  await page.goto(url);
  await page.waitForFunction(() => window.palomire && window.palomire.ready);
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

function recordFrames(file, name, options = []) {
  const frames = path.join(outDir, 'frames-' + name);
  fs.rmSync(frames, {recursive: true, force: true});
  execFileSync(recorder, [file, '--passes', '1', '--frames', frames, ...options]);
  return frames;
}

// One of the recorder's pictures as 8-bit RGBA, through ImageMagick: frame
// `n`, or presentation `n` of a folder written with --every-chunk.
function pictureRgba(frames, n) {
  return execFileSync('convert', [path.join(frames, String(n).padStart(5, '0') + '.png'),
                                  '-depth', '8', 'rgba:-'], {maxBuffer: 4 << 20});
}

function recorderFirstFrame(file) {
  return pictureRgba(recordFrames(file, path.basename(file)), 1);
}

async function canvasRgba(page) {
  return Buffer.from(await page.$eval('#picture', (canvas) => Array.from(
      canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data)));
}

function differingPixels(rgba, expected) {
  assert.equal(rgba.length, expected.length, 'picture sizes differ');
  let differing = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba.compare(expected, i, i + 4, i, i + 4) !== 0) ++differing;
  }
  return differing;
}

// A control found by its accessible name, as a screen reader names it.
const control = (page, name) => page.$(`::-p-aria(${name})`);
async function press(page, name) {
  const handle = await control(page, name);
  assert.ok(handle, `no control named "${name}"`);
  await handle.click();
}

// The seek bar set to `frame` as a user drags it: its value is the frame number.
function dragSeekBar(page, frame) {
  return page.$eval('::-p-aria(Seek)', (seek, value) => {
    seek.value = String(value);
    seek.dispatchEvent(new Event('input', {bubbles: true}));
  }, frame);
}

// Waits until a step or seek is over and the page holds what `test` says.
async function waitSettled(page, test = () => true) {
  await page.waitForFunction((source) => {
    const control = window.palomire.control;
    return control.settled() && new Function('p', 'return ' + source)(control.position());
  }, {timeout: 10000}, `(${test})(p)`);
}

const noticeShows = (page, pattern) => page.waitForFunction(
    (source) => new RegExp(source).test(document.getElementById('notices').textContent),
    {timeout: 10000}, pattern.source);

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

  it('ends playback on a key, not on a modifier alone, keeps the picture dimmed and plays again',
     async () => {
       const page = await openPage();
       await page.click('[data-sample="/samples/tall.flc"]');
       await waitForPaint(page, (p) => p.frame >= 2);
       assert.match(await page.title(), /^tall\.flc\b/);
       await screenshot(page, 'playing-tall.flc');
       await page.keyboard.press('Shift');
       await sleep(100);
       assert.equal(await page.evaluate(() => window.palomire.running), true);
       await page.keyboard.press('x');
       await waitForExit(page, 1);
       const run = await page.evaluate(() => window.palomire.runs[0]);
       assert.deepEqual(run, {args: ['/samples/tall.flc'], status: 0, text: ''});
       // The last picture stays, dimmed, under the end screen.
       assert.equal(await page.$eval('#picture', (e) => e.hidden), false);
       assert.equal(await page.$eval('#picture', (e) => e.classList.contains('dimmed')), true);
       const rgba = await canvasRgba(page);
       let lit = 0;
       for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0) ++lit;
       assert.ok(lit > rgba.length / 8, `only ${lit} pixels are not black`);
       const end = await page.$eval('#ended', (e) => ({hidden: e.hidden, text: e.innerText}));
       assert.equal(end.hidden, false);
       assert.match(end.text, /tall\.flc\s+Stopped/);
       assert.equal(await control(page, 'Choose another file'), null);
       await screenshot(page, 'after-key');
       const paintsBefore = await page.evaluate(() => window.palomire.paints.length);
       await press(page, 'Play again');
       await page.waitForFunction((n) => window.palomire.paints.length > n + 1, {}, paintsBefore);
       assert.equal(await page.evaluate(() => window.palomire.running), true);
       assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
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

  const good = [[chunks.colour(0, [0, 0, 255])]];
  for (const {name, flic, message, finding} of [
    {name: 'magic.fli', flic: {magic: 0x1234, frames: good}, message: 'FLIHead magic',
     finding: 'at 4: bad-magic: '},
    {name: 'height.flc', flic: {height: 300, frames: good}, message: 'Unsupported resolution',
     finding: 'at 8: unsupported-picture: '},
    {name: 'frame.flc', flic: {frameType: 0x1234, frames: good}, message: 'Framehead magic',
     finding: 'at 128, frame 1: bad-frame-type: '},
    {name: 'chunk.flc', flic: {frames: [[{type: 99, data: Buffer.alloc(4)}]]},
     message: 'Wrong type', finding: 'at 144, frame 1, chunk 1: unknown-chunk-type: '},
  ]) {
    it(`shows the message of a broken file: ${message}`, async () => {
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
      const findings = await page.$$eval('#findings li', (list) => list.map((e) => e.textContent));
      assert.equal(findings.length, 1);
      assert.ok(findings[0].startsWith(finding), findings[0]);
      assert.match(findings[0], new RegExp(`the player stops with "${message}"`));
      if (message === 'Wrong type') await screenshot(page, 'broken-file');
      await page.close();
    });
  }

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

  it('goes full screen by its button and by double-click', async () => {
    const page = await openPage();
    await page.click('[data-sample="/samples/demo.fli"]');
    await waitForPaint(page, (p) => p.frame >= 1);
    await press(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement?.id === 'stage');
    await screenshot(page, 'full-screen');
    await page.click('#stage', {count: 2});
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.close();
  });

  describe('the controls', () => {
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
        // Restart holds at the first presentation, frame 1's palette on a black picture.
        {what: 'Restart', frame: 1, presented: 1},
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
          text: e.textContent, frame: e.closest('ol').previousElementSibling.dataset.frame}));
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

    it('keeps keys for the program except on a control', async () => {
      const page = await openPage();
      await page.click('[data-sample="/samples/demo.fli"]');
      await waitForPaint(page, (p) => p.frame >= 1);
      await page.focus('::-p-aria(Next frame)');
      await page.keyboard.press('x');
      await sleep(200);
      assert.equal(await page.evaluate(() => window.palomire.running), true);
      await page.$eval('::-p-aria(Next frame)', (e) => e.blur());
      await page.keyboard.press('x');
      await waitForExit(page, 1);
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

  describe('the layout', () => {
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
        await page.close();
      });
    }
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
         const context = await browser.createBrowserContext();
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
});
