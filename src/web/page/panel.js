// The chunk panel: palomire-info's report of the file played (its JSON), the
// header and the findings as lines, and every frame and chunk as one row of
// a list that builds only the rows in view, so a frame of 65535 chunks costs
// what a frame of ten does. The row of the chunk on screen is marked, and
// kept in view until the user scrolls the list; "Follow" brings it back.
// A click on a frame's row seeks to that frame.
'use strict';

function createPanel({player, onSeek, timed}) {
  const $ = (id) => document.getElementById(id);
  const panel = $('panel');
  const scroller = $('frames');
  const rowList = $('rows');
  const followButton = $('follow');
  const rowHeight = 15;  // px, as the stylesheet sets it
  const kOverscan = 20;  // rows built beyond the view on either side

  let open = false;
  let file = null;  // {path, name} of the file played
  let report = null;  // its report, asked for when the panel is first shown for it
  let asked = null;  // the file whose report is on its way
  let shownReport = null;
  // Row i of the list is frame k's row when i === frameStart[k], else chunk
  // j = i - frameStart[k] of frame k, chunk chunkStart[k] + j - 1 of the report.
  let frameStart = new Int32Array(1);
  let chunkStart = new Int32Array(1);
  let frameOf = new Map();  // frame number (1 .. N) → k
  let rowCount = 0;
  let currentRow = -1;
  let currentFrame = -1;  // k of the frame on screen
  let following = true;
  let scrollTop = 0;
  let scrolledTo = 0;  // where the panel last scrolled the list itself
  let viewHeight = 0;
  const built = new Map();  // row → its element
  let buildPending = false;

  const hex = (value) => value.toString(16).toUpperCase().padStart(4, '0') + 'h';
  const plural = (count, one, many) => `${count} ${count === 1 ? one : many}`;

  function headLines({file: name, header: h}) {
    if (!h.flic) {
      return [`${name}: not a FLIC file (` +
              (h.file_size < 6 ? plural(h.file_size, 'byte', 'bytes') + ', no magic'
                               : 'magic ' + hex(h.magic)) + ')'];
    }
    return [
      `${name}: ${h.magic === 0xAF11 ? 'FLI' : 'FLC'} (magic ${hex(h.magic)}), ` +
          `${h.width}x${h.height}, ${plural(h.frames, 'frame', 'frames')}`,
      `file size ${h.file_size} bytes (header: ${h.size_field})`,
      `speed ${h.speed_field} (${h.speed_unit}), played as ${h.speed_ms} ms a chunk`,
      `frames at ${h.first_frame} (first-frame field ${h.first_frame_field}, ` +
          `second-frame field ${h.second_frame_field})`,
    ];
  }

  function findingLine(f, frames) {
    const where = [`at ${f.offset}`];
    if (f.frame > 0) where.push(f.frame === frames + 1 ? 'ring frame' : `frame ${f.frame}`);
    if (f.chunk > 0) where.push(`chunk ${f.chunk}`);
    return `${where.join(', ')}: ${f.kind}: ${f.text}`;
  }

  // What a chunk's data did, from the counts its decoder reported.
  const kCounts = [['packets', 'packets'], ['entries', 'palette entries'],
                   ['first_line', 'first line'], ['lines', 'lines'],
                   ['skipped_lines', 'lines skipped'], ['last_pixels', 'last pixels']];
  function chunkText(chunk, j) {
    let text = `chunk ${j} at ${chunk.offset}  ${chunk.name}  size ${chunk.size}`;
    if (chunk.step === undefined) return text;
    text += '  ' + kCounts.filter(([key]) => key in chunk)
        .map(([key, label]) => `${label} ${chunk[key]}`).join(', ');
    if (chunk.step !== 'in-step') text += `; stopped at byte ${chunk.stopped_at} of ${chunk.consumed}`;
    return text;
  }

  function frameText(frame) {
    return `${frame.ring ? 'ring frame' : 'frame ' + frame.index} at ${frame.offset}  ` +
           `${hex(frame.type)}  size ${frame.size}  ${plural(frame.chunk_count, 'chunk', 'chunks')}`;
  }

  // Frame k of the report holding row i.
  function frameAt(i) {
    let low = 0;
    let high = report.frames.count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (frameStart[middle] <= i) low = middle; else high = middle - 1;
    }
    return low;
  }

  function buildRow(i) {
    const k = frameAt(i);
    const frame = report.frames.item(k);
    const j = i - frameStart[k];
    const item = document.createElement('li');
    item.style.top = i * rowHeight + 'px';
    item.dataset.frame = String(frame.index);
    let text;
    if (j === 0) {
      text = frameText(frame);
      const label = document.createElement(frame.ring ? 'span' : 'button');
      label.className = 'frame-line';
      label.textContent = text;
      if (!frame.ring) label.type = 'button';
      if (k === currentFrame) label.classList.add('current');
      item.className = 'frame-row';
      item.append(label);
    } else {
      text = chunkText(report.chunks.item(chunkStart[k] + j - 1), j);
      item.className = 'chunk-row';
      item.dataset.chunk = String(j);
      item.textContent = text;
    }
    item.title = text;  // the whole line, where the row cuts it short
    if (i === currentRow) item.setAttribute('aria-current', 'true');
    return item;
  }

  // Builds the rows in view and drops the others.
  function build() {
    buildPending = false;
    if (!report) return;
    const first = Math.max(0, Math.floor(scrollTop / rowHeight) - kOverscan);
    const end = Math.min(rowCount, Math.ceil((scrollTop + viewHeight) / rowHeight) + kOverscan);
    for (const [i, item] of built) {
      if (i < first || i >= end) {
        item.remove();
        built.delete(i);
      }
    }
    // In the list's order, so that Tab goes from row to row as they stand.
    let before = null;  // the row built last
    for (let i = first; i < end; ++i) {
      let item = built.get(i);
      if (!item) {
        item = buildRow(i);
        built.set(i, item);
        if (before) before.after(item); else rowList.prepend(item);
      }
      before = item;
    }
  }

  function buildSoon() {
    if (buildPending) return;
    buildPending = true;
    requestAnimationFrame(() => timed(build));
  }

  function clearRows() {
    rowList.textContent = '';
    built.clear();
  }

  // The report of the file played, asked for first: the inspector runs
  // beside the page, and the rows come when it is done.
  function showReport() {
    if (!file) return;
    if (report === null) {
      if (asked === file) return;
      const wanted = asked = file;
      panel.setAttribute('aria-busy', 'true');
      $('report-head').textContent = `Reading ${file.name}…`;
      $('findings').textContent = '';
      clearRows();
      rowCount = 0;
      // In a task of its own: a copy of the file goes to the inspector.
      setTimeout(() => player.inspect(wanted.path, wanted.name).then((made) => {
        if (file !== wanted) return;
        report = made;
        asked = null;
        if (open) timed(showReport);
      }, (error) => {
        if (file === wanted) $('report-head').textContent = error.message;
      }), 0);
      return;
    }
    if (shownReport === report) return;
    shownReport = report;
    following = true;
    followButton.setAttribute('aria-pressed', 'true');
    const frames = report.frames;
    frameStart = new Int32Array(frames.count + 1);
    chunkStart = new Int32Array(frames.count + 1);
    frameOf = new Map();
    for (let k = 0; k < frames.count; ++k) {
      chunkStart[k + 1] = chunkStart[k] + frames.get(k, 'chunks');
      frameStart[k + 1] = frameStart[k] + 1 + frames.get(k, 'chunks');
      if (!frames.get(k, 'ring')) frameOf.set(frames.get(k, 'index'), k);
    }
    rowCount = frameStart[frames.count];
    rowList.style.height = rowCount * rowHeight + 'px';
    currentRow = currentFrame = -1;
    clearRows();
    const head = headLines(report);
    const total = report.findings.length + report.findings_left_out;
    head.push(total === 0 ? 'no findings' : plural(total, 'finding', 'findings') + ':');
    $('report-head').textContent = head.join('\n');
    const findings = $('findings');
    findings.textContent = '';
    const frameCount = report.header.frames || 0;
    for (const finding of report.findings) {
      const item = document.createElement('li');
      item.textContent = findingLine(finding, frameCount);
      findings.append(item);
    }
    if (report.findings_left_out > 0) {
      const item = document.createElement('li');
      item.textContent = `(${report.findings_left_out} more, of kinds listed 100 times above, left out)`;
      findings.append(item);
    }
    scroll(0);
    build();
    panel.setAttribute('aria-busy', 'false');
    showCurrent(lastState);
  }

  function scroll(to) {
    scrolledTo = Math.max(0, Math.min(to, rowCount * rowHeight - viewHeight));
    scrollTop = scrolledTo;
    scroller.scrollTop = scrolledTo;
  }

  function mark(i, on) {
    const item = built.get(i);
    if (!item) return;
    if (on) item.setAttribute('aria-current', 'true'); else item.removeAttribute('aria-current');
  }

  function markFrame(k, on) {
    const item = k >= 0 ? built.get(frameStart[k]) : null;
    if (item) item.firstChild.classList.toggle('current', on);
  }

  // Marks the row of the stop shown ({frame, chunk}), and keeps it in view
  // while following, from the rows' fixed height, without asking the page
  // for a layout.
  let lastState = {frame: 0, chunk: 0};
  function showCurrent(state) {
    lastState = state;
    const {frame, chunk} = state;
    if (!open || report !== shownReport || !report) return;
    const k = frameOf.has(frame) ? frameOf.get(frame) : -1;
    const row = k >= 0 && chunk <= report.frames.get(k, 'chunks') ? frameStart[k] + chunk : -1;
    if (k !== currentFrame) {
      markFrame(currentFrame, false);
      markFrame(k, true);
      currentFrame = k;
    }
    if (row === currentRow) return;
    mark(currentRow, false);
    mark(row, true);
    currentRow = row;
    if (row >= 0 && following) keepInView(row);
  }

  function keepInView(row) {
    const top = row * rowHeight;
    if (top < scrollTop || top > scrollTop + viewHeight - rowHeight) {
      scroll(top - viewHeight / 3);
      buildSoon();
    }
  }

  function setFollowing(on) {
    following = on;
    followButton.setAttribute('aria-pressed', String(on));
    if (on && currentRow >= 0) keepInView(currentRow);
  }

  const paletteContext = $('palette').getContext('2d');
  const paletteImage = paletteContext.createImageData(16, 16);
  // The colours of the picture shown, or none (black) after a refused file.
  function showPalette(rgb) {
    for (let i = 0; i < 256; ++i) {
      paletteImage.data[4 * i] = rgb ? rgb[3 * i] : 0;
      paletteImage.data[4 * i + 1] = rgb ? rgb[3 * i + 1] : 0;
      paletteImage.data[4 * i + 2] = rgb ? rgb[3 * i + 2] : 0;
      paletteImage.data[4 * i + 3] = 255;
    }
    paletteContext.putImageData(paletteImage, 0, 0);
  }

  scroller.addEventListener('scroll', () => {
    scrollTop = scroller.scrollTop;
    // Not where the panel put it: the user scrolled.
    if (following && Math.abs(scrollTop - scrolledTo) > 2) setFollowing(false);
    buildSoon();
  }, {passive: true});
  new ResizeObserver((entries) => {
    viewHeight = entries[entries.length - 1].contentRect.height;
    scrolledTo = Math.min(scrolledTo, Math.max(0, rowCount * rowHeight - viewHeight));
    buildSoon();
  }).observe(scroller);
  scroller.addEventListener('click', (event) => {
    const label = event.target.closest('button.frame-line');
    if (label) onSeek(Number(label.parentElement.dataset.frame));
  });
  followButton.addEventListener('click', () => setFollowing(!following));

  return {
    isOpen: () => open,
    // Opens or closes it; open, it shows the report and `state`'s row.
    setOpen(on, state) {
      open = on;
      panel.hidden = !on;
      if (on) {
        player.prepareInspector();
        timed(showReport);
        showCurrent(state);
      }
    },
    // A new file: its report is made when the panel shows it.
    setFile(path, name) {
      file = {path, name};
      report = shownReport = null;
      asked = null;
      showPalette(null);
      if (open) timed(showReport);
    },
    showCurrent: (state) => timed(() => showCurrent(state)),
    showPalette: (rgb) => open && timed(() => showPalette(rgb)),
    following: () => following,
  };
}
