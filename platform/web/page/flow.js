'use strict';
// The page: takes the settings from the address, loads the chosen program and is its host: the
// canvas it draws on, the keys it reads, the turns it gives the browser and its end.

const Programs = ['flow32', 'flow16'];
const KeyEvent = { press: 1, release: 2, focusLost: 3 };
const Width = 320;
const Height = 200;

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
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
  pictureShown: true,
  firstFrameMarked: false,
  keyEvents: [],
  wakeUp: null,
  timer: null,
  turns: new MessageChannel(),

  open(squarePixels, integerScaling) {
    this.squarePixels = squarePixels;
    this.integerScaling = integerScaling;
    this.turns.port1.onmessage = () => this.wake();
    layOut();
  },
  // A new picture is worth drawing once the browser has painted the last one.
  pictureWanted() {
    return this.pictureShown;
  },
  draw(rgba, frame) {
    if (!this.firstFrameMarked) {
      performance.mark('first frame');
      this.firstFrameMarked = true;
    }
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
    statusLine.textContent = `running, frame ${frame}`;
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

// The picture's height a whole multiple of its 200 rows where one fits (or scaling=fit), in
// device pixels; its width follows the pixels' aspect.
function layOut() {
  const ratio = host.squarePixels ? Width / Height : 4 / 3;
  const scale = window.devicePixelRatio;
  let rows = Math.min(view.clientHeight * scale, (view.clientWidth * scale) / ratio);
  if (host.integerScaling && rows >= Height) rows = Math.floor(rows / Height) * Height;
  canvas.style.height = `${rows / scale}px`;
  canvas.style.width = `${(rows * ratio) / scale}px`;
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
  canvas.toBlob((png) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(png);
    link.download = `${host.program}.png`;
    link.click();
    URL.revokeObjectURL(link.href);
  }, 'image/png');
}

async function enterFullScreen() {
  await view.requestFullscreen();
  // With the keyboard locked Esc reaches the program; holding it leaves full screen.
  if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
}

function listen() {
  canvas.addEventListener('keydown', (event) => {
    // Browser shortcuts (Ctrl+R, Ctrl+W) and F11 stay the browser's, but the program sees them.
    if (!event.ctrlKey && !event.metaKey && event.code !== 'F11') event.preventDefault();
    host.key(KeyEvent.press, event.code);
  });
  canvas.addEventListener('keyup', (event) => host.key(KeyEvent.release, event.code));
  canvas.addEventListener('blur', () => host.key(KeyEvent.focusLost, ''));
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', () => {
    layOut();
    canvas.focus();
  });
  document.getElementById('fullscreen').addEventListener('click', () => {
    enterFullScreen().catch((error) => show(`full screen is not possible here: ${error.message}`));
  });
  document.getElementById('save').addEventListener('click', () => {
    saveScreen();
    canvas.focus();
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
  canvas.focus();
}

start();
