// The web player's figures, beside the native ones:
//   - palomire-record at speed 0 compiled to WebAssembly, under Node.js,
//     against the native palomire-record (frames per second, fastest run);
//   - the page (from file://) opened to its first picture of a sample;
//   - the page's memory: JS heap and WebAssembly memory, also with the
//     chunk panel open, and the time the panel takes to keep in step;
//   - the chunk panel of a frame of 65535 chunks: opened at a hold to its
//     rows, the longest the page's thread went without a display refresh;
//   - CPU of the page playing samples/demo.fli in a 960x720 canvas against
//     the desktop window's (960x720 under Xvfb).
//
//   node bench/web.js WEB_BUILD NATIVE_BUILD      (make bench-web)
//
// FRAMES (default 100000) frames per throughput run, RUNS (default 5) runs,
// SECONDS_EACH (default 10) seconds of playing for the CPU figures.
'use strict';

const {execFileSync, spawn} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {launchBrowser, makeFlic, chunks} = require('../tests/web/support.js');

const root = path.resolve(__dirname, '..');
const [webBuild, nativeBuild] = process.argv.slice(2).map((p) => path.resolve(p));
const framesWanted = Number(process.env.FRAMES || 100000);
const runs = Number(process.env.RUNS || 5);
const seconds = Number(process.env.SECONDS_EACH || 10);
const samples = ['demo.fli', 'tall.flc'].map((name) => path.join(root, 'samples', name));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function fastestSeconds(command, args) {
  let best = Infinity;
  for (let r = 0; r < runs; ++r) {
    const start = process.hrtime.bigint();
    execFileSync(command, args, {stdio: 'ignore'});
    best = Math.min(best, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return best;
}

function throughput() {
  console.log(`\nThroughput at speed 0, ${framesWanted} frames or more, fastest of ${runs}`);
  console.log('file'.padEnd(12), 'native'.padStart(14), 'wasm (Node)'.padStart(14), 'ratio'.padStart(7));
  for (const file of samples) {
    const frameCount = fs.readFileSync(file).readUInt16LE(6);
    const passes = Math.ceil(framesWanted / frameCount);
    const frames = passes * frameCount;
    const args = [file, '0', '--passes', String(passes)];
    const native = frames / fastestSeconds(path.join(nativeBuild, 'palomire-record'), args);
    const wasm = frames / fastestSeconds(process.execPath,
                                         [path.join(webBuild, 'palomire-record.js'), ...args]);
    console.log(path.basename(file).padEnd(12), `${native.toFixed(0)} f/s`.padStart(14),
                `${wasm.toFixed(0)} f/s`.padStart(14), (wasm / native).toFixed(2).padStart(7));
  }
}

// CPU seconds (user + system) of a process and all its descendants, in all
// and by Chromium's process type (--type=renderer, gpu-process, …).
function treeCpuSeconds(pid) {
  const tick = 100;  // USER_HZ
  const children = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const parent = Number(fields[1]);
    if (!children.has(parent)) children.set(parent, []);
    children.get(parent).push(Number(entry));
    cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
  }
  const byType = {all: 0};
  const todo = [pid];
  while (todo.length > 0) {
    const p = todo.pop();
    let type = 'main';
    try {
      const match = /--type=([\w-]+)/.exec(fs.readFileSync(`/proc/${p}/cmdline`, 'latin1'));
      if (match) type = match[1];
    } catch {
      // gone
    }
    byType.all += cpu.get(p) || 0;
    byType[type] = (byType[type] || 0) + (cpu.get(p) || 0);
    todo.push(...(children.get(p) || []));
  }
  return byType;
}

// Percent of one core over `ms`, in all and by process type.
async function cpuPercentOver(pid, ms) {
  const before = treeCpuSeconds(pid);
  await sleep(ms);
  const after = treeCpuSeconds(pid);
  const percent = {};
  for (const type of Object.keys(after)) {
    percent[type] = 100 * (after[type] - (before[type] || 0)) / (ms / 1000);
  }
  return percent;
}

// A tab whose stage is 960x720 below and above the page's bars.
async function openSizedPage(browser, url) {
  const page = await browser.newPage();
  await page.bringToFront();
  await page.goto(url);
  await page.waitForFunction(() => window.palomire && window.palomire.ready);
  const bars = await page.evaluate(() => document.body.clientHeight -
                                         document.getElementById('stage').clientHeight);
  await page.setViewport({width: 960, height: 720 + bars});
  return page;
}

async function thePage() {
  const url = 'file://' + path.join(webBuild, 'page', 'index.html');
  const browser = await launchBrowser();
  console.log(`\nThe page (${path.basename(browser.process().spawnfile)}, ` +
              `${await browser.version()}), opened from file://`);
  const opened = [];
  for (let r = 0; r < runs; ++r) {
    const page = await browser.newPage();
    await page.bringToFront();
    await page.evaluateOnNewDocument(() => {
      document.addEventListener('palomire-ready', () => {
        window.readyMs = performance.now();
        document.querySelector('[data-sample="/samples/demo.fli"]').click();
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => window.palomire.paints.some((p) => p.frame === 1 && p.complete));
    opened.push(await page.evaluate(() => {
      const paints = window.palomire.paints;
      return {ready: window.readyMs, first: paints[0].ms,
              frame1: paints.find((p) => p.frame === 1 && p.complete).ms};
    }));
    await page.close();
  }
  const m = (key) => median(opened.map((o) => o[key])).toFixed(0);
  console.log(`opened to player ready: ${m('ready')} ms; to the first picture: ${m('first')} ms; ` +
              `to frame 1 complete: ${m('frame1')} ms (2 chunks of demo.fli at 70 ms each ` +
              `included), median of ${runs}`);

  const page = await openSizedPage(browser, url);
  await sleep(1000);
  const idle = await cpuPercentOver(browser.process().pid, 5000);
  console.log(`CPU, the page open on its landing: ${idle.all.toFixed(1)}% of a core`);
  await page.click('[data-sample="/samples/demo.fli"]');
  await sleep(3000);
  const box = await page.$eval('#picture', (c) => `${c.clientWidth}x${c.clientHeight}`);
  const cpu = await cpuPercentOver(browser.process().pid, seconds * 1000);
  const metrics = await page.metrics();
  const wasm = await page.evaluate(() => window.palomire.wasmMemoryBytes());
  const mb = (bytes) => (bytes / (1 << 20)).toFixed(1) + ' MiB';
  console.log(`memory after ${3 + seconds} s of demo.fli: JS heap ${mb(metrics.JSHeapUsedSize)} used ` +
              `of ${mb(metrics.JSHeapTotalSize)}, WebAssembly ${mb(wasm)}: ` +
              `${mb(metrics.JSHeapTotalSize + wasm)} in all`);
  const paints = await page.evaluate(() => window.palomire.paints.length);
  const parts = Object.entries(cpu).filter(([type]) => type !== 'all')
      .map(([type, value]) => `${type} ${value.toFixed(1)}%`).join(', ');
  console.log(`CPU, demo.fli in a ${box} canvas: ${cpu.all.toFixed(1)}% of a core, all of the ` +
              `browser's processes (${parts}; software compositing, --disable-gpu); ` +
              `${paints} paints`);
  // Headless tabs are never hidden: the page is told it is, as a browser would.
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', {get: () => true, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await sleep(500);
  const hidden = await cpuPercentOver(browser.process().pid, seconds * 1000);
  console.log(`CPU, the same tab hidden: ${hidden.all.toFixed(1)}% of a core`);
  await page.evaluate(() => {
    delete document.hidden;
    document.dispatchEvent(new Event('visibilitychange'));
  });

  // The chunk panel open beside the picture, kept in step with playback.
  await page.setViewport({width: 960 + 600, height: page.viewport().height});
  await page.click('#chunks');
  await sleep(3000);
  const withPanel = await cpuPercentOver(browser.process().pid, seconds * 1000);
  const before = await page.evaluate(() => ({ms: window.palomire.panelMs,
                                             presents: window.palomire.presents.length}));
  await sleep(seconds * 1000);
  const upkeep = await page.evaluate((b) => ({ms: window.palomire.panelMs - b.ms,
                                              presents: window.palomire.presents.length - b.presents,
                                              paints: window.palomire.paints.length}), before);
  const panelMetrics = await page.metrics();
  const panelWasm = await page.evaluate(() => window.palomire.wasmMemoryBytes());
  const panelBox = await page.$eval('#picture', (c) => `${c.clientWidth}x${c.clientHeight}`);
  console.log(`CPU, demo.fli in a ${panelBox} canvas with the chunk panel open: ` +
              `${withPanel.all.toFixed(1)}% of a core`);
  console.log(`memory with the panel open: JS heap ${mb(panelMetrics.JSHeapUsedSize)} used of ` +
              `${mb(panelMetrics.JSHeapTotalSize)}, WebAssembly ${mb(panelWasm)}: ` +
              `${mb(panelMetrics.JSHeapTotalSize + panelWasm)} in all`);
  console.log(`keeping the panel in step: ${(upkeep.ms / Math.max(upkeep.presents, 1)).toFixed(3)} ms ` +
              `a presentation (${upkeep.ms.toFixed(1)} ms over ${upkeep.presents} presentations)`);
  await page.close();
  await manyChunksPanel(browser, url);
  await browser.close();
}

// A frame of 65535 chunks (then one of one), paused, and the panel opened:
// how long until its rows show, and the longest gap between two display
// refreshes meanwhile (the page's longest task, and a refresh more).
async function manyChunksPanel(browser, url) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'palomire-web-bench-'));
  const file = path.join(work, '65535-chunks.flc');
  const many = Array.from({length: 65534}, () => chunks.noChange());
  fs.writeFileSync(file, makeFlic({speed: 0, frames: [[chunks.colour(0, [0, 0, 255]), ...many],
                                                      [chunks.colour(0, [255, 0, 0])]]}));
  const results = [];
  for (let r = 0; r < runs; ++r) {
    const page = await browser.newPage();
    await page.bringToFront();
    await page.goto(url);
    await page.waitForFunction(() => window.palomire && window.palomire.ready);
    await (await page.$('#file-input')).uploadFile(file);
    await page.waitForFunction(() => window.palomire.paints.length > 0);
    await page.click('#play-pause');
    await page.waitForFunction(() => window.palomire.control.settled());
    results.push(await page.evaluate(() => new Promise((resolve) => {
      const start = performance.now();
      let last = start;
      let gap = 0;
      const look = () => {
        const now = performance.now();
        gap = Math.max(gap, now - last);
        last = now;
        if (document.getElementById('panel').getAttribute('aria-busy') === 'false') {
          resolve({shown: now - start, gap});
        } else {
          requestAnimationFrame(look);
        }
      };
      requestAnimationFrame(look);
      document.getElementById('chunks').click();
    })));
    await page.close();
  }
  fs.rmSync(work, {recursive: true, force: true});
  const m = (key) => median(results.map((result) => result[key])).toFixed(0);
  console.log(`the chunk panel of a frame of 65535 chunks, opened at a hold: rows shown after ` +
              `${m('shown')} ms; longest time between display refreshes meanwhile ${m('gap')} ms ` +
              `(median of ${runs})`);
}

// Xvfb, the player and the folder go on every way out: a failure here would
// otherwise leave them behind and keep Node.js waiting for them.
async function theWindow() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'palomire-web-bench-'));
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', fs.openSync(path.join(work, 'd'), 'w')]});
  let failed = null;
  xvfb.on('error', (error) => {
    failed = error;
  });
  let player = null;
  try {
    let display = '';
    const deadline = Date.now() + 10000;
    while (!display) {
      if (failed || xvfb.exitCode !== null || Date.now() > deadline) {
        throw new Error('Xvfb did not start' + (failed ? ': ' + failed.message : ''));
      }
      await sleep(100);
      display = fs.readFileSync(path.join(work, 'd'), 'utf8').trim();
    }
    player = spawn(path.join(nativeBuild, 'palomire'), [samples[0]],
                   {env: Object.assign({}, process.env, {DISPLAY: ':' + display}), stdio: 'ignore'});
    await sleep(3000);
    const cpu = await cpuPercentOver(player.pid, seconds * 1000);
    console.log(`CPU, demo.fli in the desktop window (960x720, Xvfb): ${cpu.all.toFixed(1)}% of a core`);
  } finally {
    if (player) player.kill('SIGTERM');
    xvfb.kill('SIGTERM');
    fs.rmSync(work, {recursive: true, force: true});
  }
}

(async () => {
  console.log(`machine: ${os.cpus().length} CPUs, ${os.cpus()[0].model}, load ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  throughput();
  await thePage();
  await theWindow();
})();
