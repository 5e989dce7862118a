// The page's keyboard: the controls' keys by default, the program's with
// the setting, the browser's own keys in either, and every control reached
// and used by the keyboard alone with a focus ring that shows.
'use strict';

const assert = require('node:assert/strict');
const {describe, it} = require('node:test');
const {
  concurrency, openPage, programKeys, pressKey, waitForPaint, waitForExit, waitSettled, screenshot,
  canvasRgba, control, press,
} = require('./page_helpers.js');

const position = (page) => page.evaluate(() => Object.assign(window.palomire.control.position(),
                                                             {paused: window.palomire.control.paused()}));
const rate = (page) => page.$eval('#rate', (e) => e.textContent);

// What has focus: its name as a screen reader gives it, and whether a ring
// shows round it (on the label that stands for the hidden file input).
const focused = (page) => page.evaluate(() => {
  const element = document.activeElement;
  if (!element || element === document.body) return null;
  const shown = element.id === 'file-input' ? document.querySelector('label[for="file-input"]') : element;
  const style = getComputedStyle(shown);
  const label = element.labels && element.labels[0];
  return {
    name: (element.getAttribute('aria-label') || (label && label.textContent) ||
           element.textContent).trim().replace(/\s+/g, ' '),
    ring: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 1,
  };
});

// Tabs on until the control named `name` has focus; the names passed.
async function tabTo(page, name, most = 60) {
  const passed = [];
  for (let i = 0; i < most; ++i) {
    await page.keyboard.press('Tab');
    const now = await focused(page);
    if (now) {
      assert.ok(now.ring, `no focus ring on "${now.name}"`);
      passed.push(now.name);
      if (now.name === name) return passed;
    }
  }
  throw new Error(`"${name}" not reached by Tab: ${passed.join(', ')}`);
}

module.exports = function keyboardTests() {
  describe('the keyboard', {concurrency}, () => {
    it('ends playback on a key given to the program, not on a modifier alone; the picture stays dimmed',
       async () => {
         const page = await openPage();
         await programKeys(page);
         assert.equal(await page.$eval('#keys-program', (e) => e.hidden), false);
         await page.click('[data-sample="/samples/tall.flc"]');
         await waitForPaint(page, (p) => p.frame >= 2);
         assert.match(await page.title(), /^tall\.flc\b/);
         await screenshot(page, 'playing-tall.flc');
         assert.deepEqual(await pressKey(page, 'Shift'), {key: 'Shift', to: 'none'});
         assert.equal(await page.evaluate(() => window.palomire.running), true);
         assert.deepEqual(await pressKey(page, 'x'), {key: 'x', to: 'program'});
         await waitForExit(page, 1);
         const run = await page.evaluate(() => window.palomire.runs[0]);
         assert.deepEqual(run, {args: ['/samples/tall.flc'], status: 0, text: ''});
         // The last picture stays, dimmed, under the end screen.
         assert.equal(await page.$eval('#picture', (e) => e.hidden), false);
         assert.equal(await page.$eval('#picture', (e) => getComputedStyle(e).filter),
                      'brightness(0.3)');
         const rgba = await canvasRgba(page);
         let lit = 0;
         for (let i = 0; i < rgba.length; i += 4) if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0) ++lit;
         assert.ok(lit > rgba.length / 8, `only ${lit} pixels are not black`);
         const end = await page.$eval('#ended', (e) => ({hidden: e.hidden, text: e.innerText}));
         assert.equal(end.hidden, false);
         assert.match(end.text, /tall\.flc\s+Stopped/);
         assert.equal(await control(page, 'Choose another file'), null);
         await screenshot(page, 'after-key');
         const paintsBefore = await page.evaluate(() => window.palomire.paints.length);
         await press(page, 'Play again');
         await page.waitForFunction((n) => window.palomire.paints.length > n + 1, {}, paintsBefore);
         assert.equal(await page.evaluate(() => window.palomire.running), true);
         assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
         assert.deepEqual(page.errors, []);
         await page.close();
       });

    it('takes the controls\' keys while no control has focus, as palomire --controls does',
       async () => {
         const page = await openPage();
         assert.equal(await page.$eval('#keys-controls', (e) => e.hidden), false);
         await page.click('[data-sample="/samples/demo.fli"]');
         await waitForPaint(page, (p) => p.frame >= 3);
         // Each key after the one before, with what it must have done.
         const steps = [
           {key: ' ', done: (b, a) => a.paused},
           {key: '.', done: (b, a) => a.paused && a.complete && a.frame === b.frame + 1},
           {key: '.', done: (b, a) => a.complete && a.frame === b.frame + 1},
           {key: ',', done: (b, a) => a.complete && a.frame === b.frame - 1},
           {key: '>', done: (b, a) => a.presented === b.presented + 1},
           {key: '<', done: (b, a) => a.presented === b.presented - 1},
           {key: 'ArrowRight', done: (b, a) => a.frame > b.frame + 5},
           {key: 'ArrowLeft', done: (b, a) => a.frame < b.frame - 5},
           {key: 'Home', done: (b, a) => a.frame === 1},
           {key: ']', rate: '×2'},
           {key: '[', rate: '×1'},
           {key: '[', rate: '×½'},
           {key: 'Backspace', rate: '×1'},
           {key: 'k', done: (b, a) => !a.paused},
           {key: 'p', done: (b, a) => a.paused},
         ];
         for (const {key, done, rate: wanted} of steps) {
           const before = await position(page);
           assert.deepEqual(await pressKey(page, key), {key, to: 'controls'}, key);
           if (wanted) {
             assert.equal(await rate(page), wanted, key);
             continue;
           }
           await waitSettled(page);
           await page.waitForFunction((source, b) => {
             const a = Object.assign(window.palomire.control.position(),
                                     {paused: window.palomire.control.paused()});
             return new Function('b', 'a', 'return ' + source)(b, a);
           }, {timeout: 10000}, `(${done})(b, a)`, before);
         }
         // On a button, Space and Enter are the button's, the other keys still the controls'.
         await page.focus('::-p-aria(Next frame)');
         const {frame} = await position(page);
         assert.deepEqual(await pressKey(page, '.'), {key: '.', to: 'controls'});
         await waitSettled(page, new Function('p', `return p.frame === ${frame + 1} && p.complete`));
         assert.deepEqual(await pressKey(page, ' '), {key: ' ', to: 'control'});
         await waitSettled(page, new Function('p', `return p.frame === ${frame + 2} && p.complete`));
         assert.equal(await page.evaluate(() => window.palomire.running), true);
         assert.deepEqual(await pressKey(page, 'q'), {key: 'q', to: 'controls'});
         await waitForExit(page, 1);
         assert.equal(await page.evaluate(() => window.palomire.runs[0].status), 0);
         assert.deepEqual(page.errors, []);
         await page.close();
       });

    // Any of these would end playback if the program had it.
    const browserKeys = [['Tab'], ['Shift', 'Tab'], ['Control', 'f'], ['Control', 'ArrowRight'],
                         ['Alt', 'x'], ['Meta', 'x'], ['F1'], ['F7'], ['F12']];
    it('leaves Tab, Shift+Tab, keys with Ctrl, Alt or Meta, and F1-F12 to the browser', async () => {
      const page = await openPage();
      await programKeys(page);
      await page.click('[data-sample="/samples/demo.fli"]');
      await waitForPaint(page, (p) => p.frame >= 1);
      for (const keys of browserKeys) {
        const seen = await page.evaluate(() => window.palomire.keys.length);
        for (const key of keys) await page.keyboard.down(key);
        for (const key of keys.slice().reverse()) await page.keyboard.up(key);
        await page.waitForFunction((n, k) => window.palomire.keys.length >= n + k.length,
                                   {timeout: 10000}, seen, keys);
        const went = await page.evaluate((n) => window.palomire.keys.slice(n), seen);
        const last = went[went.length - 1];
        assert.equal(last.to, 'browser', `${keys.join('+')} went to ${last.to}`);
        await page.evaluate(() => document.getElementById('stage').focus());
      }
      assert.equal(await page.evaluate(() => window.palomire.runs.length), 0);
      assert.equal(await page.evaluate(() => window.palomire.running), true);
      assert.deepEqual(await pressKey(page, 'x'), {key: 'x', to: 'program'});
      await waitForExit(page, 1);
      await page.close();
    });

    it('leaves the keys of a focused button to the button', async () => {
      const page = await openPage();
      await programKeys(page);
      await page.click('[data-sample="/samples/demo.fli"]');
      await waitForPaint(page, (p) => p.frame >= 1);
      await page.focus('::-p-aria(Next frame)');
      assert.deepEqual(await pressKey(page, 'x'), {key: 'x', to: 'control'});
      assert.equal(await page.evaluate(() => window.palomire.running), true);
      await page.$eval('::-p-aria(Next frame)', (e) => e.blur());
      assert.deepEqual(await pressKey(page, 'x'), {key: 'x', to: 'program'});
      await waitForExit(page, 1);
      await page.close();
    });

    it('remembers "Keys go to the program (as in DOS)" and says which keys are on', async () => {
      const page = await openPage();
      const mode = () => page.evaluate(() => ({
        program: document.getElementById('program-keys').checked,
        says: document.querySelector('.keys:not([hidden])').textContent.replace(/\s+/g, ' ').trim(),
      }));
      assert.deepEqual(await mode(), {program: false, says: await page.$eval('#keys-controls',
          (e) => e.textContent.replace(/\s+/g, ' ').trim())});
      assert.match((await mode()).says, /^Keys: Space or K pause/);
      await programKeys(page);
      await page.reload();
      await page.waitForFunction(() => window.palomire && window.palomire.ready);
      const after = await mode();
      assert.equal(after.program, true);
      assert.match(after.says, /^Keys go to the program: any key ends playback, as in DOS/);
      await page.close();
    });

    it('reaches and works every control by the keyboard alone, with a focus ring', async () => {
      const page = await openPage();
      // From the top of the page to a sample, which Enter plays.
      const landing = await tabTo(page, 'demo.fli');
      assert.deepEqual(landing.slice(0, 2), ['Open…', 'Chunks']);
      await page.keyboard.press('Enter');
      await waitForPaint(page, (p) => p.frame >= 2);
      // The player's area has the keys: they are the controls'.
      assert.equal((await focused(page)).name, 'Picture');
      await screenshot(page, 'keyboard-picture-focus');
      await pressKey(page, ' ');
      await waitSettled(page, () => true);
      assert.equal(await page.evaluate(() => window.palomire.control.paused()), true);
      // Tab reaches the bar; each button works with Enter or Space.
      const bar = await tabTo(page, 'Next frame');
      assert.deepEqual(bar, ['Play', 'Previous frame', 'Next frame']);
      await screenshot(page, 'keyboard-focus-ring');
      const {frame} = await position(page);
      await page.keyboard.press('Enter');
      await waitSettled(page, new Function('p', `return p.frame === ${frame + 1} && p.complete`));
      await tabTo(page, 'Seek');
      await page.keyboard.press('ArrowRight');
      await waitSettled(page, new Function('p', `return p.frame === ${frame + 2}`));
      const rest = await tabTo(page, 'Keys go to the program (as in DOS)');
      for (const name of ['Slower', 'Faster', 'Restart', 'Full screen']) {
        assert.ok(rest.includes(name), `${name} not reached: ${rest.join(', ')}`);
      }
      await page.keyboard.press('Space');
      assert.equal(await page.$eval('#program-keys', (e) => e.checked), true);
      await page.keyboard.press('Space');
      // Round to the top and the panel: opened, its controls and a frame's row.
      await tabTo(page, 'Chunks');
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => !document.getElementById('panel').hidden);
      // The rows come from the inspector's worker: Tab reaches them once they stand.
      await page.waitForSelector('#panel[aria-busy="false"] .frame-line', {timeout: 10000});
      const panel = await tabTo(page, 'Frames and chunks');
      for (const name of ['Outline what changed', 'Follow']) {
        assert.ok(panel.includes(name), `${name} not reached: ${panel.join(', ')}`);
      }
      await page.keyboard.press('Tab');
      const row = await focused(page);
      assert.match(row.name, /^frame \d+ at /);
      assert.ok(row.ring, 'no focus ring on a frame\'s row');
      const wanted = Number(/^frame (\d+)/.exec(row.name)[1]);
      await page.keyboard.press('Enter');
      await waitSettled(page, new Function('p', `return p.frame === ${wanted} && p.complete`));
      await screenshot(page, 'keyboard-panel');
      assert.deepEqual(page.errors, []);
      await page.close();
    });
  });
};
