'use strict';
// The page: loads the program the address names, gives it the address to read its settings from,
// and is its host: the canvas it draws on, the keys (and taps) it reads, the turns it gives the
// browser and its end. look.js draws the looks, picture_file.js makes the saved picture's file.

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
  pictureShown: true,
  firstFrameMarked: false,
  keyEvents: [],
  wakeUp: null,
  timer: null,
  turns: new MessageChannel(),

  open(squarePixels, integerScaling, look) {
    this.squarePixels = squarePixels;
    this.integerScaling = integerScaling;
    if (look !== 'pixels') {
      this.look = openLook(picture, canvas, look, show);
      canvas.classList.add('hidden');
      picture.classList.remove('hidden');
    }
    this.turns.port1.onmessage = () => this.wake();
    layOut();
  },
  // A new picture is worth drawing once the browser has painted the last one.
  pictureWanted() {
    return this.pictureShown;
  },
  draw(rgba, frame, paused) {
    if (!this.firstFrameMarked) {
      performance.mark('first frame');
      this.firstFrameMarked = true;
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    this.look?.draw(rgba);
    this.frame = frame;
    const now = performance.now();
    if (paused !== this.statusPaused || now - this.statusTime >= StatusIntervalMs) {
      statusLine.textContent = `${paused ? 'paused' : 'running'}, frame ${frame}`;
      this.statusTime = now;
      this.statusPaused = paused;
    }
    this.pictureShown = false;
    requestAnimationFrame(() => { this.pictureShown = true; });
  },
  nextKeyEvent() {
    return this.keyEvents.shift();
  },
  wait(milliseconds, wakeUp) {
    this.wakeUp = wakeUp;
    if (milliseconds <= 0 || this.keyEvents.length > 0) {
      // A message comes back at once, without the clamping of timers called from timers.
      this.turns.port2.postMessage(null);
    } else {
      this.timer = setTimeout(() => this.wake(), milliseconds);
    }
  },
  wake() {
    clearTimeout(this.timer);
    const wakeUp = this.wakeUp;
    this.wakeUp = null;
    try {
      if (wakeUp) wakeUp();
    } catch (error) {
      // How the program's exit unwinds it, once onExit has been told.
      if (error.name !== 'ExitStatus') throw error;
    }
  },
  key(kind, code) {
    this.keyEvents.push({ kind, code });
    if (this.wakeUp) this.turns.port2.postMessage(null);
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
  window.Module = {
    flowHost: host,
    arguments: [search.replace(/^\?/, '')],
    print: show,
    printErr: show,
    onExit: ended,
  };
  const script = document.createElement('script');
  script.src = `${host.program}.js`;
  script.onerror = () => show(`${script.src} could not be loaded`);
  document.body.append(script);
  view.focus();
  // Keeps the site's files, so that the page starts again without the network.
  navigator.serviceWorker?.register('service-worker.js')
    .catch((error) => show(`the page cannot be kept for use offline: ${error.message}`));
}

start();
