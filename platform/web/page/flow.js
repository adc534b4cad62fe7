'use strict';
// The page: starts the program the address names in a thread of its own (program_worker.js), gives
// it the address to read its settings from, and shows what it sends: the canvas it draws on, its
// lines and its end; the keys (and taps) go to it. Its settings panel writes the address and
// starts the program again by it (a look is only redrawn). look.js draws the looks,
// picture_file.js makes the saved picture's file, study.js is study mode's panel.

const Programs = ['flow32', 'flow16'];
const KeyEvent = { press: 1, release: 2, focusLost: 3, studyPress: 4, studyRelease: 5 };
const Width = 320;
const Height = 200;
// The frame number changes faster than anyone can read it, and each change of the status costs the
// browser a layout of the page: it is written this often while the program runs, and at once when
// Pause holds or lets go.
const StatusIntervalMs = 250;

// The exact Screen, through the DAC's colours, whatever the look; shown itself in the pixels look.
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
// The other looks are drawn into this one, a fresh one for each look since a canvas keeps the
// kind of drawing it was first given.
let picture = document.getElementById('picture');
const image = context.createImageData(Width, Height);
const view = document.getElementById('view');
const statusLine = document.getElementById('status');
const message = document.getElementById('message');
const controls = document.getElementById('controls');
const panel = document.getElementById('panel');
const panelToggle = document.getElementById('panel-toggle');
// The settings the panel chooses, by their names in the address; an empty value leaves the name
// out, for the program's own default.
const Choices = ['program', 'look', 'speed', 'loop', 'hashes'];

const queryPairs = (search) => search.replace(/^\?/, '').split('&').filter((pair) => pair !== '');
// Whether `pair` sets `name`, as the program reads the name: percent-decoded.
const isNamed = (pair, name) => decoded(pair.split('=')[0]) === name;

// The value the address gives `name`, as it is written there; undefined where it gives none.
function givenValue(search, name) {
  const pair = queryPairs(search).find((each) => isNamed(each, name));
  if (pair === undefined) return undefined;
  return pair.includes('=') ? pair.slice(pair.indexOf('=') + 1) : '';
}

// The program the address names; the first where it names none or no program of the page, which
// then says so, as it checks the whole address (settings are the program's to read and check).
function chosenProgram(search) {
  const value = givenValue(search, 'program');
  return Programs.includes(value) ? value : Programs[0];
}

// The address's query with `name` set to `value` once, where it was first, or added (the program
// first), or left out for an empty value; every other copy of it removed, so that a setting given
// twice is mended by choosing it; the other settings as they were written.
function withSetting(search, name, value) {
  const pairs = queryPairs(search);
  const at = pairs.findIndex((pair) => isNamed(pair, name));
  const others = pairs.filter((pair) => !isNamed(pair, name));
  if (value !== '') {
    const pair = `${name}=${encodeURIComponent(value)}`;
    // No copy comes before the first, which keeps its place.
    const place = at >= 0 ? at : name === 'program' ? 0 : others.length;
    others.splice(place, 0, pair);
  }
  return others.length > 0 ? `?${others.join('&')}` : '';
}

const host = {
  squarePixels: false,
  integerScaling: true,
  look: null,  // the look's drawing; none for pixels
  frame: 0,
  statusTime: -Infinity,
  statusPaused: false,
  firstFrameMarked: false,
  program: null,  // its name
  running: false,  // opened and not yet ended
  worker: null,  // the thread it runs in (program_worker.js)

  open({ squarePixels, integerScaling, look }) {
    this.squarePixels = squarePixels;
    this.integerScaling = integerScaling;
    this.useLook(look);
  },
  // Draws the picture in `look` from now on, the one shown now too.
  useLook(look) {
    const fresh = document.createElement('canvas');
    fresh.id = 'picture';
    picture.replaceWith(fresh);
    picture = fresh;
    this.look = null;
    // The sharp and crt looks ask for the program's tables, for their size.
    this.worker?.postMessage({ size: { width: 0, height: 0 } });
    if (look !== 'pixels') {
      this.look = openLook(picture, canvas, look, () => show(
        'The crt look needs WebGL 2, which this browser does not give, so the picture is drawn sharp.'),
      (size) => this.worker?.postMessage({ size }));
    }
    canvas.classList.toggle('hidden', this.look !== null);
    picture.classList.toggle('hidden', this.look === null);
    layOut();
    this.look?.draw(new Uint8Array(image.data.buffer));
  },
  // The program's thread draws its next picture once this one has been painted.
  draw({ rgba, glow, overlay, frame, paused }) {
    if (!this.firstFrameMarked) {
      performance.mark('first frame');
      this.firstFrameMarked = true;
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    this.look?.draw(rgba, glow);
    this.frame = frame;
    canvas.dataset.frame = String(frame);
    study.drew(rgba, overlay, frame);
    const now = performance.now();
    // Studying, study.js writes the status.
    if (!study.status.studying &&
        (paused !== this.statusPaused || now - this.statusTime >= StatusIntervalMs)) {
      statusLine.textContent = `${paused ? 'paused' : 'running'}, frame ${frame}`;
      this.statusTime = now;
      this.statusPaused = paused;
    }
    requestAnimationFrame(() => this.worker.postMessage({ shown: true }));
  },
  key(kind, code) {
    this.worker?.postMessage({ key: { kind, code } });
  },
  // Study mode's own keys, each pressed and let go ("ShiftLeft+ArrowLeft": the second with the
  // first held).
  studyKeys(codes) {
    for (const keys of codes) {
      const held = keys.split('+');
      for (const code of held) this.key(KeyEvent.studyPress, code);
      for (const code of held.reverse()) this.key(KeyEvent.studyRelease, code);
    }
  },
};

const studyButton = document.getElementById('study-toggle');
const hashesButton = document.getElementById('save-hashes');
const study = openStudy({
  sendKeys: (codes) => host.studyKeys(codes),
  sendView: (wanted) => host.worker?.postMessage({ studyView: wanted }),
  setSetting: keepInAddress,
  onChange: ({ studying }) => {
    studyButton.hidden = studying;
    studyButton.disabled = false;
    document.getElementById('help').hidden = studying;
    document.getElementById('app').classList.toggle('studying', studying);
    host.statusTime = -Infinity;  // the next picture says how the program runs
    layOut();
  },
  statusLine,
  shownCanvas: () => (canvas.classList.contains('hidden') ? picture : canvas),
});

const phone = window.matchMedia('(pointer: coarse)');
const portraitPhone = window.matchMedia('(pointer: coarse) and (orientation: portrait)');

// The picture's height the largest whole multiple of its 200 rows that fits (or as large as fits
// with scaling=fit), in device pixels; its width follows the pixels' aspect. On a phone the
// picture fills the screen's width (upright) or height (sideways) whatever the scaling, since
// there the rows' unequal heights are too small to see and a whole multiple could leave a fifth of
// the screen empty; held upright, the view is as tall as its picture.
function layOut() {
  const ratio = host.squarePixels ? Width / Height : 4 / 3;
  const scale = window.devicePixelRatio;
  const height = portraitPhone.matches ? window.innerHeight : view.clientHeight;
  let rows = Math.floor(Math.min(height * scale, (view.clientWidth * scale) / ratio));
  if (host.integerScaling && !phone.matches && rows >= Height) {
    rows = Math.floor(rows / Height) * Height;
  }
  const columns = Math.round(rows * ratio);
  for (const shown of [canvas, picture]) {
    shown.style.height = `${rows / scale}px`;
    shown.style.width = `${columns / scale}px`;
    shown.style.left = '0';
    shown.style.top = '0';
  }
  // Centred, the picture's corner can fall between two device pixels, and the browser would then
  // blend every pixel with its neighbour: it moves to the nearest whole one.
  for (const shown of [canvas, picture]) {
    const { x, y } = shown.getBoundingClientRect();
    shown.style.left = `${(Math.round(x * scale) - x * scale) / scale}px`;
    shown.style.top = `${(Math.round(y * scale) - y * scale) / scale}px`;
  }
  host.look?.resize(columns, rows);
  study.place();
}

function show(line) {
  message.textContent += `${line.replace(/\r$/, '')}\n`;
}

// Exit code 2: a setting the program could not take, which its line names.
const BadSetting = 2;

function ended(code) {
  const lines = message.textContent.trim().split('\n').filter((line) => line !== '');
  const last = lines.length > 0 ? `: ${lines[lines.length - 1]}` : '';
  statusLine.textContent = code === BadSetting
    ? 'not started: the address asks for a setting the page cannot honour (said below); choose ' +
      'another in Settings'
    : `ended, exit code ${code}${last}`;
  if (code === BadSetting) setPanelOpen(true);
}

function download(blob, name) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  URL.revokeObjectURL(link.href);
}

function saveScreen() {
  const name = `${host.program}-${host.frame}.png`;
  canvas.toBlob(async (png) => download(await withPixelShape(png), name), 'image/png');
}

// A tap on the picture is a key pressed and released: Esc, which ends flow32, and for flow16,
// which any key ends, Space.
function tap() {
  const code = host.program === 'flow32' ? 'Escape' : 'Space';
  host.key(KeyEvent.press, code);
  host.key(KeyEvent.release, code);
}

async function enterFullScreen() {
  await view.requestFullscreen();
  // With the keyboard locked Esc reaches the program; holding it leaves full screen.
  if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
}

// A value of the address as it reads; one that is not percent-encoded as written, which the
// program then names.
function decoded(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The panel's choices as the address has them; a value the list lacks (a speed of 50, a look the
// program will refuse) is added to it, cut short.
function showChoices(search) {
  for (const name of Choices) {
    const choice = document.getElementById(name);
    const given = name === 'program' ? chosenProgram(search) : givenValue(search, name);
    let value = given === undefined ? '' : decoded(given).toLowerCase();
    if (name === 'look' && value === '') value = 'sharp';
    if (name === 'loop' || name === 'hashes') value = ['yes', '1'].includes(value) ? 'yes' : '';
    if (![...choice.options].some((option) => option.value === value)) {
      const shown = value.length > 20 ? `${value.slice(0, 20)}...` : value;
      const speed = name === 'speed' && /^[0-9.]+$/.test(value);
      choice.add(new Option(speed ? `${shown} frames a second` : `"${shown}", from the address`,
        value));
    }
    choice.value = value;
  }
}

function setPanelOpen(open) {
  panel.hidden = !open;
  panelToggle.setAttribute('aria-expanded', String(open));
  controls.classList.toggle('open', open);
}

// `name` set to `value` in the page's address (left out for an empty value), which a link then
// shares; the address as it is now.
function keepInAddress(name, value) {
  const search = withSetting(window.location.search, name, value);
  if (search !== window.location.search) {
    window.history.replaceState(null, '', `${window.location.pathname}${search}`);
  }
  return search;
}

// A choice of the panel: into the address, and into the run at once: a look is drawn from the
// next picture on, any other starts the program again with it.
function choose(name, value) {
  const search = keepInAddress(name, value);
  if (name === 'look' && host.running) {
    host.useLook(value);
  } else {
    startProgram(search);
  }
}

function listen() {
  view.addEventListener('keydown', (event) => {
    // Tab moves the focus on, so that the keyboard alone can leave the picture.
    if (event.code === 'Tab') return;
    if (study.key(event)) {
      event.preventDefault();
      return;
    }
    // Browser shortcuts (Ctrl+R, Ctrl+W) and F11 stay the browser's, but the program sees them.
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11') event.preventDefault();
    host.key(KeyEvent.press, event.code);
  });
  view.addEventListener('keyup', (event) => {
    if (event.code !== 'Tab') host.key(KeyEvent.release, event.code);
  });
  view.addEventListener('blur', () => host.key(KeyEvent.focusLost, ''));
  // Studying, a tap or a click inspects the pixel under it, and so does the pointer over it.
  view.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'touch' || event.target === view) return;
    if (study.status.studying) study.inspect(event);
    else tap();
  });
  view.addEventListener('pointerdown', (event) => {
    if (study.status.studying && event.pointerType !== 'touch') study.inspect(event);
  });
  view.addEventListener('pointermove', (event) => {
    if (study.status.studying && event.pointerType !== 'touch') study.inspect(event);
  });
  studyButton.addEventListener('click', () => {
    // Until study mode has begun: a second F2 would leave it again.
    studyButton.disabled = true;
    host.studyKeys(['F2']);
  });
  hashesButton.addEventListener('click', () => host.worker?.postMessage({ saveHashes: true }));
  window.addEventListener('resize', layOut);
  portraitPhone.addEventListener('change', layOut);
  phone.addEventListener('change', layOut);
  document.addEventListener('fullscreenchange', () => {
    layOut();
    view.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', () => {
    enterFullScreen().catch((error) => show(`full screen is not possible here: ${error.message}`));
  });
  document.getElementById('save').addEventListener('click', () => {
    saveScreen();
    view.focus();
  });
  document.getElementById('restart').addEventListener('click', () => window.location.reload());
  for (const name of Choices) {
    const choice = document.getElementById(name);
    choice.addEventListener('change', () => choose(name, choice.value));
  }
  panelToggle.addEventListener('click', () => setPanelOpen(panel.hidden));
  controls.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && !panel.hidden && panelToggle.checkVisibility()) {
      setPanelOpen(false);
      panelToggle.focus();
    }
  });
}

// The program the address names, in a thread of its own; any program before it ends there.
function startProgram(search) {
  host.worker?.terminate();
  message.textContent = '';
  statusLine.textContent = 'loading';
  host.program = chosenProgram(search);
  host.running = false;
  host.frame = 0;
  host.statusTime = -Infinity;
  // Black until the program draws, so that a program that cannot start shows nothing.
  image.data.fill(0);
  for (let alpha = 3; alpha < image.data.length; alpha += 4) image.data[alpha] = 255;
  context.putImageData(image, 0, 0);
  host.look?.draw(new Uint8Array(image.data.buffer));
  document.title = host.program;
  showChoices(search);
  const { hashes } = study.begin(host.program, search, show);
  hashesButton.hidden = !hashes;
  studyButton.hidden = false;
  studyButton.disabled = false;
  document.getElementById('help').hidden = false;
  document.getElementById('app').classList.remove('studying');
  const worker = new Worker('program_worker.js');
  host.worker = worker;
  worker.onmessage = ({ data }) => {
    if (host.worker !== worker) return;
    if (data.draw) {
      host.draw(data.draw);
    } else if (data.open) {
      host.running = true;
      host.open(data.open);
    } else if (data.study) {
      study.changed(data.study);
    } else if (data.inspection) {
      study.inspected(data.inspection);
    } else if (data.overlayColours) {
      study.colours = data.overlayColours;
    } else if (data.hashes !== undefined) {
      download(new Blob([data.hashes], { type: 'text/plain' }), `${host.program}-hashes.txt`);
    } else if (data.lookTables) {
      host.look?.takeTables?.(data.lookTables);
    } else if (data.line !== undefined) {
      show(data.line);
    } else if (data.exit !== undefined) {
      host.running = false;
      if (study.status.studying) study.changed({ ...study.status, studying: false });
      ended(data.exit);
    }
  };
  worker.onerror = (event) => show(`the program failed: ${event.message}`);
  worker.postMessage({ start: { program: host.program, query: programSearch(search), hashes } });
  study.sendView();  // the overlay the address names
}

function start() {
  listen();
  layOut();
  startProgram(window.location.search);
  view.focus();
  // Keeps the site's files, so that the page starts again without the network.
  navigator.serviceWorker?.register('service-worker.js')
    .catch((error) => show(`the page cannot be kept for use offline: ${error.message}`));
}

start();
