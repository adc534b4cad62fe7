// The web back end's calls into its host, Module.flowHost, which program_worker.js keeps in the
// program's own thread.
mergeInto(LibraryManager.library, {
  web_open: function (squarePixels, integerScaling, look) {
    Module.flowHost.open(squarePixels !== 0, integerScaling !== 0, UTF8ToString(look));
  },
  web_picture_wanted: function () {
    return Module.flowHost.pictureWanted() ? 1 : 0;
  },
  web_draw: function (rgba, frame, paused) {
    Module.flowHost.draw(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), frame, paused !== 0);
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
