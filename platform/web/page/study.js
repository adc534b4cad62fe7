'use strict';
// Study mode on the page: its panel (steps, a frame to go to, the timeline, play and speed), the
// inspector of the pixel under a tap or the pointer, the overlays and the split view, and the
// link to the moment held. The program's machine holds the frame and answers; the panel's
// controls send it study mode's own keys (which never reach the program), so that a button does
// exactly what its key does.

// What the address may add for the page alone (the program is not given them).
const PageOnlySettings = ['overlay', 'split', 'hashes'];
// The overlays by their names in the address, in the order of pc::Overlay.
const Overlays = ['heights', 'neighbours', 'changed', 'sparks'];
const OverlayNames = {
  heights: "the terrain's heights",
  neighbours: 'neighbours that count (n)',
  changed: 'cells changed this frame',
  sparks: "sparks and the last second of their track",
};
// The neighbours in the slope code's bit order, bit 7 first, and where each lies in a 3x3 mark.
const MarkPlaces = [0, 1, 2, 3, 5, 6, 7, 8];
const MarkNames = ['north-west', 'north', 'north-east', 'west', 'east', 'south-west', 'south',
  'south-east'];
const Speeds = [1, 2, 4, 8, 16, 32, 64];  // in eighths of 70 frames a second
// The timeline reaches this far at least, and twice the furthest frame held.
const TimelineFrames = 1400;

const element = (id) => document.getElementById(id);

// The value of the address's `split`: the divider's place in percent of the picture's width, or
// none; and of `overlay`: one of Overlays, or none. A bad value is said and left out.
function pageSettings(search, say) {
  const params = new URLSearchParams(search);
  let overlay = params.get('overlay') ?? '';
  if (overlay !== '' && !Overlays.includes(overlay)) {
    say(`overlay must be ${Overlays.join(', ')}, not "${overlay}"; none is shown`);
    overlay = '';
  }
  let split = null;
  if (params.has('split')) {
    const given = params.get('split');
    split = /^\d+(\.\d+)?$/.test(given) && Number(given) <= 100 ? Number(given) : null;
    if (split === null) say(`split must be the divider's place, 0 to 100 (percent), not "${given}"`);
  }
  return { overlay, split, hashes: ['yes', '1'].includes(params.get('hashes')) };
}

// The search without the page's own settings, for the program.
function programSearch(search) {
  const left = search.replace(/^\?/, '').split('&')
    .filter((pair) => pair !== '' && !PageOnlySettings.includes(decoded(pair.split('=')[0])));
  return left.join('&');
}

function speedText(eighths) {
  return eighths < 8 ? `1/${8 / eighths}x` : `${eighths / 8}x`;
}

// `options`: sendKeys(codes) sends study keys (each "A" pressed and let go, "Shift+A" with Shift
// held), sendView({x, y, overlay}), setSetting(name, value) writes the address, onChange(status)
// when studying begins or ends, statusLine the page's status (written while studying),
// shownCanvas() the canvas the picture is in.
function openStudy(options) {
  const panel = element('study');
  const stateLine = element('study-state');
  const frameField = element('study-frame');
  const timeline = element('study-timeline');
  const speedChoice = element('study-speed');
  const playButton = element('study-play');
  const inspector = element('inspector');
  const legend = element('legend');
  const overlayChoice = element('overlay');
  const splitBox = element('split');
  const overlayCanvas = element('overlay-picture');
  const overlayContext = overlayCanvas.getContext('2d', { alpha: false });
  const overlayImage = overlayContext.createImageData(320, 200);
  const divider = element('divider');
  const cellMark = element('cell-mark');
  const linkField = element('study-link');

  const study = {
    status: { studying: false, frame: 0, playing: false, speedEighths: 8, typed: null },
    program: null,
    overlay: '',
    split: null,  // the divider's place in percent, or none
    pointer: null,  // the Screen pixel inspected
    asked: null,  // a frame the timeline asked for and not yet held
    wanted: null,  // the frame the timeline was moved to meanwhile
    colours: [],  // the legend's, as the program's picture has them
    inspection: null,
    screen: null,  // the last picture's RGBA, for the split view without an overlay
    frame: 0,  // and its frame

    begin(program, search, say) {
      this.program = program;
      const settings = pageSettings(search, say);
      this.overlay = settings.overlay;
      this.split = settings.split;
      this.pointer = null;
      this.inspection = null;
      this.status = { studying: false, frame: 0, playing: false, speedEighths: 8, typed: null };
      overlayChoice.querySelector('option[value="sparks"]').disabled = program !== 'flow16';
      if (this.overlay === 'sparks' && program !== 'flow16') this.overlay = '';
      overlayChoice.value = this.overlay;
      splitBox.checked = this.split !== null;
      this.show();
      return settings;
    },

    // Study mode as the machine tells it.
    changed(status) {
      const was = this.status.studying;
      this.status = status;
      if (status.studying && !status.playing) options.setSetting('study', String(status.frame));
      if (!status.studying && was) options.setSetting('study', '');
      if (this.asked !== null && status.frame === this.asked) {
        this.asked = null;
        if (this.wanted !== null) this.goTo(this.wanted);
      }
      if (was !== status.studying) {
        this.pointer = null;
        this.inspection = null;
        this.sendView();
        options.onChange(status);
      }
      this.show();
    },

    statusText() {
      const { frame, playing, speedEighths, typed } = this.status;
      if (typed !== null) return `study, frame ${frame}; go to frame: ${typed}_`;
      return `study, frame ${frame}, ${playing ? `playing at ${speedText(speedEighths)}` : 'held'}`;
    },

    show() {
      const { studying, frame, playing, speedEighths } = this.status;
      panel.hidden = !studying;
      if (!studying) {
        overlayCanvas.classList.add('hidden');
        divider.hidden = true;
        cellMark.hidden = true;
        return;
      }
      stateLine.textContent = this.statusText();
      options.statusLine.textContent = stateLine.textContent;
      if (document.activeElement !== frameField) frameField.value = String(frame);
      timeline.max = String(Math.max(TimelineFrames, 2 * frame, Number(timeline.max)));
      if (this.asked === null) timeline.value = String(frame);
      timeline.setAttribute('aria-valuetext', `frame ${frame}`);
      playButton.textContent = playing ? 'Hold' : 'Play';
      playButton.setAttribute('aria-pressed', String(playing));
      speedChoice.value = String(speedEighths);
      this.showLegend();
      this.showInspection();
      this.place();
    },

    // Sends the view the program is to answer: the pixel to inspect, the overlay to draw.
    sendView() {
      options.sendView({
        x: this.pointer?.x ?? -1,
        y: this.pointer?.y ?? -1,
        overlay: this.overlay === '' ? -1 : Overlays.indexOf(this.overlay),
      });
    },

    goTo(frame) {
      const wanted = Math.min(Math.max(Math.round(frame), 1), 999999999);
      if (this.asked !== null) {
        this.wanted = wanted;
        return;
      }
      this.wanted = null;
      if (wanted === this.status.frame) return;
      this.asked = wanted;
      // Typing after G is given up first, so that the frame is typed afresh.
      const codes = this.status.typed !== null ? ['Escape'] : [];
      options.sendKeys([...codes, 'KeyG', ...String(wanted).split('').map((d) => `Digit${d}`),
        'Enter']);
    },

    setSpeed(eighths) {
      const steps = Math.log2(eighths) - Math.log2(this.status.speedEighths);
      options.sendKeys(Array(Math.abs(steps)).fill(steps > 0 ? 'BracketRight' : 'BracketLeft'));
    },

    leave() {
      options.sendKeys(this.status.typed !== null ? ['Escape', 'Escape'] : ['Escape']);
    },

    inspect(event) {
      const shown = options.shownCanvas().getBoundingClientRect();
      const x = Math.floor(((event.clientX - shown.left) / shown.width) * 320);
      const y = Math.floor(((event.clientY - shown.top) / shown.height) * 200);
      if (x < 0 || y < 0 || x >= 320 || y >= 200) return;
      if (this.pointer?.x === x && this.pointer?.y === y) return;
      this.pointer = { x, y };
      this.sendView();
    },

    inspected(pixel) {
      this.inspection = pixel;
      this.showInspection();
      this.place();
    },

    showInspection() {
      const pixel = this.inspection;
      inspector.hidden = pixel === null;
      if (pixel === null) return;
      const [red, green, blue] = pixel.colour;
      const rows = pixel.lines.map((line) => {
        const item = document.createElement('li');
        item.textContent = line;
        return item;
      });
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = `rgb(${red} ${green} ${blue})`;
      rows[pixel.cell ? 2 : 1]?.prepend(swatch);
      const list = document.createElement('ul');
      list.append(...rows);
      const parts = [list];
      if (pixel.cell?.code !== null && pixel.cell?.code !== undefined) {
        const mark = document.createElement('div');
        mark.className = 'mark';
        mark.setAttribute('role', 'img');
        const counted = MarkNames.filter((_, bit) => (pixel.cell.code & (0x80 >> bit)) !== 0);
        mark.setAttribute('aria-label', counted.length > 0
          ? `neighbours that count: ${counted.join(', ')}` : 'no neighbour counts');
        for (let place = 0; place < 9; place++) {
          const square = document.createElement('span');
          const bit = MarkPlaces.indexOf(place);
          if (place === 4) square.className = 'own';
          else if ((pixel.cell.code & (0x80 >> bit)) !== 0) square.className = 'counts';
          mark.append(square);
        }
        parts.unshift(mark);
      }
      inspector.replaceChildren(...parts);
    },

    showLegend() {
      legend.hidden = this.overlay === '';
      if (this.overlay === '') return;
      const hex = (rgb) => `#${rgb.toString(16).padStart(6, '0')}`;
      const c = this.colours;
      const entries = {
        heights: [['#000000', 'lowest'], ['#ffffff', 'highest']],
        neighbours: [...Array(9).keys()].map((n) => [hex(c[n] ?? 0), `n = ${n}`])
          .concat([[hex(c[9] ?? 0), 'border']]),
        changed: [[hex(c[10] ?? 0), 'changed'], ['#3f3f3f', 'the Screen, darkened: unchanged']],
        sparks: [[hex(c[11] ?? 0), 'spark now'], [hex(c[12] ?? 0), 'flicker now'],
          [hex(c[13] ?? 0), 'track, fading over a second']],
      }[this.overlay];
      const title = document.createElement('span');
      title.textContent = `${OverlayNames[this.overlay]}:`;
      legend.replaceChildren(title, ...entries.map(([colour, text]) => {
        const entry = document.createElement('span');
        const swatch = document.createElement('span');
        swatch.className = 'swatch';
        swatch.style.background = colour;
        entry.append(swatch, text);
        return entry;
      }));
    },

    // A picture came: the overlay's (or, in the split view without one, the Screen's) is drawn.
    drew(rgba, overlay, frame) {
      this.screen = rgba;
      this.frame = frame;
      const source = overlay ?? (this.split !== null && this.overlay === '' ? rgba : null);
      if (this.status.studying && source) {
        overlayImage.data.set(source);
        overlayContext.putImageData(overlayImage, 0, 0);
        overlayCanvas.dataset.frame = String(frame);
      }
      this.place();
    },

    // Lays the overlay, the divider and the cell's mark over the picture.
    place() {
      const studying = this.status.studying;
      const overlayShown = studying && (this.overlay !== '' || this.split !== null);
      overlayCanvas.classList.toggle('hidden', !overlayShown);
      divider.hidden = !(studying && this.split !== null);
      const shown = options.shownCanvas();
      const view = shown.parentElement.getBoundingClientRect();
      const box = shown.getBoundingClientRect();
      const at = (node, left, top, width, height) => {
        node.style.left = `${left - view.left}px`;
        node.style.top = `${top - view.top}px`;
        node.style.width = `${width}px`;
        node.style.height = `${height}px`;
      };
      if (overlayShown) {
        at(overlayCanvas, box.left, box.top, box.width, box.height);
        overlayCanvas.style.clipPath = this.split === null ? 'none'
          : `inset(0 0 0 ${this.split}%)`;
      }
      if (!divider.hidden) {
        at(divider, box.left + (box.width * this.split) / 100 - 24, box.top, 48, box.height);
        divider.setAttribute('aria-valuenow', String(Math.round(this.split)));
      }
      const cell = this.inspection?.cell;
      cellMark.hidden = !studying || !cell;
      if (!cellMark.hidden) {
        const scaleX = box.width / 320;
        const scaleY = box.height / 200;
        at(cellMark, box.left + cell.column * cell.width * scaleX - 2,
          box.top + cell.row * cell.height * scaleY - 2, cell.width * scaleX + 4,
          cell.height * scaleY + 4);
      }
    },

    chooseOverlay(overlay) {
      this.overlay = overlay;
      overlayChoice.value = overlay;
      options.setSetting('overlay', overlay);
      this.sendView();
      this.show();
    },

    setSplit(split) {
      this.split = split === null ? null : Math.min(Math.max(split, 0), 100);
      splitBox.checked = this.split !== null;
      options.setSetting('split', this.split === null ? '' : String(Math.round(this.split)));
      if (this.screen) this.drew(this.screen, null, this.frame);
      this.show();
    },

    // O and V, as in the window: the next overlay, the split view on or off. True when taken.
    key(event) {
      if (!this.status.studying) return false;
      if (event.code === 'KeyO') {
        const choices = [...overlayChoice.options].filter((option) => !option.disabled);
        const at = choices.findIndex((option) => option.value === this.overlay);
        this.chooseOverlay(choices[(at + 1) % choices.length].value);
        return true;
      }
      if (event.code === 'KeyV') {
        this.setSplit(this.split === null ? 50 : null);
        return true;
      }
      return false;
    },

    async copyLink() {
      // The frame shown, also while playing, when the address is not kept up with it.
      options.setSetting('study', String(this.status.frame));
      const link = window.location.href;
      linkField.value = link;
      linkField.hidden = false;
      try {
        await navigator.clipboard.writeText(link);
        element('copy-state').textContent = 'link copied';
      } catch {
        linkField.select();
        element('copy-state').textContent = 'select the link and copy it';
      }
    },
  };

  for (const button of panel.querySelectorAll('button[data-keys]')) {
    button.addEventListener('click', () => options.sendKeys(button.dataset.keys.split(' ')));
  }
  playButton.addEventListener('click', () => options.sendKeys(['Space']));
  element('study-leave').addEventListener('click', () => study.leave());
  element('study-go').addEventListener('click', () => study.goTo(Number(frameField.value)));
  frameField.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') study.goTo(Number(frameField.value));
  });
  timeline.addEventListener('input', () => study.goTo(Number(timeline.value)));
  speedChoice.replaceChildren(...Speeds.map((eighths) => new Option(
    `${speedText(eighths)} (${(70 * eighths) / 8} frames a second)`, String(eighths))));
  speedChoice.addEventListener('change', () => study.setSpeed(Number(speedChoice.value)));
  overlayChoice.addEventListener('change', () => study.chooseOverlay(overlayChoice.value));
  splitBox.addEventListener('change', () => study.setSplit(splitBox.checked ? 50 : null));
  element('copy-link').addEventListener('click', () => study.copyLink());

  // The divider follows a mouse, a pen or a finger held on it, and the arrow keys.
  const dragTo = (event) => {
    const box = options.shownCanvas().getBoundingClientRect();
    study.setSplit(((event.clientX - box.left) / box.width) * 100);
  };
  divider.addEventListener('pointerdown', (event) => {
    divider.setPointerCapture(event.pointerId);
    event.stopPropagation();
  });
  divider.addEventListener('pointermove', (event) => {
    if (divider.hasPointerCapture(event.pointerId)) dragTo(event);
  });
  divider.addEventListener('pointerup', (event) => event.stopPropagation());
  divider.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -5, ArrowRight: 5 }[event.key];
    if (step === undefined) return;
    event.preventDefault();
    event.stopPropagation();
    study.setSplit(study.split + step);
  });
  return study;
}
