'use strict';
// The page: starts the program the address names in a thread of its own (program_worker.js), gives
// it the address to read its settings from, and shows what it sends: the canvas it draws on, its
// lines and its end; the keys (and taps) go to it. look.js draws the looks, picture_file.js makes
// the saved picture's file.

const Programs = ['flow32', 'flow16'];
const KeyEvent = { press: 1, release: 2, focusLost: 3 };
const Width = 320;
const Height = 200;
// The frame number changes faster than anyone can read it, and each change of the status costs the
// browser a layout of the page: it is written this often while the program runs, and at once when
// Pause holds or lets go.
const StatusIntervalMs = 250;

// The exact Screen, through the DAC's colours, whatever the look; shown itself in the pixels look.
const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
// The other looks are drawn into this one.
const picture = document.getElementById('picture');
const image = context.createImageData(Width, Height);
const view = document.getElementById('view');
const statusLine = document.getElementById('status');
const message = document.getElementById('message');

// The program the address names; the first where it names none or no program of the page, which
// then says so, as it checks the whole address (settings are the program's to read and check).
function chosenProgram(search) {
  const named = search.replace(/^\?/, '').split('&')
    .find((pair) => pair === 'program' || pair.startsWith('program='));
  const value = named === undefined ? '' : named.slice('program='.length);
  return Programs.includes(value) ? value : Programs[0];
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
  worker: null,  // the thread it runs in (program_worker.js)

  open({ squarePixels, integerScaling, look }) {
    this.squarePixels = squarePixels;
    this.integerScaling = integerScaling;
    if (look !== 'pixels') {
      this.look = openLook(picture, canvas, look, show,
        (size) => this.worker.postMessage({ size }));
      canvas.classList.add('hidden');
      picture.classList.remove('hidden');
    }
    layOut();
  },
  // The program's thread draws its next picture once this one has been painted.
  draw({ rgba, glow, frame, paused }) {
    if (!this.firstFrameMarked) {
      performance.mark('first frame');
      this.firstFrameMarked = true;
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    this.look?.draw(rgba, glow);
    this.frame = frame;
    const now = performance.now();
    if (paused !== this.statusPaused || now - this.statusTime >= StatusIntervalMs) {
      statusLine.textContent = `${paused ? 'paused' : 'running'}, frame ${frame}`;
      this.statusTime = now;
      this.statusPaused = paused;
    }
    requestAnimationFrame(() => this.worker.postMessage({ shown: true }));
  },
  key(kind, code) {
    this.worker?.postMessage({ key: { kind, code } });
  },
};

const portraitPhone = window.matchMedia('(pointer: coarse) and (orientation: portrait)');

// The picture's height the largest whole multiple of its 200 rows that fits (or as large as fits
// with scaling=fit), in device pixels; its width follows the pixels' aspect. On a phone held
// upright the view is as tall as its picture, which the screen's width sets.
function layOut() {
  const ratio = host.squarePixels ? Width / Height : 4 / 3;
  const scale = window.devicePixelRatio;
  const height = portraitPhone.matches ? window.innerHeight : view.clientHeight;
  let rows = Math.min(height * scale, (view.clientWidth * scale) / ratio);
  if (host.integerScaling && rows >= Height) rows = Math.floor(rows / Height) * Height;
  const columns = Math.round(rows * ratio);
  for (const shown of [canvas, picture]) {
    shown.style.height = `${rows / scale}px`;
    shown.style.width = `${columns / scale}px`;
  }
  host.look?.resize(columns, Math.round(rows));
}

function show(line) {
  message.textContent += `${line.replace(/\r$/, '')}\n`;
}

function ended(code) {
  const lines = message.textContent.trim().split('\n').filter((line) => line !== '');
  const last = lines.length > 0 ? `: ${lines[lines.length - 1]}` : '';
  statusLine.textContent = `ended, exit code ${code}${last}`;
}

function saveScreen() {
  const name = `${host.program}-${host.frame}.png`;
  canvas.toBlob(async (png) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(await withPixelShape(png));
    link.download = name;
    link.click();
    URL.revokeObjectURL(link.href);
  }, 'image/png');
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

function listen() {
  view.addEventListener('keydown', (event) => {
    // Browser shortcuts (Ctrl+R, Ctrl+W) and F11 stay the browser's, but the program sees them.
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11') event.preventDefault();
    host.key(KeyEvent.press, event.code);
  });
  view.addEventListener('keyup', (event) => host.key(KeyEvent.release, event.code));
  view.addEventListener('blur', () => host.key(KeyEvent.focusLost, ''));
  view.addEventListener('pointerup', (event) => {
    if (event.pointerType === 'touch' && event.target !== view) tap();
  });
  window.addEventListener('resize', layOut);
  portraitPhone.addEventListener('change', layOut);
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
  const choice = document.getElementById('program');
  choice.addEventListener('change', () => {
    const others = window.location.search.replace(/^\?/, '').split('&')
      .filter((pair) => pair !== '' && !pair.startsWith('program=') && pair !== 'program');
    window.location.search = [`program=${choice.value}`, ...others].join('&');
  });
}

function start() {
  listen();
  layOut();
  const search = window.location.search;
  host.program = chosenProgram(search);
  document.getElementById('program').value = host.program;
  document.title = host.program;
  host.worker = new Worker('program_worker.js');
  host.worker.onmessage = ({ data }) => {
    if (data.draw) {
      host.draw(data.draw);
    } else if (data.open) {
      host.open(data.open);
    } else if (data.crtTables) {
      host.look?.takeTables(data.crtTables);
    } else if (data.line !== undefined) {
      show(data.line);
    } else if (data.exit !== undefined) {
      ended(data.exit);
    }
  };
  host.worker.onerror = (event) => show(`the program failed: ${event.message}`);
  host.worker.postMessage({ start: { program: host.program, query: search.replace(/^\?/, '') } });
  view.focus();
  // Keeps the site's files, so that the page starts again without the network.
  navigator.serviceWorker?.register('service-worker.js')
    .catch((error) => show(`the page cannot be kept for use offline: ${error.message}`));
}

start();
