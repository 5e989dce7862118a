// Pictures of every size on the page (--any-size): the setting at the foot
// of the page, kept between visits, which anysize=1 (or 0) in the address
// sets for this visit alone; and after a file refused for its size, the line
// that names its size and the button "Play at its own size", which turns the
// setting on and plays the file again.
'use strict';

const kAnySizeSetting = 'palomire.anySize';  // kept as controls.js keeps its setting

// `fromAddress`: true or false, or null when the address says nothing.
// `playAgain()`: plays the run that ended again.
function createAnySize({player, fromAddress, playAgain}) {
  const $ = (id) => document.getElementById(id);
  const box = $('any-size');
  const button = $('play-own-size');
  const line = $('size-notice');

  function set(on, keep) {
    box.checked = on;
    player.setAnySize(on);
    if (keep) storeSetting(kAnySizeSetting, on);
  }
  set(fromAddress !== null ? fromAddress : storedSetting(kAnySizeSetting), false);
  box.addEventListener('change', () => set(box.checked, true));
  button.addEventListener('click', () => {
    set(true, true);
    playAgain();
  });

  return {
    // A run ended: its size line and the button when its file was refused
    // for its size; true then.
    showEnd(name) {
      const {line: text, anySizePlays} = player.sizeNotice(name);
      line.textContent = text;
      line.hidden = text === '';
      button.hidden = !anySizePlays;
      return text !== '';
    },
    on: () => box.checked,
  };
}
