// The page around the player: takes files, runs the program on one of them
// in turns at the display refreshes, paints the picture when it changed,
// shows the end screen, and ties the picture, the controls, the chunk panel,
// the list of files and the setting of every picture size together
// (picture.js, controls.js, panel.js, files.js, any_size.js; the player
// itself is player.js).
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const landing = $('landing');
  const ended = $('ended');
  const fileInput = $('file-input');
  const stage = $('stage');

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
    keys: [],      // {key, to}: where each key went (program, controls, control, browser, none)
    notices: [],   // the lines the page said about its address or its files
    files: [],     // names in the list of files
    panelMs: 0,    // time spent keeping the chunk panel in step (the benchmarks read it)
    changed: null, // [left, top, right, bottom] of the outline last drawn
    // {t, pass, frame, chunk, type, presented, complete}: the program's last
    // stop, one a step or seek passes on its way included
    stop: null,
    wasmMemoryBytes: () => (player ? player.memoryBytes() : 0),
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
    $('notices').append(line);
    record.notices.push(text);
  }

  let player = null;
  let picture = null;
  let controls = null;
  let panel = null;
  let files = null;
  let anySize = null;
  let speed = null;

  // ---- The program's turns.

  let waiter = null;  // ends the program's yield
  let waits = 0;      // yields so far: a wake-up scheduled for one ends only that one
  let atRefresh = false;
  let lastStop = null;

  function wake() {
    const resolve = waiter;
    waiter = null;
    if (resolve) resolve();
  }

  // The program's next turn starts at the first display refresh at least
  // `delayMs` from now (while the tab is shown): it catches up with the
  // clock, and when it gives the thread back, what it changed is painted, in
  // time for that refresh. Held ("woken"), it waits until the page changes
  // something; running ahead to a step's or a seek's target ("soon"), it
  // goes on as soon as the page has answered. A key or a quit wakes it at once.
  function onYield(until, delayMs) {
    if (until === 'woken') {
      paint(true);
      controls.show();
    } else if (atRefresh) {
      paint(false);
    }
    const wait = ++waits;
    if (!atRefresh && until === 'next-refresh') {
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
      if (until === 'woken') return;
      if (until === 'soon') {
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

  function onStop(stop) {
    // The first stop of a run comes after the header, with its frame count.
    if (lastStop === null) controls.showFrameCount();
    lastStop = stop;
    const {ticks: t, pass, frame, chunk, type, presentation: presented, frameEnd: complete} = stop;
    record.stop = {t, pass, frame, chunk, type, presented, complete};
    if (!complete) keep(record.presents, {t, ms: performance.now(), pass, frame, chunk, type});
  }

  function paint(always) {
    if (picture.paint()) {
      const {ticks: t, pass, frame, chunk, frameEnd: complete} = lastStop || {};
      const shownAt = {t, ms: performance.now(), pass, frame, chunk, complete};
      keep(record.paints, shownAt);
      if (!landing.hidden) landing.hidden = true;
      panel.showPalette(player.palette());
      picture.canvas.dispatchEvent(new CustomEvent('palomire-paint', {detail: shownAt}));
    } else if (!always) {
      return;
    }
    if (panel.isOpen()) panel.showCurrent(player.state());
    controls.showPosition(always);
  }

  // ---- Runs: one at a time; whatever runs ends first, and of the runs asked
  // for meanwhile only the last one starts.

  let queue = Promise.resolve();
  let nextRun = null;
  let run = null;  // {args, name} of the run under way or last ended

  async function runOnce(args, name) {
    run = {args, name};
    lastStop = null;
    ended.hidden = true;
    picture.setEnded(false);
    record.running = true;
    controls.show();
    const status = await player.run(args);
    record.running = false;
    const result = {args, status, text: player.textScreen()};
    keep(record.runs, result);
    if (nextRun === null) showEnd(result);
    document.dispatchEvent(new CustomEvent('palomire-exit', {detail: result}));
  }

  // The run starts in a task of its own, after what asked for it.
  function start(args, name) {
    if (!player) return;
    stopRun();
    nextRun = {args, name};
    setTimeout(() => {
      queue = queue.then(() => {
        const next = nextRun;
        nextRun = null;
        return next ? runOnce(next.args, next.name) : null;
      }).catch((error) => {
        notice(String(error));
      });
    }, 0);
  }

  function stopRun() {
    if (!record.running) return;
    player.quit();
    ++waits;  // the refreshes it was waiting for paint nothing of it
    wake();
  }

  function showEnd(result) {
    $('ended-file').textContent = run.name;
    $('text-screen').textContent = result.text;
    const broken = result.status !== 0 || result.text.trim() !== '';
    $('choose-another').hidden = !broken;
    anySize.showEnd(run.name);
    picture.setEnded(true);
    ended.hidden = false;
    landing.hidden = true;
    controls.show();
  }

  // Plays entry `i` of the list: fetched first when it is an address.
  async function playEntry(i) {
    if (!player) return;
    const name = files.name(i);
    if (!name) return;
    document.title = name + ' – PALOMIRE';
    $('title').textContent = name;
    $('title').title = files.fullName(i);
    const path = await files.select(i);
    if (path === null) return;
    panel.setFile(path, name);
    picture.clear();
    // The keys go to the player's area, from where Tab reaches the controls.
    stage.focus({preventScroll: true});
    start(speed !== null ? [path, speed] : [path], name);
  }

  // The picture and the end screen, full screen.
  function toggleFullscreen() {
    const screen = $('screen');
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen().catch(() => {});
    }
  }

  function togglePanel() {
    const open = !panel.isOpen();
    $('chunks').setAttribute('aria-pressed', String(open));
    document.body.classList.toggle('with-panel', open);
    panel.setOpen(open, controls.position());
    if (open && picture.shown()) panel.showPalette(player.palette());
  }

  // ---- Wiring, once the player is loaded.

  function wire() {
    picture = createPicture({player, onPainted: (changed) => {
      record.changed = changed;
    }});
    panel = createPanel({player, timed, onSeek: (frame) => controls.seekFrame(frame)});
    files = createFileList({player, notice, onPlay: playEntry, onList: (names) => {
      record.files = names;
    }});
    anySize = createAnySize({player, fromAddress: wanted.anySize,
                             playAgain: () => start(run.args, run.name)});
    controls = createControls({player, page: {
      running: () => record.running,
      hasRun: () => run !== null,
      playAgain: () => start(run.args, run.name),
      stop: stopRun,
      wake,
      togglePanel,
      toggleFullscreen,
      onKey: (key) => keep(record.keys, key),
    }});
    record.control = {
      pause: controls.pause, resume: controls.resume, stepFrame: controls.stepFrame,
      stepChunk: controls.stepChunk, seekFrame: controls.seekFrame, restart: controls.restart,
      setRate: controls.setRate, paused: controls.paused,
      position: () => {
        const {pass, frame, chunk, type, presentation, frameEnd} = controls.position();
        return {pass, frame, chunk, type, presented: presentation, complete: frameEnd};
      },
      settled: () => record.running && nextRun === null && !player.state().busy,
      following: () => panel.following(),
    };

    const on = (id, handler) => $(id).addEventListener('click', handler);
    on('play-again', () => start(run.args, run.name));
    on('choose-another', () => fileInput.click());
    on('previous-file', () => playEntry(files.current() - 1));
    on('next-file', () => playEntry(files.current() + 1));
    $('outline-toggle').addEventListener('change', (event) => {
      picture.setOutlining(event.target.checked);
    });
    // A click or tap on the picture pauses and resumes; a double click goes
    // full screen (and leaves the state as it was).
    stage.addEventListener('click', (event) => {
      if (record.running && !landing.contains(event.target)) controls.togglePause();
    });
    stage.addEventListener('dblclick', (event) => {
      if (!landing.contains(event.target)) toggleFullscreen();
    });
    fileInput.addEventListener('change', () => {
      files.playFiles(fileInput.files);
      fileInput.value = '';
    });
    for (const button of document.querySelectorAll('[data-sample]')) {
      button.addEventListener('click', () => files.playSample(button.dataset.sample));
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
      if (dropped) files.playFiles(dropped);
    });
  }

  const wanted = readAddress(notice);
  speed = wanted.speed;
  keepOffline(notice, () => record.running || run !== null);

  loadPlayer({onYield, onStop}).then((loaded) => {
    player = loaded;
    wire();
    for (const control of document.querySelectorAll('[disabled]')) control.disabled = false;
    controls.show();
    record.ready = true;
    document.dispatchEvent(new Event('palomire-ready'));
    if ('launchQueue' in window) {
      window.launchQueue.setConsumer(async (launch) => {
        files.playFiles(await Promise.all(launch.files.map((handle) => handle.getFile())));
      });
    }
    files.playAddresses(wanted.files);
  });
})();
