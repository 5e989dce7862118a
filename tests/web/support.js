// What the browser tests and the web benchmarks share: finding and starting
// headless Chromium, a static server on the loopback, and small FLIC files.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const kBrowserNames = ['chromium-headless-shell', 'chromium', 'chromium-browser',
                       'google-chrome-stable', 'google-chrome'];

// PALOMIRE_CHROMIUM when set, else the first of the usual names on PATH.
function findChromium() {
  if (process.env.PALOMIRE_CHROMIUM) return process.env.PALOMIRE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of kBrowserNames) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no Chromium found: install chromium-headless-shell or set PALOMIRE_CHROMIUM');
}

// A browser of its own, with a new empty profile (puppeteer makes one), that
// reaches nothing but the pages it is given.
function launchBrowser(viewport = {width: 1024, height: 800}) {
  const executablePath = findChromium();
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update',
                '--disable-sync', '--disable-renderer-backgrounding',
                '--disable-background-timer-throttling'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root only
  return puppeteer.launch({
    executablePath,
    headless: path.basename(executablePath).includes('headless-shell') ? 'shell' : true,
    args,
    defaultViewport: viewport,
  });
}

// Serves `routes` ({'/prefix/': dir}) on 127.0.0.1 at a free port, with no
// headers beyond the content type.
function serve(routes) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                 '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json'};
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    for (const [prefix, dir] of Object.entries(routes)) {
      if (!url.pathname.startsWith(prefix)) continue;
      let name;
      try {
        name = decodeURIComponent(url.pathname.slice(prefix.length));
      } catch {
        break;  // not a name any file has
      }
      const file = path.join(dir, name);
      if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) break;
      response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
      response.end(fs.readFileSync(file));
      return;
    }
    response.writeHead(404);
    response.end();
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({server, base: `http://127.0.0.1:${server.address().port}`});
    });
  });
}

// A FLIC file: `frames` is a list of frames, each a list of chunks {type, data}.
function makeFlic({magic = 0xAF12, width = 320, height = 200, speed = 20, frameType = 0xF1FA,
                   frames}) {
  const parts = [];
  for (const chunks of frames) {
    const body = chunks.map(({type, data}) => {
      const head = Buffer.alloc(6);
      head.writeUInt32LE(6 + data.length, 0);
      head.writeUInt16LE(type, 4);
      return Buffer.concat([head, data]);
    });
    const head = Buffer.alloc(16);
    head.writeUInt32LE(16 + body.reduce((n, b) => n + b.length, 0), 0);
    head.writeUInt16LE(frameType, 4);
    head.writeUInt16LE(chunks.length, 6);
    parts.push(head, ...body);
  }
  const header = Buffer.alloc(128);
  header.writeUInt16LE(magic, 4);
  header.writeUInt16LE(frames.length, 6);
  header.writeUInt16LE(width, 8);
  header.writeUInt16LE(height, 10);
  header.writeUInt16LE(8, 12);
  header.writeInt32LE(speed, 16);
  header.writeUInt32LE(128, 80);
  const file = Buffer.concat([header, ...parts]);
  file.writeUInt32LE(file.length, 0);
  return file;
}

// Chunks of the kinds the tests need.
const chunks = {
  // COLOR_256 setting colour `index` to 8-bit red, green, blue.
  colour(index, [r, g, b]) {
    return {type: 4, data: Buffer.from([1, 0, index, 1, r, g, b])};
  },
  // DELTA_FLC that changes no line: the frame is presented, the picture stays.
  noChange() {
    return {type: 7, data: Buffer.from([0, 0])};
  },
  // BYTE_RUN of a picture `width` x `height` whose left half is colour `left`
  // and right half colour `right`.
  halves(width, height, left, right) {
    const runs = (count, colour) => {
      const packets = [];
      for (; count > 0; count -= Math.min(count, 127)) packets.push(Math.min(count, 127), colour);
      return packets;
    };
    const line = [...runs(Math.floor(width / 2), left), ...runs(width - Math.floor(width / 2), right)];
    const lines = Array.from({length: height}, () => [line.length / 2, ...line]);
    return {type: 15, data: Buffer.from(lines.flat())};
  },
};

module.exports = {findChromium, launchBrowser, serve, makeFlic, chunks};
