// The one file that knows the player's WebAssembly interface: its exported
// functions, its memory, its file system and the handlers it calls. The rest
// of the page talks to the object `loadPlayer` gives, by names: the fields of
// the state and the verbs are the names the module lists (palomire_names).
'use strict';

// The inspector's side, in a worker of its own: a walk of a file of 65535
// chunks takes the module half a second, which the page's thread must not
// wait for. It runs the same module (`createPalomire`, whose source the page
// hands it, so that it needs no file: a page opened from file:// may load
// none into a worker). The report's frames and chunks come back as columns,
// one typed array per field, which cost the page nothing to take.
function inspectorWorker() {
  // A list of objects as {count, numbers: {key: Float64Array, NaN where
  // absent}, texts: {key: {codes: Uint32Array, 0 where absent, strings}}},
  // with the list under `nested` as its length.
  function columns(list, nested) {
    const table = {count: list.length, numbers: {}, texts: {}};
    const codes = new Map();
    list.forEach((item, i) => {
      for (const [key, value] of Object.entries(item)) {
        if (typeof value === 'string') {
          if (!table.texts[key]) table.texts[key] = {codes: new Uint32Array(list.length), strings: []};
          const text = table.texts[key];
          const known = key + '\0' + value;
          if (!codes.has(known)) codes.set(known, text.strings.push(value));
          text.codes[i] = codes.get(known);
        } else {
          if (!table.numbers[key]) table.numbers[key] = new Float64Array(list.length).fill(NaN);
          table.numbers[key][i] = key === nested ? value.length : Number(value);
        }
      }
    });
    return table;
  }
  const buffers = (table) => [...Object.values(table.numbers).map((column) => column.buffer),
                              ...Object.values(table.texts).map((column) => column.codes.buffer)];
  let module = null;
  onmessage = async ({data: {id, bytes, name, anySize}}) => {
    if (!module) module = await createPalomire({});
    module._palomire_set_any_size(anySize ? 1 : 0);
    module.FS.writeFile('/inspected', bytes);
    const encoder = new TextEncoder();
    const strings = ['/inspected', name].map((text) => {
      const encoded = encoder.encode(text);
      const at = module._malloc(encoded.length + 1);
      module.HEAPU8.set(encoded, at);
      module.HEAPU8[at + encoded.length] = 0;
      return at;
    });
    const json = module.UTF8ToString(module._palomire_inspect(strings[0], strings[1]));
    strings.forEach((at) => module._free(at));
    module.FS.unlink('/inspected');
    const report = JSON.parse(json);
    const frames = columns(report.frames, 'chunks');
    const chunks = columns(report.frames.flatMap((frame) => frame.chunks));
    report.frames = frames;
    report.chunks = chunks;
    postMessage({id, report}, [...buffers(frames), ...buffers(chunks)]);
  };
}

// `onYield(until, delayMs)`: the program gives the thread back until the
// promise it is answered resolves; `until` is "next-refresh", "woken" or
// "soon" (see web_host.cpp). `onStop(stop)`: every presentation and every
// frame's end, {frameEnd, pass, frame, chunk, type, ticks, presentation}.
async function loadPlayer({onYield, onStop}) {
  const module = await createPalomire({yieldToBrowser: onYield, onStop});
  const names = JSON.parse(module.UTF8ToString(module._palomire_names()));
  const verbs = new Map(names.verbs.map((name, i) => [name, i]));
  const flags = new Set(names.flags);
  const chunkNames = new Map();

  // A table of columns: `get(i, key)`, the field of item i or undefined, and
  // `item(i)`, the object of its fields.
  function table({count, numbers, texts}) {
    const get = (i, key) => {
      if (numbers[key]) return Number.isNaN(numbers[key][i]) ? undefined : numbers[key][i];
      const code = texts[key] ? texts[key].codes[i] : 0;
      return code ? texts[key].strings[code - 1] : undefined;
    };
    const keys = [...Object.keys(numbers), ...Object.keys(texts)];
    return {
      count, get,
      item: (i) => Object.fromEntries(keys.map((key) => [key, get(i, key)])
                                          .filter(([, value]) => value !== undefined)),
    };
  }

  let inspector = null;
  const inspections = new Map();  // id → {resolve, reject} of its promise
  let inspected = 0;
  // The worker's script, made while the page is idle: a copy of the module's
  // 1.6 MB takes a few milliseconds.
  let inspectorScript = null;
  const makeInspectorScript = () => {
    if (inspectorScript) return;
    const source = 'var _scriptDir; var createPalomire = ' + createPalomire.toString() +
                   ';\n(' + inspectorWorker.toString() + ')();\n';
    inspectorScript = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
  };
  (window.requestIdleCallback || ((work) => setTimeout(work, 200)))(makeInspectorScript);
  function startInspector() {
    makeInspectorScript();
    inspector = new Worker(inspectorScript);
    inspector.onmessage = ({data: {id, report}}) => {
      report.frames = table(report.frames);
      report.chunks = table(report.chunks);
      inspections.get(id).resolve(report);
      inspections.delete(id);
    };
    inspector.onerror = (event) => {
      for (const {reject} of inspections.values()) reject(new Error('the inspector: ' + event.message));
      inspections.clear();
      inspector = null;
    };
  }

  module.FS.mkdir('/files');
  let anySize = false;

  return {
    // Runs the program on `args` (paths in its file system first); resolves
    // to its exit status. One run at a time: the page queues them.
    run(args) {
      return module.ccall('palomire_run', 'number', ['number', 'string', 'string'],
                          [args.length, args[0] || '', args[1] || ''], {async: true});
    },
    writeFile(path, bytes) {
      module.FS.writeFile(path, bytes);
    },
    // A character for the program's keyboard buffer.
    key(ascii) {
      module._palomire_key(0, ascii);
    },
    quit() {
      module._palomire_quit();
    },
    // One of the controls' verbs by name, with its number (a count, a frame,
    // seconds or a speed step).
    control(verb, count = 0) {
      if (!verbs.has(verb)) throw new Error(`the player has no verb "${verb}"`);
      module._palomire_control(verbs.get(verb), count);
    },
    // The stop shown and the controls' state, by name; all 0 without a run.
    state() {
      const at = module._palomire_state() / 8;
      const values = module.HEAPF64.subarray(at, at + names.state.length);
      const state = {};
      names.state.forEach((name, i) => {
        state[name] = flags.has(name) ? values[i] === 1 : values[i];
      });
      return state;
    },
    // The picture when it changed since the last one taken: {width, height,
    // rgba, square}, the bytes valid until the program runs again; else null.
    // `square`: a picture of its own size, of square pixels (the DOS sizes
    // fill a 4:3 screen).
    takePicture() {
      if (!module._palomire_take_picture()) return null;
      const width = module._palomire_width();
      const height = module._palomire_height();
      const rgba = new Uint8ClampedArray(module.HEAPU8.buffer, module._palomire_pixels(),
                                         width * height * 4);
      return {width, height, rgba, square: module._palomire_square_pixels() === 1};
    },
    // Whether runs from now on, and the inspector, take pictures of every
    // size (--any-size).
    setAnySize(on) {
      anySize = on;
      module._palomire_set_any_size(on ? 1 : 0);
    },
    // After a run refused for its picture size: the line that says the size
    // and what plays it, and whether --any-size would (it was off and the
    // size is one it plays); {line: '', anySizePlays: false} otherwise.
    sizeNotice(name) {
      const line = module.ccall('palomire_size_notice', 'string', ['string'], [name]);
      return {line, anySizePlays: module._palomire_any_size_plays() === 1};
    },
    // That picture's palette: 256 entries of 8-bit R, G, B.
    palette() {
      const at = module._palomire_palette();
      return module.HEAPU8.slice(at, at + 768);
    },
    trackChanges(on) {
      module._palomire_track_changes(on ? 1 : 0);
    },
    // [left, top, right, bottom] of what that picture changed (right and
    // bottom exclusive), when tracking.
    changed() {
      return Array.from(new Int32Array(module.HEAP32.buffer, module._palomire_changed(), 4));
    },
    // The lines the program left on its text screen.
    textScreen() {
      return module.UTF8ToString(module._palomire_text_screen());
    },
    chunkName(type) {
      if (!chunkNames.has(type)) {
        chunkNames.set(type, module.UTF8ToString(module._palomire_chunk_name(type)));
      }
      return chunkNames.get(type);
    },
    // Starts the inspector ahead of its first report: its start costs the
    // page a few milliseconds better spent when the panel opens.
    prepareInspector() {
      if (!inspector) startInspector();
    },
    // palomire-info's report of the file at `path`, named `name`: a promise
    // of its JSON object (see palomire-info --json), where `frames` and
    // `chunks` (every frame's, one after the other) are tables: `count`,
    // `get(i, key)` for a field of item i and `item(i)` for all of them; a
    // frame's `chunks` is how many it has.
    inspect(path, name) {
      if (!inspector) startInspector();
      const id = ++inspected;
      const bytes = module.FS.readFile(path);
      inspector.postMessage({id, bytes, name, anySize}, [bytes.buffer]);
      return new Promise((resolve, reject) => inspections.set(id, {resolve, reject}));
    },
    memoryBytes() {
      return module.HEAPU8.length;
    },
  };
}
