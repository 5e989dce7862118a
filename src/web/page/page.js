// The page around the player: takes files (picker, drop, samples, ?file=URL,
// the installed app's file handler), runs the program on one of them in turns
// at the display refreshes, paints the picture when it changed, and offers
// the page's own controls (pause, step, seek, speed), which never reach the
// program: they stop, scale or replay the clock its timer follows. The chunk
// panel shows the inspector's report of the file in step with playback.
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('picture');
  const context = canvas.getContext('2d');
  const outline = $('outline');
  const landing = $('landing');
  const ended = $('ended');
  const textScreen = $('text-screen');
  const fileInput = $('file-input');
  const notices = $('notices');
  const panel = $('panel');
  const seek = $('seek');

  // What happened on the page, newest last, for anyone who looks (the tests do).
  // `t` counts ticks of the 1 ms timer since it started, as the recorder's trace.
  const kKept = 4096;
  const record = window.palomire = {
    ready: false,
    running: false,
    presents: [],  // {t, ms, pass, frame, chunk, type}: the program copied the picture
    // {t, ms, pass, frame, chunk, complete}: the canvas showed a new picture;
    // pass, frame and chunk of the last presentation before it (a palette
    // shows at once, before its chunk is presented, as on a VGA).
    paints: [],
    runs: [],      // {args, status, text}
    notices: [],   // the lines the page said about its address or its files
    files: [],     // names in the list of files
    panelMs: 0,    // time spent keeping the chunk panel in step (the benchmarks read it)
    changed: null, // [left, top, right, bottom] of the outline last drawn
    stop: null,    // the program's last stop, one a step or seek passes on its way included
    wasmMemoryBytes: () => (player ? player.HEAPU8.length : 0),
  };
  function keep(list, item) {
    if (list.length >= kKept) list.splice(0, kKept / 2);
    list.push(item);
  }

  function timed(work) {
    const start = performance.now();
    work();
    record.panelMs += performance.now() - start;
  }

  function notice(text) {
    const line = document.createElement('p');
    line.textContent = text;
    notices.append(line);
    record.notices.push(text);
  }

  // ---- What the address asks for, bounded and checked before the program sees it.

  const kMostFiles = 64;
  const kLongestAddress = 2048;
  // The program's own rule takes more forms, but a page address says a
  // number: decimal, or $ and hexadecimal digits.
  const kSpeedForm = /^ ?[+-]?(\d{1,10}|\$[0-9A-Fa-f]{1,8})$/;
  const shown = (text) => (text.length > 40 ? text.slice(0, 40) + '…' : text);

  function readAddress() {
    const wanted = {files: [], speed: null};
    const params = new URLSearchParams(location.search);
    for (const [key, value] of params) {
      if (key === 'file') {
        if (value === '') {
          notice('An empty file= was passed over.');
        } else if (value.length > kLongestAddress) {
          notice(`A file= of ${value.length} characters was passed over (at most ${kLongestAddress}).`);
        } else if (wanted.files.length >= kMostFiles) {
          notice(`file=${shown(value)} was passed over: the page takes ${kMostFiles} files at most.`);
        } else {
          wanted.files.push(value);
        }
      } else if (key === 'speed') {
        if (wanted.speed !== null) {
          notice(`A second speed= (${shown(value)}) was passed over.`);
        } else if (!kSpeedForm.test(value)) {
          notice(`speed=${shown(value)} is not a number, so it was passed over: ` +
                 'each file plays at its own speed.');
        } else {
          wanted.speed = value.trim();
        }
      } else {
        notice(`"${shown(key)}" in the address means nothing to this page and was passed over.`);
      }
    }
    return wanted;
  }

  // A URI component decoded, or as it is when it is not well-formed.
  function decoded(text) {
    try {
      return decodeURIComponent(text);
    } catch {
      return text;
    }
  }

  // The name to show for a file at `address`: its last path segment.
  function nameOf(address) {
    const last = decoded(address.split(/[?#]/)[0].split('/').pop());
    return last === '' || last === '.' || last === '..' ? address : last;
  }

  // ---- The list of files.

  const files = [];  // {name, bytes} picked or dropped, {name, address}, or {name, sample}
  let current = -1;

  function addFiles(entries) {
    const first = files.length;
    for (const entry of entries) {
      entry.name = shown(entry.name || 'animation');
      files.push(entry);
    }
    showFiles();
    return first;
  }

  function showFiles() {
    const list = $('file-list');
    list.textContent = '';
    files.forEach((entry, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = entry.name;
      if (i === current) button.setAttribute('aria-current', 'true');
      button.addEventListener('click', () => playEntry(i));
      item.append(button);
      list.append(item);
    });
    $('files').hidden = files.length < 2;
    $('previous-file').disabled = current <= 0;
    $('next-file').disabled = current < 0 || current >= files.length - 1;
    record.files = files.map((entry) => entry.name);
  }

  // ---- The program's turns.

  let player = null;
  let speed = null;
  let queue = Promise.resolve();  // runs, one after the other
  let runArgs = null;
  let runName = '';
  let frameCount = 0;  // the program's, from the header it read
  let frameCountRead = false;  // by the run under way
  let waiter = null;        // ends the program's yield
  let waits = 0;            // yields so far: a wake-up scheduled for one ends only that one
  let atRefresh = false;
  let lastStop = {pass: 0, frame: 0, chunk: 0, type: 0, presented: 0, complete: false, t: 0};

  // What the program's yield lasts until, as the host says.
  const kNextRefresh = 0;
  const kWoken = 1;
  const kSoon = 2;

  function wake() {
    const resolve = waiter;
    waiter = null;
    if (resolve) resolve();
  }

  // The stop shown and the controls' state (palomire_state).
  function readState() {
    const at = player._palomire_state() / 8;
    const n = player.HEAPF64.subarray(at, at + 13);
    return {running: n[0] === 1, pass: n[1], frame: n[2], chunk: n[3], type: n[4],
            presented: n[5], framesDone: n[6], complete: n[7] === 1, t: n[8],
            paused: n[9] === 1, busy: n[10] === 1, speedStep: n[11], frameCount: n[12]};
  }

  // The program's next turn starts at the first display refresh at least
  // `delayMs` from now (while the tab is shown): it catches up with the
  // clock, and when it gives the thread back, what it changed is painted, in
  // time for that refresh. Held, it waits until the page changes something;
  // running ahead to a step's or a seek's target, it goes on as soon as the
  // page has answered. A key or a quit wakes it at once.
  function yieldToBrowser(until, delayMs) {
    if (until === kWoken) {
      paint(true);
      showControls();
    } else if (atRefresh) {
      paint(false);
    }
    const wait = ++waits;
    if (!atRefresh && until === kNextRefresh) {
      // A turn that did not start at a refresh (the first, or after a key):
      // what it changed shows at the next one, not when the program wakes.
      requestAnimationFrame(() => {
        if (wait === waits) paint(false);
      });
    }
    atRefresh = false;
    const fire = (refresh) => {
      if (wait !== waits) return;
      atRefresh = refresh;
      wake();
    };
    return new Promise((resolve) => {
      waiter = resolve;
      if (until === kWoken) return;
      if (until === kSoon) {
        setTimeout(() => fire(false), 0);
      } else if (document.hidden) {
        document.addEventListener('visibilitychange', () => fire(false), {once: true});
      } else if (delayMs >= 1) {
        setTimeout(() => requestAnimationFrame(() => fire(true)), delayMs);
      } else {
        requestAnimationFrame(() => fire(true));
      }
    });
  }

  function onStop(frameEnd, pass, frame, chunk, type, ticks, presented) {
    if (!frameCountRead) {
      frameCountRead = true;  // stops come after the header
      showFrameCount(readState());
    }
    lastStop = record.stop = {pass, frame, chunk, type, presented, complete: frameEnd, t: ticks};
    if (!frameEnd) keep(record.presents, {t: ticks, ms: performance.now(), pass, frame, chunk, type});
  }

  function paint(always) {
    if (player._palomire_take_picture()) {
      const width = player._palomire_width();
      const height = player._palomire_height();
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        fit();
      }
      const bytes = new Uint8ClampedArray(player.HEAPU8.buffer, player._palomire_pixels(),
                                          width * height * 4);
      context.putImageData(new ImageData(bytes, width, height), 0, 0);
      // Set only when they change: setting an attribute again costs a style pass.
      if (canvas.hidden) canvas.hidden = false;
      if (!landing.hidden) landing.hidden = true;
      const {t, pass, frame, chunk, complete} = lastStop;
      const shownAt = {t, ms: performance.now(), pass, frame, chunk, complete};
      keep(record.paints, shownAt);
      if (outlining) drawOutline();
      if (panelOpen) timed(showPalette);
      canvas.dispatchEvent(new CustomEvent('palomire-paint', {detail: shownAt}));
    } else if (!always) {
      return;
    }
    if (panelOpen) timed(showCurrentRow);
    // The bar's repaint costs the page as much as the picture's: during
    // playback it follows a few times a second, at a hold at once.
    const now = performance.now();
    if (always || now - positionShownAt >= kPositionEveryMs) {
      positionShownAt = now;
      showPosition();
    }
  }
  const kPositionEveryMs = 500;
  let positionShownAt = 0;

  // ---- Runs.

  async function runOnce(args, name) {
    runArgs = args;
    runName = name;
    lastStop = {pass: 0, frame: 0, chunk: 0, type: 0, presented: 0, complete: false, t: 0};
    ended.hidden = true;
    canvas.classList.remove('dimmed');
    if (outlining) outline.hidden = false;
    record.running = true;
    frameCountRead = false;
    showControls();
    const exit = await player.ccall('palomire_run', 'number', ['number', 'string', 'string'],
                                    [args.length, args[0] || '', args[1] || ''], {async: true});
    record.running = false;
    const text = player.UTF8ToString(player._palomire_text_screen());
    const run = {args, status: exit, text};
    keep(record.runs, run);
    if (nextRun === null) showEnd(run);
    document.dispatchEvent(new CustomEvent('palomire-exit', {detail: run}));
  }

  // Runs the program on `args` (paths in its file system); whatever runs now
  // ends first, and of the runs asked for meanwhile only the last one starts.
  let nextRun = null;
  function start(args, name) {
    if (!player) return;
    stopRun();
    nextRun = {args, name};
    queue = queue.then(() => {
      const run = nextRun;
      nextRun = null;
      return run ? runOnce(run.args, run.name) : null;
    }).catch((error) => {
      notice(String(error));
    });
  }

  function stopRun() {
    if (!record.running) return;
    player._palomire_quit();
    wake();
  }

  function showEnd(run) {
    $('ended-file').textContent = runName;
    textScreen.textContent = run.text;
    const broken = run.status !== 0 || run.text.trim() !== '';
    $('choose-another').hidden = !broken;
    canvas.classList.toggle('dimmed', !canvas.hidden);
    ended.hidden = false;
    landing.hidden = true;
    showControls();
  }

  function fsPath(i) {
    return '/files/' + i;
  }

  // Plays the file at `i` in the list: fetched first when it is an address.
  async function playEntry(i) {
    const entry = files[i];
    if (!entry || !player) return;
    current = i;
    showFiles();
    document.title = entry.name + ' – PALOMIRE';
    $('title').textContent = entry.name;
    let path = entry.sample;
    if (!path) {
      path = fsPath(i);
      if (entry.address && !entry.loaded) {
        if (!(await fetchEntry(entry, path)) || current !== i) return;
      } else if (entry.bytes) {
        player.FS.writeFile(path, entry.bytes);
        entry.bytes = null;  // the program's file system keeps it
        entry.loaded = true;
      }
    }
    reportFor = {path, name: entry.name};
    reportText = null;
    if (panelOpen) showReport();
    canvas.hidden = true;
    outline.hidden = true;
    if (document.activeElement) document.activeElement.blur();  // keys go to the player
    start(speed !== null ? [path, speed] : [path], entry.name);
  }

  async function fetchEntry(entry, path) {
    $('title').textContent = 'Loading ' + entry.name + '…';
    try {
      const response = await fetch(entry.address);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      player.FS.writeFile(path, new Uint8Array(await response.arrayBuffer()));
      entry.loaded = true;
      $('title').textContent = entry.name;
      return true;
    } catch (error) {
      $('title').textContent = entry.name;
      if (location.protocol === 'file:' && !/^https?:$/.test(protocolOf(entry.address))) {
        notice(`Cannot load ${shown(entry.address)}: a page opened from disk (file://) may ` +
               'not read other files. Serve the page folder instead, for instance with ' +
               '`python3 -m http.server` in it, and open http://localhost:8000/?file=… there.');
      } else if (location.protocol === 'file:') {
        notice(`Cannot load ${shown(entry.address)}: ${error.message}. A page opened from ` +
               'disk (file://) reads other sites only when they allow it; served (for ' +
               'instance with `python3 -m http.server`), it reads its own.');
      } else {
        notice(`Cannot load ${shown(entry.address)}: ${error.message}`);
      }
      return false;
    }
  }

  function protocolOf(address) {
    try {
      return new URL(address, location.href).protocol;
    } catch {
      return '';
    }
  }

  function playFiles(list) {
    const entries = Array.from(list, (file) => ({name: file.name, file}));
    if (entries.length === 0) return;
    Promise.all(entries.map(async (entry) => {
      entry.bytes = new Uint8Array(await entry.file.arrayBuffer());
      delete entry.file;
    })).then(() => playEntry(addFiles(entries)));
  }

  function playSample(path) {
    let i = files.findIndex((entry) => entry.sample === path);
    if (i < 0) i = addFiles([{name: path.split('/').pop(), sample: path}]);
    playEntry(i);
  }

  // ---- The controls: verbs of the controls core, after which the program
  // is woken to look at them.

  const kRates = [0.25, 0.5, 1, 2, 4];
  const kRateNames = ['×¼', '×½', '×1', '×2', '×4'];
  let rateIndex = 2;
  const kVerbs = {pause: 0, resume: 1, stepFrames: 2, stepChunks: 3, seekInPass: 4, restart: 5,
                  speedStep: 6};

  function verb(name, count = 0) {
    if (!player) return;
    player._palomire_control(kVerbs[name], count);
    wake();
    showControls();
  }

  const paused = () => record.running && readState().paused;
  const pause = () => verb('pause');
  const resume = () => verb('resume');
  const stepFrame = (by) => verb('stepFrames', by);
  const stepChunk = (by) => verb('stepChunks', by);
  const seekFrame = (frame) => verb('seekInPass', frame);

  function restart() {
    if (record.running) {
      verb('restart');
    } else if (runArgs) {
      start(runArgs, runName);
    }
  }

  function setRate(index) {
    rateIndex = Math.min(Math.max(index, 0), kRates.length - 1);
    verb('speedStep', rateIndex - 2);
  }

  function showControls() {
    const playPause = $('play-pause');
    playPause.setAttribute('aria-label', paused() || !record.running ? 'Play' : 'Pause');
    for (const id of ['play-pause', 'previous-frame', 'next-frame', 'previous-chunk', 'next-chunk',
                      'restart', 'seek']) {
      $(id).disabled = !runArgs;
    }
    $('slower').disabled = rateIndex === 0;
    $('faster').disabled = rateIndex === kRates.length - 1;
    $('rate').textContent = kRateNames[rateIndex];
    showPosition();
  }

  let seeking = false;  // the user holds the seek bar
  const positionText = $('position').appendChild(document.createTextNode(''));
  // The stop shown: while a step or seek is under way, the last one held.
  let position = {pass: 0, frame: 0, chunk: 0, type: 0, presented: 0, complete: false};
  function showPosition() {
    if (record.running) {
      position = readState();
      showFrameCount(position);
    }
    const {pass, frame, chunk, type} = position;
    if (frame > 0 && !seeking && seek.value !== String(frame)) seek.value = String(frame);
    const at = frame > 0 ? `frame ${frame}/${frameCount} · chunk ${chunk} ${chunkName(type)}` +
        (pass > 1 ? ` · pass ${pass}` : '') : 'frame –';
    if (positionText.data !== at) positionText.data = at;
  }

  // The seek bar spans the frame count, once the program has read it.
  function showFrameCount(state) {
    frameCount = state.frameCount;
    const max = String(Math.max(frameCount, 1));
    if (seek.max !== max) seek.max = max;
  }

  // The controls as the bar calls them, and whether a step or seek is over.
  window.palomire.control = {
    pause, resume, stepFrame, stepChunk, seekFrame, restart, setRate, paused,
    position: () => {
      const {pass, frame, chunk, type, presented, complete} = record.running ? readState() : position;
      return {pass, frame, chunk, type, presented, complete};
    },
    settled: () => record.running && nextRun === null && !readState().busy,
  };

  // ---- The chunk panel: palomire-info's lines, one row each, the rows of
  // the frame and chunk on screen marked.

  let panelOpen = false;
  let reportFor = null;  // {path, name} of the file played
  let reportText = null;  // its report, made when the panel is first shown for it
  let reportShown = null;
  let rows = [];  // rows[frame][chunk]: the row's element; chunk 0 is the frame's
  let currentRow = null;
  let currentFrameRow = null;
  const framesList = $('frames');
  const rowHeight = 15;  // px, as the stylesheet sets it
  let framesScroll = 0;
  let framesHeight = 0;
  framesList.addEventListener('scroll', () => {
    framesScroll = framesList.scrollTop;
  }, {passive: true});
  new ResizeObserver((entries) => {
    framesHeight = entries[entries.length - 1].contentRect.height;
  }).observe(framesList);

  const chunkNames = new Map();
  function chunkName(type) {
    if (!chunkNames.has(type)) {
      chunkNames.set(type, player.UTF8ToString(player._palomire_chunk_name(type)));
    }
    return chunkNames.get(type);
  }

  // The report through the functions themselves: ccall answers a promise
  // while the program waits in a turn.
  function inspect(path, name) {
    const encoder = new TextEncoder();
    const strings = [path, name].map((text) => {
      const bytes = encoder.encode(text);
      const at = player._malloc(bytes.length + 1);
      player.HEAPU8.set(bytes, at);
      player.HEAPU8[at + bytes.length] = 0;
      return at;
    });
    const text = player.UTF8ToString(player._palomire_inspect(strings[0], strings[1]));
    strings.forEach((at) => player._free(at));
    return text;
  }

  function showReport() {
    if (!reportFor) return;
    if (reportText === null) {
      reportText = inspect(reportFor.path, reportFor.name);
    }
    if (reportShown === reportText) return;
    reportShown = reportText;
    const head = [];
    const findings = $('findings');
    const frames = $('frames');
    findings.textContent = '';
    frames.textContent = '';
    rows = [];
    currentRow = currentFrameRow = null;
    let list = null;
    let frame = 0;
    let inFindings = false;
    let lines = 0;
    const framesPart = document.createDocumentFragment();
    for (const line of reportText.split('\n')) {
      if (line === '') continue;
      const frameLine = /^(frame (\d+)|ring frame)\s/.exec(line);
      const chunkLine = /^ {2}chunk (\d+)\s/.exec(line);
      if (frameLine && !inFindings) {
        frame = frameLine[2] ? Number(frameLine[2]) : 0;
        const item = document.createElement('li');
        const label = document.createElement(frame > 0 ? 'button' : 'span');
        label.className = 'frame-line';
        label.textContent = line;
        if (frame > 0) {
          label.type = 'button';
          label.dataset.frame = String(frame);
        }
        label.line = lines++;
        item.append(label);
        list = document.createElement('ol');
        item.append(list);
        framesPart.append(item);
        if (frame > 0) rows[frame] = [label];
      } else if (chunkLine && list && !inFindings) {
        const item = document.createElement('li');
        item.textContent = line.trim();
        item.line = lines++;
        list.append(item);
        if (frame > 0) rows[frame][Number(chunkLine[1])] = item;
      } else if (/^\d+ findings?:$|^no findings$/.test(line)) {
        inFindings = true;
        head.push(line);
      } else if (inFindings) {
        const item = document.createElement('li');
        item.textContent = line.trim();
        findings.append(item);
      } else {
        head.push(line);
      }
    }
    frames.append(framesPart);
    framesScroll = frames.scrollTop = 0;
    $('report-head').textContent = head.join('\n');
    showCurrentRow();
  }

  function showCurrentRow() {
    const {frame, chunk} = record.running ? readState() : position;
    const frameRow = rows[frame] ? rows[frame][0] : null;
    const row = rows[frame] ? rows[frame][chunk] || null : null;
    if (frameRow !== currentFrameRow) {
      if (currentFrameRow) currentFrameRow.classList.remove('current');
      if (frameRow) frameRow.classList.add('current');
      currentFrameRow = frameRow;
    }
    if (row === currentRow) return;
    if (currentRow) currentRow.removeAttribute('aria-current');
    if (row) {
      row.setAttribute('aria-current', 'true');
      // Kept in view from the rows' fixed height, without asking the page
      // for a layout at every picture.
      const top = row.line * rowHeight;
      if (top < framesScroll || top > framesScroll + framesHeight - rowHeight) {
        framesScroll = Math.max(0, top - framesHeight / 3);
        framesList.scrollTop = framesScroll;
      }
    }
    currentRow = row;
  }

  const paletteContext = $('palette').getContext('2d');
  const paletteImage = paletteContext.createImageData(16, 16);
  function showPalette() {
    const rgb = player.HEAPU8.subarray(player._palomire_palette(), player._palomire_palette() + 768);
    for (let i = 0; i < 256; ++i) {
      paletteImage.data[4 * i] = rgb[3 * i];
      paletteImage.data[4 * i + 1] = rgb[3 * i + 1];
      paletteImage.data[4 * i + 2] = rgb[3 * i + 2];
      paletteImage.data[4 * i + 3] = 255;
    }
    paletteContext.putImageData(paletteImage, 0, 0);
  }

  function openPanel(open) {
    panelOpen = open;
    panel.hidden = !open;
    $('chunks').setAttribute('aria-pressed', String(open));
    document.body.classList.toggle('with-panel', open);
    if (open) {
      showReport();
      if (player && canvas.width > 0 && !canvas.hidden) showPalette();
      showCurrentRow();
    }
    fit();
  }

  // The outline of what the last picture changed, over the canvas.
  let outlining = false;
  const outlineContext = outline.getContext('2d');
  function drawOutline() {
    const box = new Int32Array(player.HEAP32.buffer, player._palomire_changed(), 4);
    record.changed = Array.from(box);
    outlineContext.clearRect(0, 0, outline.width, outline.height);
    if (box[2] <= box[0]) return;
    const sx = outline.width / canvas.width;
    const sy = outline.height / canvas.height;
    outlineContext.strokeStyle = '#0f0';
    outlineContext.lineWidth = 2;
    outlineContext.strokeRect(box[0] * sx + 1, box[1] * sy + 1,
                              (box[2] - box[0]) * sx - 2, (box[3] - box[1]) * sy - 2);
  }

  // ---- Layout: the largest 4:3 box that fits the stage, 200 and 400 lines alike.

  function fit() {
    const width = Math.floor(Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
    const height = Math.floor(width * 3 / 4);
    canvas.style.width = outline.style.width = width + 'px';
    canvas.style.height = outline.style.height = height + 'px';
    const scale = window.devicePixelRatio || 1;
    outline.width = Math.round(width * scale);
    outline.height = Math.round(height * scale);
    if (outlining && player && !canvas.hidden) drawOutline();
  }
  new ResizeObserver(fit).observe(stage);

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // ---- Input.

  // Any key ends playback, as on the desktop, except on the page's controls;
  // modifiers alone are no keystroke.
  const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
                              'NumLock', 'ScrollLock', 'Fn', 'Hyper', 'Super', 'Unidentified']);
  const kControlCharacters = {Enter: 13, Escape: 27, Backspace: 8, Tab: 9};
  const onControl = (target) => target instanceof Element &&
      target.closest('button, input, label, a, select, textarea, [tabindex]') !== null;
  document.addEventListener('keydown', (event) => {
    if (!record.running || kModifiers.has(event.key)) return;
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (onControl(event.target)) return;
    if (!event.ctrlKey && !event.metaKey) event.preventDefault();  // browser shortcuts still work
    const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    const ascii = code > 0 && code < 128 ? code : (kControlCharacters[event.key] || 0);
    player._palomire_key(0, ascii);
    if (paused()) {
      resume();  // the program sees the key, and ends at the end of the frame
    } else {
      wake();
    }
  });

  const on = (id, handler) => $(id).addEventListener('click', handler);
  on('fullscreen', toggleFullscreen);
  function togglePause() {
    if (!record.running) {
      if (runArgs) start(runArgs, runName);
    } else if (paused()) {
      resume();
    } else {
      pause();
    }
  }
  on('play-pause', togglePause);
  on('previous-frame', () => stepFrame(-1));
  on('next-frame', () => stepFrame(1));
  on('previous-chunk', () => stepChunk(-1));
  on('next-chunk', () => stepChunk(1));
  on('restart', restart);
  on('slower', () => setRate(rateIndex - 1));
  on('faster', () => setRate(rateIndex + 1));
  on('chunks', () => openPanel(!panelOpen));
  on('play-again', () => {
    if (runArgs) start(runArgs, runName);
  });
  on('choose-another', () => fileInput.click());
  on('previous-file', () => playEntry(current - 1));
  on('next-file', () => playEntry(current + 1));
  $('outline-toggle').addEventListener('change', (event) => {
    outlining = event.target.checked;
    outline.hidden = !outlining;
    if (player) player._palomire_track_changes(outlining ? 1 : 0);
    outlineContext.clearRect(0, 0, outline.width, outline.height);
  });
  $('frames').addEventListener('click', (event) => {
    const row = event.target.closest('[data-frame]');
    if (row) seekFrame(Number(row.dataset.frame));
  });
  seek.addEventListener('pointerdown', () => {
    seeking = true;
  });
  seek.addEventListener('pointerup', () => {
    seeking = false;
  });
  seek.addEventListener('input', () => seekFrame(Number(seek.value)));

  // A click or tap on the picture pauses and resumes; a double click goes
  // full screen (and leaves the state as it was).
  stage.addEventListener('click', (event) => {
    if (record.running && [canvas, stage, outline].includes(event.target)) togglePause();
  });
  stage.addEventListener('dblclick', (event) => {
    if (!ended.contains(event.target) && !landing.contains(event.target)) toggleFullscreen();
  });
  fileInput.addEventListener('change', () => {
    playFiles(fileInput.files);
    fileInput.value = '';
  });
  for (const button of document.querySelectorAll('[data-sample]')) {
    button.addEventListener('click', () => playSample(button.dataset.sample));
  }
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    stage.classList.add('drop-target');
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) stage.classList.remove('drop-target');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('drop-target');
    const dropped = event.dataTransfer && event.dataTransfer.files;
    if (dropped) playFiles(dropped);
  });

  // ---- The installed app: works offline once opened, opens files from the desktop.

  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      notice('The page will not work offline: ' + error.message);
    });
  }
  function takeLaunchedFiles() {
    if (!('launchQueue' in window)) return;
    window.launchQueue.setConsumer(async (launch) => {
      const opened = await Promise.all(launch.files.map((handle) => handle.getFile()));
      playFiles(opened);
    });
  }

  const wanted = readAddress();
  speed = wanted.speed;

  createPalomire({yieldToBrowser, onStop}).then((module) => {
    player = module;
    player.FS.mkdir('/files');
    for (const control of document.querySelectorAll('[disabled]')) control.disabled = false;
    showControls();
    record.ready = true;
    document.dispatchEvent(new Event('palomire-ready'));
    takeLaunchedFiles();
    if (wanted.files.length > 0) {
      playEntry(addFiles(wanted.files.map((address) => ({name: nameOf(address), address}))));
    }
  });
})();
