// The page under a verb in the turn break of a replay: the picture it paints
// and the frame its bar names belong together.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {chunks, makeFlic} = require('./support.js');
const {openPage, writeTemp, pickFile, waitForPaint, canvasRgba, press, dragSeekBar, waitSettled} =
    require('./page_helpers.js');

// Frame f paints the whole picture (colour 0) in the 6-bit levels of f's
// base-64 digits: the picture says which frame it is. Long enough, and at
// 400 lines slow enough, that a replay takes several turns, each ending in
// a break at some stop.
const kFrames = 10000;
const colourOf = (f) => [f % 64, Math.floor(f / 64) % 64, Math.floor(f / 4096)].map((v) => v * 4);
const frameOf = (rgba) => (rgba[0] >> 2) + 64 * (rgba[1] >> 2) + 4096 * (rgba[2] >> 2);

module.exports = function replayTests() {
  describe('a replay', () => {
    it('paints the frame that a seek in its turn break names', async () => {
      const frames = Array.from({length: kFrames}, (_, i) => [chunks.colour(0, colourOf(i + 1))]);
      const file = writeTemp('numbered.flc', makeFlic({speed: 5, height: 400, frames}));
      const page = await openPage();
      await pickFile(page, file);
      await waitForPaint(page, (p) => p.frame >= 1);
      await press(page, 'Pause');
      const held = kFrames - 10;
      let sought = null;
      // A turn may break at a presentation or at a frame's end: the seek
      // comes at the first break at a frame's end, in one replay or another.
      for (let attempt = 0; attempt < 20 && sought === null; ++attempt) {
        await dragSeekBar(page, held);
        await waitSettled(page, new Function('p', `return p.frame === ${held} && p.complete`));
        sought = await page.evaluate((held) => new Promise((resolve) => {
          const {control} = window.palomire;
          document.getElementById('previous-frame').click();  // a replay towards frame held - 1
          const look = () => {
            const stop = window.palomire.stop;
            if (control.settled()) {
              resolve(null);
            } else if (stop.complete && stop.frame < held - 1) {
              control.seekFrame(stop.frame);  // where the replay stands
              resolve(stop.frame);
            } else {
              setTimeout(look, 0);
            }
          };
          setTimeout(look, 0);
        }), held);
      }
      assert.notEqual(sought, null, 'no turn of a replay broke at a frame\'s end');
      await waitSettled(page, new Function('p', `return p.frame === ${sought} && p.complete`));
      const rgba = await canvasRgba(page);
      assert.equal(frameOf(rgba), sought, `frame ${frameOf(rgba)} painted under frame ${sought}`);
      assert.equal(await page.$eval('::-p-aria(Seek)', (e) => e.value), String(sought));
      assert.match(await page.$eval('#position', (e) => e.textContent),
                   new RegExp(`^frame ${sought}/${kFrames} `));
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });
};
