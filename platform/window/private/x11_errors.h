// Xlib's own handlers end the process: on any protocol error, and when the display goes away.
#pragma once

namespace host::window {

// Where the X server's going away is told; must not return.
using DisplayLostHandler = void (*)();

// Before SDL starts, so that SDL's own handler passes errors on to these: protocol errors (a
// request about a window that went away under it) are left unsaid, and losing the display calls
// `lost` instead of Xlib's exit. Nothing else uses Xlib when SDL's driver is not X11.
void CatchX11Errors(DisplayLostHandler lost);

}  // namespace host::window
