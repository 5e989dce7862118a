// What the browser tests of the page share: the command line (PAGE_DIR,
// RECORDER, OUT_DIR), one browser, and ways to open the page, drive it and
// compare its pictures with the recorder's.
'use strict';

const assert = require('node:assert/strict');
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {after, before} = require('node:test');
const {launchBrowser} = require('./support.js');

const [pageDir, recorder, outDir] = process.argv.slice(2).map((p) => path.resolve(p));
const samplesDir = path.resolve(__dirname, '../../samples');
const pageUrl = 'file://' + path.join(pageDir, 'index.html');
fs.mkdirSync(outDir, {recursive: true});

// One browser for all the suites.
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser.close();
});

// The independent cases run this many at a time, each page in a browser
// context of its own (its own storage, settings and service workers).
const concurrency = Math.max(1, Math.min(4, Number(process.env.WEB_TEST_JOBS) ||
                                            os.availableParallelism() - 1));

// A new tab on `url`, its errors collected, ready when the player is; in a
// context of its own unless one is given, which goes when the tab closes.
async function openPage(url = pageUrl, given = null) {
  const context = given || await browser.createBrowserContext();
  const page = await context.newPage();
  if (!given) page.once('close', () => context.close().catch(() => {}));
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.bringToFront();  // display refreshes come to the visible tab only
  await page.goto(url);
  await page.waitForFunction(() => window.palomire && window.palomire.ready);
  return page;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Gives the keys to the program, as a user does with the setting.
async function programKeys(page) {
  await page.click('#program-keys');
  await page.waitForFunction(() => document.getElementById('program-keys').checked);
}

// Presses `key` and waits until the page has recorded where it went.
async function pressKey(page, key) {
  const seen = await page.evaluate(() => window.palomire.keys.length);
  await page.keyboard.press(key);
  await page.waitForFunction((n) => window.palomire.keys.length > n, {timeout: 10000}, seen);
  return page.evaluate((n) => window.palomire.keys[n], seen);
}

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

module.exports = {
  pageDir, recorder, outDir, samplesDir, pageUrl, browser: () => browser, concurrency,
  openPage, sleep, programKeys, pressKey, writeTemp, pickFile, waitForPaint, waitForExit, screenshot, recordFrames,
  pictureRgba, recorderFirstFrame, canvasRgba, differingPixels, control, press, dragSeekBar,
  waitSettled, noticeShows, stillTallFlc,
};
