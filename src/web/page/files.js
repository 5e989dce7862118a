// The files the page plays: what its address asks for (?file=, speed=, and
// anysize=, which any_size.js takes),
// bounded and checked before the program sees it, and the list of files
// picked, dropped, asked for or given by the installed app, with the bytes of
// each put into the program's file system.
'use strict';

const kMostFiles = 64;
const kLongestAddress = 2048;
// The program's own rule takes more forms, but a page address says a
// number: decimal, or $ and hexadecimal digits.
const kSpeedForm = /^ ?[+-]?(\d{1,10}|\$[0-9A-Fa-f]{1,8})$/;
const shortened = (text) => (text.length > 40 ? text.slice(0, 40) + '…' : text);

// {files: [addresses], speed: text or null, anySize: true, false or null};
// what it passes over, `notice` says.
function readAddress(notice) {
  const wanted = {files: [], speed: null, anySize: null};
  for (const [key, value] of new URLSearchParams(location.search)) {
    if (key === 'file') {
      if (value === '') {
        notice('An empty file= was passed over.');
      } else if (value.length > kLongestAddress) {
        notice(`A file= of ${value.length} characters was passed over (at most ${kLongestAddress}).`);
      } else if (wanted.files.length >= kMostFiles) {
        notice(`file=${shortened(value)} was passed over: the page takes ${kMostFiles} files at most.`);
      } else {
        wanted.files.push(value);
      }
    } else if (key === 'speed') {
      if (wanted.speed !== null) {
        notice(`A second speed= (${shortened(value)}) was passed over.`);
      } else if (!kSpeedForm.test(value)) {
        notice(`speed=${shortened(value)} is not a number, so it was passed over: ` +
               'each file plays at its own speed.');
      } else {
        wanted.speed = value.trim();
      }
    } else if (key === 'anysize') {
      if (wanted.anySize !== null) {
        notice(`A second anysize= (${shortened(value)}) was passed over.`);
      } else if (value !== '1' && value !== '0') {
        notice(`anysize=${shortened(value)} is neither 1 nor 0, so it was passed over.`);
      } else {
        wanted.anySize = value === '1';
      }
    } else {
      notice(`"${shortened(key)}" in the address means nothing to this page and was passed over.`);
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

function protocolOf(address) {
  try {
    return new URL(address, location.href).protocol;
  } catch {
    return '';
  }
}

// The list under the picture. Entries are {name, bytes} picked or dropped,
// {name, address} asked for, or {name, sample}; `onPlay(i)` plays one.
function createFileList({player, notice, onPlay, onList}) {
  const $ = (id) => document.getElementById(id);
  const entries = [];
  let current = -1;

  function show() {
    const list = $('file-list');
    list.textContent = '';
    entries.forEach((entry, i) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = entry.name;
      if (entry.fullName !== entry.name) button.title = entry.fullName;
      if (i === current) button.setAttribute('aria-current', 'true');
      button.addEventListener('click', () => onPlay(i));
      item.append(button);
      list.append(item);
    });
    $('files').hidden = entries.length < 2;
    $('previous-file').disabled = current <= 0;
    $('next-file').disabled = current < 0 || current >= entries.length - 1;
    onList(entries.map((entry) => entry.name));
  }

  // Adds entries; the index of the first.
  function add(added) {
    const first = entries.length;
    for (const entry of added) {
      entry.fullName = entry.name || 'animation';
      entry.name = shortened(entry.fullName);
      entries.push(entry);
    }
    show();
    return first;
  }

  async function fetchInto(entry, path) {
    $('title').textContent = 'Loading ' + entry.name + '…';
    try {
      const response = await fetch(entry.address);
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      player.writeFile(path, new Uint8Array(await response.arrayBuffer()));
      entry.loaded = true;
      return true;
    } catch (error) {
      const address = shortened(entry.address);
      if (location.protocol === 'file:' && !/^https?:$/.test(protocolOf(entry.address))) {
        notice(`Cannot load ${address}: a page opened from disk (file://) may ` +
               'not read other files. Serve the page folder instead, for instance with ' +
               '`python3 -m http.server` in it, and open http://localhost:8000/?file=… there.');
      } else if (location.protocol === 'file:') {
        notice(`Cannot load ${address}: ${error.message}. A page opened from ` +
               'disk (file://) reads other sites only when they allow it; served (for ' +
               'instance with `python3 -m http.server`), it reads its own.');
      } else {
        notice(`Cannot load ${address}: ${error.message}`);
      }
      return false;
    } finally {
      $('title').textContent = entry.name;
    }
  }

  // Makes entry `i` the current one and its bytes a file of the program's:
  // its path there, or null when it could not be loaded or another entry
  // was chosen meanwhile.
  async function select(i) {
    const entry = entries[i];
    if (!entry) return null;
    current = i;
    show();
    if (entry.sample) return entry.sample;
    const path = '/files/' + i;
    if (entry.address && !entry.loaded) {
      if (!(await fetchInto(entry, path)) || current !== i) return null;
    } else if (entry.bytes) {
      player.writeFile(path, entry.bytes);
      entry.bytes = null;  // the program's file system keeps it
      entry.loaded = true;
    }
    return path;
  }

  // Files of the browser's (File objects): added, the first of them played.
  function playFiles(files) {
    const added = Array.from(files, (file) => ({name: file.name, file}));
    if (added.length === 0) return;
    Promise.all(added.map(async (entry) => {
      entry.bytes = new Uint8Array(await entry.file.arrayBuffer());
      delete entry.file;
    })).then(() => onPlay(add(added)));
  }

  function playSample(path) {
    let i = entries.findIndex((entry) => entry.sample === path);
    if (i < 0) i = add([{name: path.split('/').pop(), sample: path}]);
    onPlay(i);
  }

  function playAddresses(addresses) {
    if (addresses.length > 0) onPlay(add(addresses.map((address) => ({name: nameOf(address), address}))));
  }

  return {
    select, playFiles, playSample, playAddresses,
    name: (i) => (entries[i] ? entries[i].name : ''),
    fullName: (i) => (entries[i] ? entries[i].fullName : ''),
    current: () => current,
    count: () => entries.length,
  };
}
