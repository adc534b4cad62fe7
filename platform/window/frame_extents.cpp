/*
 * Asks the window manager, by a message to the root window, what frame it would put around a
 * window, then reads the answer from a property of that window. It first checks that such requests
 * are supported, then looks again at short intervals until the answer or the time limit comes. No
 * answer gives an empty result.
 */
#include "platform/window/private/frame_extents.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

#include "platform/base/clock.h"

namespace host::window {

namespace {

// A window manager answers at once; a busy one is not waited for longer than a person notices.
constexpr std::chrono::milliseconds AnswerTime{250};
constexpr std::chrono::milliseconds LookInterval{5};

// The window manager says it answers requests for frame extents.
bool AnswersFrameRequests(Display* display, Atom request) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so up to 4096 atoms are read. A missing property is still
  // Success, with no data, hence the second test.
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) != Success ||
      data == nullptr)
    return false;
  bool found = false;
  // Xlib hands over format 32 items as C longs, 8 bytes each on 64-bit Linux, so they are read as
  // Atom and not as 32-bit integers.
  const auto* atoms = reinterpret_cast<const Atom*>(data);
  for (unsigned long i = 0; i < count && format == 32; ++i)
    found = found || atoms[i] == request;
  XFree(data);
  return found;
}

std::optional<FrameExtents> ReadExtents(Display* display, unsigned long window, Atom extents) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                         &after, &data) != Success ||
      data == nullptr)
    return std::nullopt;
  std::optional<FrameExtents> frame;
  // A property of another type comes back with a count of 0 and is turned away here.
  if (format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    frame = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                         static_cast<int>(values[2]), static_cast<int>(values[3])};
  }
  XFree(data);
  return frame;
}

}  // namespace

std::optional<FrameExtents> AskFrameExtents(_XDisplay* display, unsigned long window) {
  const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  // Without this check, a window manager that ignores the request would cost the whole wait.
  if (!AnswersFrameRequests(display, request))
    return std::nullopt;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = request;
  event.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display);
  // The answer is a property of the window; looking for it leaves the event queue to SDL.
  const auto deadline = base::Now() + AnswerTime;
  // The first look comes at once; with 5 ms or more between looks, 250 ms allow at most 50.
  do {
    if (const std::optional<FrameExtents> frame = ReadExtents(display, window, extents))
      return frame;
    std::this_thread::sleep_for(LookInterval);
  } while (base::Now() < deadline);
  return std::nullopt;
}

}  // namespace host::window
