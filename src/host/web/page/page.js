// The page around the player: takes a file (picker, drop, sample, ?file=URL),
// runs the program on it in turns at the display refreshes, paints the picture
// when it changed, and shows the text screen when the program is done.
(function () {
  'use strict';

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d');
  const textMode = document.getElementById('text-mode');
  const textScreen = document.getElementById('text-screen');
  const playAgain = document.getElementById('play-again');
  const fileInput = document.getElementById('file-input');
  const status = document.getElementById('status');
  const params = new URLSearchParams(location.search);
  const speed = params.get('speed');  // the program's second argument, when given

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
    wasmMemoryBytes: () => (player ? player.HEAPU8.length : 0),
  };
  function keep(list, item) {
    if (list.length >= kKept) list.splice(0, kKept / 2);
    list.push(item);
  }

  let player = null;
  let where = {pass: 0, frame: 0, chunk: 0, complete: false};
  let queue = Promise.resolve();  // runs, one after the other
  let lastArgs = null;
  let droppedPath = null;

  function showGraphics(graphics) {
    canvas.hidden = !graphics;
    textMode.hidden = graphics;
  }

  // The largest 4:3 box that fits: 200 and 400 lines alike.
  function fit() {
    const width = Math.floor(Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
    canvas.style.width = width + 'px';
    canvas.style.height = Math.floor(width * 3 / 4) + 'px';
  }
  new ResizeObserver(fit).observe(stage);

  // The program runs in turns that start at the page's display refreshes
  // (while the tab is shown): it sleeps until the refresh at or after the
  // moment it waits for, `delayMs` from now (below 0: until woken), catches
  // up with the clock, and when it gives the thread back, what it changed is
  // painted, in time for that refresh. A key or a quit wakes it at once.
  let atRefresh = false;
  let wakeProgram = null;
  function yieldToBrowser(delayMs) {
    if (atRefresh) paint();
    atRefresh = false;
    return new Promise((resolve) => {
      let timer = null;
      wakeProgram = () => {
        wakeProgram = null;
        clearTimeout(timer);
        resolve();
      };
      const atNextRefresh = () => requestAnimationFrame(() => {
        if (!wakeProgram) return;  // woken already
        wakeProgram = null;
        atRefresh = true;
        resolve();
      });
      if (document.hidden) {
        document.addEventListener('visibilitychange', () => wakeProgram && wakeProgram(),
                                  {once: true});
      } else if (delayMs >= 1) {
        timer = setTimeout(atNextRefresh, delayMs);
      } else if (delayMs >= 0) {
        atNextRefresh();
      }
    });
  }

  function paint() {
    if (!player._palomire_take_picture()) return;
    const width = player._palomire_width();
    const height = player._palomire_height();
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const bytes = new Uint8ClampedArray(player.HEAPU8.buffer, player._palomire_pixels(),
                                        width * height * 4);
    context.putImageData(new ImageData(bytes, width, height), 0, 0);
    const shown = Object.assign({t: player._palomire_ticks(), ms: performance.now()}, where);
    keep(record.paints, shown);
    canvas.dispatchEvent(new CustomEvent('palomire-paint', {detail: shown}));
  }

  async function runOnce(args, file) {
    if (file) {
      if (droppedPath) player.FS.unlink(droppedPath);
      droppedPath = '/files/' + (file.name.replace(/[\/\\]/g, '_') || 'animation');
      player.FS.writeFile(droppedPath, file.bytes);
      args = [droppedPath];
    }
    if (speed !== null && args.length === 1) args = args.concat([speed]);
    lastArgs = args;
    playAgain.hidden = true;
    where = {pass: 0, frame: 0, chunk: 0, complete: false};
    record.running = true;
    const exit = await player.ccall('palomire_run', 'number', ['number', 'string', 'string'],
                                    [args.length, args[0] || '', args[1] || ''], {async: true});
    record.running = false;
    const text = player.UTF8ToString(player._palomire_text_screen());
    textScreen.textContent = text;
    showGraphics(false);
    playAgain.hidden = args.length === 0;
    const run = {args, status: exit, text};
    keep(record.runs, run);
    document.dispatchEvent(new CustomEvent('palomire-exit', {detail: run}));
  }

  // Plays `args` (a path in the player's file system) or `file` ({name, bytes});
  // whatever plays now ends first.
  function play(args, file) {
    if (!player) return;
    if (record.running) player._palomire_quit();
    status.textContent = '';
    if (document.activeElement) document.activeElement.blur();  // keys go to the player
    queue = queue.then(() => runOnce(args, file)).catch((error) => {
      status.textContent = String(error);
    });
  }

  async function playFile(file) {
    play(null, {name: file.name, bytes: new Uint8Array(await file.arrayBuffer())});
  }

  async function playAddress(address) {
    const name = decodeURIComponent(address.split(/[?#]/)[0].split('/').pop()) || 'animation';
    status.textContent = 'Loading ' + name + '…';
    try {
      const response = await fetch(address);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      play(null, {name, bytes: new Uint8Array(await response.arrayBuffer())});
    } catch (error) {
      status.textContent = 'Cannot load ' + address + ': ' + error.message;
    }
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // Any key ends playback, as on the desktop; modifiers alone are no keystroke.
  const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
                              'NumLock', 'ScrollLock', 'Fn', 'Hyper', 'Super', 'Unidentified']);
  const kControlCharacters = {Enter: 13, Escape: 27, Backspace: 8, Tab: 9};
  document.addEventListener('keydown', (event) => {
    if (!record.running || kModifiers.has(event.key)) return;
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (!event.ctrlKey && !event.metaKey) event.preventDefault();  // browser shortcuts still work
    const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
    const ascii = code > 0 && code < 128 ? code : (kControlCharacters[event.key] || 0);
    player._palomire_key(0, ascii);
  });

  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);
  stage.addEventListener('dblclick', (event) => {
    if (!textMode.contains(event.target)) toggleFullscreen();  // there it selects a word
  });
  playAgain.addEventListener('click', () => play(lastArgs));
  fileInput.addEventListener('change', () => {
    if (fileInput.files.length > 0) playFile(fileInput.files[0]);
    fileInput.value = '';
  });
  for (const button of document.querySelectorAll('[data-sample]')) {
    button.addEventListener('click', () => play([button.dataset.sample]));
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
    const files = event.dataTransfer && event.dataTransfer.files;
    if (files && files.length > 0) playFile(files[0]);
  });

  createPalomire({
    yieldToBrowser,
    wakeProgram: () => wakeProgram && wakeProgram(),
    onVideoMode: showGraphics,
    onPresent(pass, frame, chunk, type, ticks) {
      where = {pass, frame, chunk, complete: false};
      keep(record.presents, {t: ticks, ms: performance.now(), pass, frame, chunk, type});
    },
    onFrameDone() {
      where = Object.assign({}, where, {complete: true});
    },
  }).then((module) => {
    player = module;
    player.FS.mkdir('/files');
    for (const control of document.querySelectorAll('[disabled]')) control.disabled = false;
    record.ready = true;
    document.dispatchEvent(new Event('palomire-ready'));
    play([]);  // without a file the program shows its usage screen
    const address = params.get('file');
    if (address) playAddress(address);
  });
})();
