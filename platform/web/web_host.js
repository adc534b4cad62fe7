// The web back end's calls into its host, Module.flowHost, which program_worker.js keeps in the
// program's own thread.
mergeInto(LibraryManager.library, {
  web_open: function (squarePixels, integerScaling, look) {
    Module.flowHost.open(squarePixels !== 0, integerScaling !== 0, UTF8ToString(look));
  },
  web_picture_wanted: function () {
    return Module.flowHost.pictureWanted() ? 1 : 0;
  },
  web_draw: function (rgba, glow, frame, paused) {
    Module.flowHost.draw(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4),
      glow === 0 ? null : HEAPU16.subarray(glow >> 1, (glow >> 1) + 320 * 200 * 4), frame,
      paused !== 0);
  },
  web_picture_size: function (width, height, crt) {
    const size = Module.flowHost.pictureSize();
    HEAP32[width >> 2] = size.width;
    HEAP32[height >> 2] = size.height;
    HEAP32[crt >> 2] = size.look === 'crt' ? 1 : 0;
  },
  web_look_tables: function (width, height, scanlines, columns, rows, encoded, encodedSize) {
    Module.flowHost.lookTables({
      width,
      height,
      scanlines: scanlines !== 0,
      columns: HEAPU16.slice(columns >> 1, (columns >> 1) + 2 * width),
      rows: HEAPU16.slice(rows >> 1, (rows >> 1) + 514 * height),
      encoded: HEAPU8.slice(encoded, encoded + encodedSize),
    });
  },
  web_next_key_event: function (code, codeSize) {
    const event = Module.flowHost.nextKeyEvent();
    if (!event) return 0;
    stringToUTF8(event.code, code, codeSize);
    return event.kind;
  },
  web_wait: function (milliseconds) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.flowHost.wait(milliseconds, wakeUp);
    });
  },
});
