'use strict';
// The program's own thread, so that the page's drawing and layout take none of its time: it loads
// the program the page names and is its host (Module.flowHost, which web_host.js calls). The
// pictures go to the page, which answers when it has shown one; the keys come from the page; the
// turns the program gives are this thread's, in which those messages arrive.
// From the page: {start: {program, query}}, then {key: {kind, code}}, {shown: true} and, for the
// sharp and crt looks, {size: {width, height, look}} of the picture.
// To the page: {open: {squarePixels, integerScaling, look}}, {draw: {rgba, glow, frame, paused}},
// {lookTables}, {line}, {exit}.

const host = {
  pictureShown: true,
  size: { width: 0, height: 0, look: null },  // of the picture, for its look's tables
  keyEvents: [],
  wakeUp: null,
  timer: null,
  turns: new MessageChannel(),

  open(squarePixels, integerScaling, look) {
    this.turns.port1.onmessage = () => this.wake();
    postMessage({ open: { squarePixels, integerScaling, look } });
  },
  // A new picture is worth drawing once the page has shown the last one.
  pictureWanted() {
    return this.pictureShown;
  },
  draw(rgba, glow, frame, paused) {
    const copy = rgba.slice();
    const glowCopy = glow?.slice() ?? null;
    const moved = glowCopy ? [copy.buffer, glowCopy.buffer] : [copy.buffer];
    postMessage({ draw: { rgba: copy, glow: glowCopy, frame, paused } }, moved);
    this.pictureShown = false;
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
  } else if (data.size) {
    host.size = data.size;
    host.wakeForNews();
  }
};
