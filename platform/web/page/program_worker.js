'use strict';
// The program's own thread, so that the page's drawing and layout take none of its time: it loads
// the program the page names and is its host (Module.flowHost, which web_host.js calls). The
// pictures go to the page, which answers when it has shown one; the keys come from the page; the
// turns the program gives are this thread's, in which those messages arrive.
// From the page: {start: {program, query, hashes}}, then {key: {kind, code}}, {shown: true}, for
// the sharp and crt looks {size: {width, height, look}} of the picture, in study mode
// {studyView: {x, y, overlay}} (what to inspect and overlay; -1 for none), and {saveHashes: true}.
// To the page: {open: {squarePixels, integerScaling, look}},
// {draw: {rgba, glow, overlay, frame, paused}}, {lookTables}, {study: {studying, frame, playing,
// speedEighths, typed}}, {inspection}, {overlayColours}, {hashes: text}, {line}, {exit}.

const host = {
  pictureShown: true,
  size: { width: 0, height: 0, look: null },  // of the picture, for its look's tables
  keyEvents: [],
  wakeUp: null,
  timer: null,
  turns: new MessageChannel(),
  studyView: { x: -1, y: -1, overlay: -1 },
  hashesWanted: false,
  hashes: [],  // by frame: the SHA-256 of its Screen, in hexadecimal
  hashing: [],  // the digests not yet done

  open(squarePixels, integerScaling, look) {
    this.turns.port1.onmessage = () => this.wake();
    postMessage({ open: { squarePixels, integerScaling, look } });
  },
  // A new picture is worth drawing once the page has shown the last one.
  pictureWanted() {
    return this.pictureShown;
  },
  draw(rgba, glow, overlay, frame, paused) {
    const copies = [rgba, glow, overlay].map((pixels) => pixels?.slice() ?? null);
    const moved = copies.filter((copy) => copy !== null).map((copy) => copy.buffer);
    postMessage({ draw: { rgba: copies[0], glow: copies[1], overlay: copies[2], frame, paused } },
      moved);
    this.pictureShown = false;
  },
  study(status) {
    postMessage({ study: status });
  },
  inspection(pixel) {
    postMessage({ inspection: pixel });
  },
  overlayColours(colours) {
    postMessage({ overlayColours: colours });
  },
  // Each frame counted once: a frame shown again in study mode is the same Screen.
  frameScreen(screen, frame) {
    if (this.hashes[frame] !== undefined) return;
    this.hashes[frame] = null;
    const digest = crypto.subtle.digest('SHA-256', screen.slice()).then((hash) => {
      this.hashes[frame] = Array.from(new Uint8Array(hash),
        (byte) => byte.toString(16).padStart(2, '0')).join('');
    });
    this.hashing.push(digest);
  },
  async hashList() {
    await Promise.all(this.hashing.splice(0));
    let text = '';
    this.hashes.forEach((hash, frame) => {
      text += `frame ${frame} sha256 ${hash}\n`;
    });
    return text;
  },
  pictureSize() {
    return this.size;
  },
  lookTables(tables) {
    postMessage({ lookTables: tables },
      [tables.columns.buffer, tables.rows.buffer, tables.encoded.buffer]);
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
  key(event) {
    this.keyEvents.push(event);
    this.wakeForNews();
  },
  // A wait ends at once: the program has news to take.
  wakeForNews() {
    if (this.wakeUp) this.turns.port2.postMessage(null);
  },
};

self.onmessage = ({ data }) => {
  if (data.start) {
    host.hashesWanted = data.start.hashes && crypto.subtle !== undefined;
    if (data.start.hashes && !host.hashesWanted) {
      postMessage({ line: 'frame hashes need a page served over https or from this computer' });
    }
    const line = (text) => postMessage({ line: text });
    self.Module = {
      flowHost: host,
      arguments: [data.start.query],
      print: line,
      printErr: line,
      onExit: (code) => postMessage({ exit: code }),
    };
    try {
      importScripts(`${data.start.program}.js`);
    } catch {
      line(`${data.start.program}.js could not be loaded`);
    }
  } else if (data.key) {
    host.key(data.key);
  } else if (data.shown) {
    host.pictureShown = true;
  } else if (data.studyView) {
    host.studyView = data.studyView;
    host.wakeForNews();
  } else if (data.saveHashes) {
    host.hashList().then((text) => postMessage({ hashes: text }));
  } else if (data.size) {
    host.size = data.size;
    host.wakeForNews();
  }
};
