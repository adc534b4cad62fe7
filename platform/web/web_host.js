// The web back end's calls into its host, Module.flowHost, which program_worker.js keeps in the
// program's own thread.
mergeInto(LibraryManager.library, {
  web_open: function (squarePixels, integerScaling, look) {
    Module.flowHost.open(squarePixels !== 0, integerScaling !== 0, UTF8ToString(look));
  },
  web_picture_wanted: function () {
    return Module.flowHost.pictureWanted() ? 1 : 0;
  },
  web_draw: function (rgba, glow, overlay, frame, paused) {
    Module.flowHost.draw(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4),
      glow === 0 ? null : HEAPU16.subarray(glow >> 1, (glow >> 1) + 320 * 200 * 4),
      overlay === 0 ? null : HEAPU8.subarray(overlay, overlay + 320 * 200 * 4), frame,
      paused !== 0);
  },
  web_study: function (studying, frame, playing, speedEighths, typed) {
    Module.flowHost.study({
      studying: studying !== 0,
      frame,
      playing: playing !== 0,
      speedEighths,
      typed: typed === 0 ? null : UTF8ToString(typed),
    });
  },
  web_study_view: function (x, y, overlay) {
    const view = Module.flowHost.studyView;
    HEAP32[x >> 2] = view.x;
    HEAP32[y >> 2] = view.y;
    HEAP32[overlay >> 2] = view.overlay;
  },
  web_inspection: function (frame, x, y, value, red, green, blue, lines, column, row, cellWidth,
    cellHeight, code) {
    Module.flowHost.inspection({
      frame, x, y, value, colour: [red, green, blue], lines: UTF8ToString(lines).trimEnd().split('\n'),
      cell: column < 0 ? null : { column, row, width: cellWidth, height: cellHeight,
        code: code < 0 ? null : code },
    });
  },
  web_overlay_colours: function (colours, count) {
    Module.flowHost.overlayColours(Array.from(HEAPU32.subarray(colours >> 2, (colours >> 2) + count)));
  },
  web_hashes_wanted: function () {
    return Module.flowHost.hashesWanted ? 1 : 0;
  },
  web_frame_screen: function (screen, frame) {
    Module.flowHost.frameScreen(HEAPU8.subarray(screen, screen + 320 * 200), frame);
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
