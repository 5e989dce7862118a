// The picture: the canvas the program's screen is painted on, sized to the
// largest box of the picture's shape the stage holds (4:3 for 200 and 400
// lines alike; a picture of its own size, of square pixels, at its own
// width to height), and the outline
// of what the last picture changed, drawn on a layer of its own over it. The
// outline shows only with the picture it belongs to: not before the first
// picture of a file, not over a refused file, not under the end screen.
'use strict';

function createPicture({player, onPainted}) {
  const $ = (id) => document.getElementById(id);
  const stage = $('stage');
  const canvas = $('picture');
  const context = canvas.getContext('2d');
  const outline = $('outline');
  const outlineContext = outline.getContext('2d');
  let outlining = false;
  let ended = false;
  let changed = null;
  let aspect = 4 / 3;  // width to height, as the monitor shows the picture

  function showOutline() {
    const shown = outlining && !canvas.hidden && !ended;
    if (outline.hidden === shown) outline.hidden = !shown;
  }

  function drawOutline() {
    outlineContext.clearRect(0, 0, outline.width, outline.height);
    if (!changed || changed[2] <= changed[0]) return;
    const sx = outline.width / canvas.width;
    const sy = outline.height / canvas.height;
    outlineContext.strokeStyle = '#0f0';
    outlineContext.lineWidth = 2;
    outlineContext.strokeRect(changed[0] * sx + 1, changed[1] * sy + 1,
                              (changed[2] - changed[0]) * sx - 2, (changed[3] - changed[1]) * sy - 2);
  }

  function fit() {
    const width = Math.max(1, Math.floor(Math.min(stage.clientWidth, stage.clientHeight * aspect)));
    const height = Math.max(1, Math.floor(width / aspect));
    canvas.style.width = outline.style.width = width + 'px';
    canvas.style.height = outline.style.height = height + 'px';
    const scale = window.devicePixelRatio || 1;
    outline.width = Math.round(width * scale);
    outline.height = Math.round(height * scale);
    if (outlining) drawOutline();
  }
  new ResizeObserver(fit).observe(stage);

  return {
    canvas,
    // Paints the program's picture when it changed; true when it did.
    paint() {
      const picture = player.takePicture();
      if (!picture) return false;
      const {width, height, rgba, square} = picture;
      const shape = square ? width / height : 4 / 3;
      if (canvas.width !== width || canvas.height !== height || shape !== aspect) {
        canvas.width = width;
        canvas.height = height;
        aspect = shape;
        stage.style.setProperty('--picture-aspect', String(shape));
        fit();
      }
      context.putImageData(new ImageData(rgba, width, height), 0, 0);
      // Set only when it changes: setting an attribute again costs a style pass.
      if (canvas.hidden) {
        canvas.hidden = false;
        showOutline();
      }
      if (outlining) {
        changed = player.changed();
        drawOutline();
      }
      onPainted(changed);
      return true;
    },
    // A new file: no picture until its first one.
    clear() {
      context.clearRect(0, 0, canvas.width, canvas.height);
      canvas.hidden = true;
      changed = null;
      outlineContext.clearRect(0, 0, outline.width, outline.height);
      this.setEnded(false);
    },
    // The end screen shows (the picture stays, dimmed, behind or above it).
    setEnded(on) {
      ended = on;
      canvas.classList.toggle('dimmed', on && !canvas.hidden);
      showOutline();
    },
    setOutlining(on) {
      outlining = on;
      player.trackChanges(on);
      changed = null;
      outlineContext.clearRect(0, 0, outline.width, outline.height);
      showOutline();
    },
    shown: () => !canvas.hidden,
    fit,
  };
}
