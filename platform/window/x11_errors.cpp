#include "platform/window/private/x11_errors.h"

#include <X11/Xlib.h>

namespace host::window {

namespace {

DisplayLostHandler display_lost = nullptr;

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

int OnDisplayLost(Display*) {
  display_lost();
  return 0;  // not reached: the handler ends the process
}

}  // namespace

void CatchX11Errors(DisplayLostHandler lost) {
  display_lost = lost;
  XSetErrorHandler(IgnoreError);
  XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace host::window
