// The page's controls: the bar (pause, step, seek, speed, restart), the
// keyboard, and the setting that gives the keyboard to the program. They
// never reach the program: they are verbs of the controls core, which stop,
// scale or replay the clock its timer follows. Keys the browser uses (Tab,
// any key with Ctrl, Alt or Meta, F1 to F12) stay the browser's; so do the
// keys of a focused button or field. Other keys are the controls' keys, as
// with palomire --controls, or, with "Keys go to the program" on, the
// program's, where any key ends playback, as in DOS.
'use strict';

const kRates = ['×¼', '×½', '×1', '×2', '×4'];  // speed steps -2 .. 2
const kNormalRate = 2;

// The controls' keys, by KeyboardEvent.key.
const kControlKeys = {
  ' ': 'togglePause', 'k': 'togglePause', 'p': 'togglePause',
  '.': 'nextFrame', ',': 'previousFrame', '>': 'nextChunk', '<': 'previousChunk',
  'ArrowRight': 'seekForward', 'ArrowLeft': 'seekBack',
  ']': 'faster', '[': 'slower', 'Backspace': 'normalSpeed',
  'Home': 'restart', 'q': 'stop', 'Escape': 'stop',
};
const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock',
                            'NumLock', 'ScrollLock', 'Fn', 'Hyper', 'Super', 'Unidentified']);
const kControlCharacters = {Enter: 13, Escape: 27, Backspace: 8};
const kProgramKeysSetting = 'palomire.programKeys';

// A setting the page keeps between visits, in the browser's storage for the
// page: on when stored on; off when stored off, never stored, or the storage
// is off (the page then keeps it for this visit alone).
function storedSetting(key) {
  try {
    return localStorage.getItem(key) === '1';
  } catch {
    return false;
  }
}
function storeSetting(key, on) {
  try {
    localStorage.setItem(key, on ? '1' : '0');
  } catch {
    // not kept
  }
}

// `page`: running(), hasRun(), playAgain(), stop(), wake(), togglePanel(),
// toggleFullscreen(), onKey({key, to}).
function createControls({player, page}) {
  const $ = (id) => document.getElementById(id);
  const seek = $('seek');
  const programKeysBox = $('program-keys');
  let rate = kNormalRate;
  let seeking = false;  // the user holds the seek bar
  // The stop shown: while a step or seek is under way, the last one held.
  let position = {pass: 0, frame: 0, chunk: 0, type: 0, presentation: 0, frameEnd: false,
                  frameCount: 0};
  const positionText = $('position').appendChild(document.createTextNode(''));

  function verb(name, count = 0) {
    player.control(name, count);
    page.wake();
    show();
  }
  const paused = () => page.running() && player.state().paused;

  function togglePause() {
    if (page.running()) {
      verb('togglePause');
    } else if (page.hasRun()) {
      page.playAgain();
    }
  }
  function restart() {
    if (page.running()) {
      verb('restart');
    } else if (page.hasRun()) {
      page.playAgain();
    }
  }
  function setRate(index) {
    rate = Math.min(Math.max(index, 0), kRates.length - 1);
    verb('speedStep', rate - kNormalRate);
  }

  const actions = {
    togglePause,
    restart,
    nextFrame: () => verb('stepFrames', 1),
    previousFrame: () => verb('stepFrames', -1),
    nextChunk: () => verb('stepChunks', 1),
    previousChunk: () => verb('stepChunks', -1),
    seekForward: () => verb('seekSeconds', 5),
    seekBack: () => verb('seekSeconds', -5),
    faster: () => setRate(rate + 1),
    slower: () => setRate(rate - 1),
    normalSpeed: () => setRate(kNormalRate),
    stop: () => page.stop(),
  };

  // The bar as the state is: what the play button says, what is enabled.
  function show() {
    const running = page.running();
    $('play-pause').setAttribute('aria-label', !running || player.state().paused ? 'Play' : 'Pause');
    for (const id of ['play-pause', 'previous-frame', 'next-frame', 'previous-chunk', 'next-chunk',
                      'restart', 'seek']) {
      $(id).disabled = !page.hasRun();
    }
    $('slower').disabled = rate === 0;
    $('faster').disabled = rate === kRates.length - 1;
    $('rate').textContent = kRates[rate];
    showPosition();
  }

  // The bar's repaint costs the page as much as the picture's: during
  // playback the position follows a few times a second, at a hold (`now`) at once.
  const kPositionEveryMs = 500;
  let positionShownAt = -Infinity;
  function showPosition(now = true) {
    const ms = performance.now();
    if (!now && ms - positionShownAt < kPositionEveryMs && position.frame > 0) return;
    positionShownAt = ms;
    if (page.running()) position = player.state();
    const {pass, frame, chunk, type, frameCount} = position;
    showFrameCount(position);
    if (frame > 0 && !seeking && seek.value !== String(frame)) seek.value = String(frame);
    const at = frame > 0 ? `frame ${frame}/${frameCount} · chunk ${chunk} ${player.chunkName(type)}` +
        (pass > 1 ? ` · pass ${pass}` : '') : 'frame –';
    if (positionText.data !== at) positionText.data = at;
  }

  // The seek bar spans the frame count, once the program has read it.
  function showFrameCount({frameCount}) {
    const max = String(Math.max(frameCount, 1));
    if (seek.max !== max) seek.max = max;
  }

  // ---- The keyboard.

  let programKeys = false;
  function setProgramKeys(on) {
    programKeys = on;
    programKeysBox.checked = on;
    $('keys-controls').hidden = on;
    $('keys-program').hidden = !on;
    storeSetting(kProgramKeysSetting, on);
  }
  setProgramKeys(storedSetting(kProgramKeysSetting));
  programKeysBox.addEventListener('change', () => setProgramKeys(programKeysBox.checked));

  const browsers = (event) => event.key === 'Tab' || event.ctrlKey || event.altKey ||
      event.metaKey || /^F([1-9]|1[0-2])$/.test(event.key);
  // Fields (the seek bar and the check boxes too) take every key; buttons
  // and links Enter and Space, and never give a key to the program; the
  // page, the picture and the player's area take none.
  const within = (target, selector) => target instanceof Element && target.closest(selector) !== null;
  const onField = (target) => within(target, 'input, select, textarea, [contenteditable]');
  const onButton = (target) => within(target, 'button, a[href]');

  function where(event) {
    if (kModifiers.has(event.key)) return 'none';
    if (browsers(event)) return 'browser';
    if (onField(event.target)) return 'control';
    const button = onButton(event.target);
    if (button && (event.key === ' ' || event.key === 'Enter')) return 'control';
    if (programKeys) return button ? 'control' : (page.running() ? 'program' : 'none');
    return kControlKeys[event.key] ? 'controls' : 'none';
  }

  document.addEventListener('keydown', (event) => {
    const to = where(event);
    page.onKey({key: event.key, to});
    if (to === 'controls') {
      event.preventDefault();
      actions[kControlKeys[event.key]]();
    } else if (to === 'program') {
      event.preventDefault();
      const code = event.key.length === 1 ? event.key.charCodeAt(0) : 0;
      player.key(code > 0 && code < 128 ? code : (kControlCharacters[event.key] || 0));
      if (paused()) {
        verb('resume');  // the program sees the key, and ends at the end of the frame
      } else {
        page.wake();
      }
    }
  });

  // ---- The bar.

  const on = (id, handler) => $(id).addEventListener('click', handler);
  on('play-pause', togglePause);
  on('previous-frame', actions.previousFrame);
  on('next-frame', actions.nextFrame);
  on('previous-chunk', actions.previousChunk);
  on('next-chunk', actions.nextChunk);
  on('restart', restart);
  on('slower', actions.slower);
  on('faster', actions.faster);
  on('fullscreen', () => page.toggleFullscreen());
  on('chunks', () => page.togglePanel());
  seek.addEventListener('pointerdown', () => {
    seeking = true;
  });
  seek.addEventListener('pointerup', () => {
    seeking = false;
  });
  seek.addEventListener('input', () => verb('seekInPass', Number(seek.value)));

  return {
    show, showPosition, togglePause,
    showFrameCount: () => showFrameCount(player.state()),
    seekFrame: (frame) => verb('seekInPass', frame),
    pause: () => verb('pause'),
    resume: () => verb('resume'),
    stepFrame: (by) => verb('stepFrames', by),
    stepChunk: (by) => verb('stepChunks', by),
    restart, setRate, paused,
    position: () => (page.running() ? player.state() : position),
    programKeys: () => programKeys,
  };
}
