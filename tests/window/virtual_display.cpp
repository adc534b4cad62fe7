#include "virtual_display.h"

// clang-format off
#include "end_process.h"  // these two before Xlib, whose macros (None) their headers would trip on
#include "wait_for.h"
// clang-format on

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/present.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "child_streams.h"

namespace flowtest {

namespace {

constexpr const char* ScreenGeometry = "1024x768x24";

// A window that goes away while it is looked at is an answer for the test, not a reason to end.
int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

std::string WindowTitle(Display* x, Window window) {
  char* title = nullptr;
  if (XFetchName(x, window, &title) == 0 || title == nullptr)
    return "";
  std::string text(title);
  XFree(title);
  return text;
}

// A viewable window with this title among `window` and its descendants (a window manager puts
// each program's window inside a frame of its own), or 0.
Window FindTitled(Display* x, Window window, const std::string& title) {
  XWindowAttributes attributes;
  // An unmapped ancestor hides its whole subtree, so the search can stop here without looking at
  // the children.
  if (XGetWindowAttributes(x, window, &attributes) == 0 || attributes.map_state != IsViewable)
    return 0;
  if (WindowTitle(x, window) == title)
    return window;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(x, window, &root, &parent, &children, &count) != 0) {
    // Depth first: a match anywhere below one child ends the loop before its later siblings are
    // asked.
    for (unsigned int i = 0; i < count && found == 0; ++i)
      found = FindTitled(x, children[i], title);
    XFree(children);
  }
  return found;
}

pid_t StartOnDisplay(const std::string& display, const char* program) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(flowtest::DiscardedOutput(), STDOUT_FILENO);
    dup2(flowtest::DiscardedOutput(), STDERR_FILENO);
    // Set after the fork, so the test process keeps its own DISPLAY.
    setenv("DISPLAY", display.c_str(), 1);
    execlp(program, program, static_cast<char*>(nullptr));
    // Reached only when the exec fails. _exit skips the exit handlers and stdio buffers inherited
    // from the test, which would otherwise run or be written twice.
    _exit(127);
  }
  return pid;
}

}  // namespace

VirtualDisplay::VirtualDisplay(const std::vector<std::string>& server_options) {
  int ready[2];
  if (pipe(ready) != 0)
    throw std::runtime_error("pipe failed");
  server_ = fork();
  if (server_ < 0)
    throw std::runtime_error("fork failed");
  if (server_ == 0) {
    close(ready[0]);
    // It reports each display number it finds taken; the test says what matters itself.
    dup2(flowtest::DiscardedOutput(), STDERR_FILENO);
    // A descriptor from pipe() stays open across exec, so Xvfb can write to it by this number.
    const std::string fd = std::to_string(ready[1]);
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd,  "-nolisten",
                                          "tcp",  "-screen",    "0", ScreenGeometry};
    // The caller's options come last, so a second "-screen 0 1067x800x24" replaces the default
    // geometry above.
    arguments.insert(arguments.end(), server_options.begin(), server_options.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("Xvfb", argv.data());
    _exit(127);
  }
  // With the parent's copy of the write end closed, the read below meets end of file if Xvfb dies.
  // Otherwise it would block for ever.
  close(ready[1]);
  // Xvfb writes the display number it chose once it accepts clients.
  std::string number;
  char c = 0;
  // Reads a byte at a time up to the newline: "12\n" gives the name ":12". End of file before any
  // digit leaves the number empty, which means the server failed.
  while (read(ready[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(ready[0]);
  if (number.empty()) {
    throw std::runtime_error("Xvfb did not start (is it installed? scripts/install-deps.sh)");
  }
  name_ = ":" + number;
  // Xlib's default handler would exit the test on the first error. The handler belongs to the
  // process, not to this connection.
  XSetErrorHandler(IgnoreXErrors);
  x_ = XOpenDisplay(name_.c_str());
  if (x_ == nullptr)
    throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

VirtualDisplay::~VirtualDisplay() {
  if (window_manager_ > 0) {
    kill(window_manager_, SIGTERM);
    static_cast<void>(EndProcess(window_manager_));  // a helper's hang is not the test's fault
  }
  if (x_ != nullptr)
    XCloseDisplay(x_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    static_cast<void>(EndProcess(server_));
  }
}

void VirtualDisplay::StartWindowManager() {
  window_manager_ = StartOnDisplay(name_, "openbox");
  if (window_manager_ < 0)
    throw std::runtime_error("fork failed");
  // The window manager is ready once its Alt+F4 closes a window of ours: before it frames windows
  // one mapped may be left unmapped (SDL would wait for it for ever), and for a while after, its
  // key bindings may not yet take their keys.
  const Window probe = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 10, 10, 0, 0, 0);
  Atom delete_window = XInternAtom(x_, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(x_, probe, &delete_window, 1);
  XMapWindow(x_, probe);
  XSync(x_, False);
  bool asked = false;  // an Alt+F4 was typed since the window was last looked at
  const auto closed = [&] {
    XSync(x_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(x_, probe, ClientMessage, &event)) {
      if (static_cast<Atom>(event.xclient.data.l[0]) == delete_window)
        return true;
    }
    // The answer to an Alt+F4 may come a moment after it: it is looked for once more first.
    if (std::exchange(asked, false))
      return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const bool framed =
        XQueryTree(x_, probe, &root, &parent, &children, &count) != 0 && parent != root;
    if (children != nullptr)
      XFree(children);
    // xdotool's pause is a hold, not a wait for anything: Alt stays down while F4 is typed, as a
    // person's hand holds it.
    asked = framed && Xdotool("windowactivate --sync " + std::to_string(probe)) &&
            Xdotool("keydown alt sleep 0.05 key F4 keyup alt");
    XMapWindow(x_, probe);  // again, for a window manager that came after the first
    return false;
  };
  const bool started = WaitFor("openbox to close a window on Alt+F4", closed,
                               std::chrono::seconds(10), std::chrono::milliseconds(10));
  XDestroyWindow(x_, probe);
  XSync(x_, False);
  if (!started)
    throw std::runtime_error("openbox did not start (is it installed? scripts/install-deps.sh)");
}

unsigned long VirtualDisplay::WaitForWindow(const std::string& title,
                                            std::chrono::milliseconds timeout) {
  Window found = 0;
  // The caller says which window it waited for.
  static_cast<void>(WaitFor(
      "a window titled " + title,
      [&] { return (found = FindTitled(x_, DefaultRootWindow(x_), title)) != 0; }, timeout));
  return found;
}

RgbImage VirtualDisplay::Screenshot(unsigned long window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(x_, window, &attributes) == 0)
    return {};
  // The size was read just before. If the window shrinks or goes away in between, the request
  // fails and the result is an empty image.
  XImage* image = XGetImage(x_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr)
    return {};
  RgbImage rgb{image->width, image->height, {}};
  rgb.pixels.reserve(static_cast<std::size_t>(image->width) * image->height);
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      // Xvfb's 24-bit TrueColor visual: 0xRRGGBB in each pixel.
      rgb.pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return rgb;
}

std::vector<uint64_t> VirtualDisplay::PresentedRefreshes(unsigned long window, int count,
                                                         std::chrono::milliseconds timeout) {
  // The server tells every client that asks when a picture presented to a window was shown.
  xcb_connection_t* connection = xcb_connect(name_.c_str(), nullptr);
  std::vector<uint64_t> refreshes;
  if (xcb_connection_has_error(connection) == 0) {
    std::free(xcb_present_query_version_reply(
        connection, xcb_present_query_version(connection, 1, 0), nullptr));
    const uint32_t context = xcb_generate_id(connection);
    xcb_present_select_input(connection, context, static_cast<uint32_t>(window),
                             XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
    xcb_special_event_t* events =
        xcb_register_for_special_xge(connection, &xcb_present_id, context, nullptr);
    xcb_flush(connection);
    // The caller judges the refreshes it is given: each event carries its own, however late it
    // is looked at.
    static_cast<void>(WaitFor(
        "pictures presented to the window",
        [&] {
          while (xcb_generic_event_t* event = xcb_poll_for_special_event(connection, events)) {
            const auto* complete =
                reinterpret_cast<const xcb_present_complete_notify_event_t*>(event);
            if (complete->kind == XCB_PRESENT_COMPLETE_KIND_PIXMAP &&
                static_cast<int>(refreshes.size()) < count)
              refreshes.push_back(complete->msc);
            std::free(event);
          }
          return static_cast<int>(refreshes.size()) >= count;
        },
        timeout));
    xcb_unregister_for_special_event(connection, events);
  }
  xcb_disconnect(connection);
  return refreshes;
}

void VirtualDisplay::RequestClose(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(x_, window, False, NoEventMask, &event);
  XFlush(x_);
}

unsigned long VirtualDisplay::OpenOtherWindow(unsigned long background) {
  const Window window = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, DisplayWidth(x_, 0),
                                            DisplayHeight(x_, 0), 0, 0, background);
  XStoreName(x_, window, "other");
  XMapWindow(x_, window);
  XSync(x_, False);
  return window;
}

unsigned long VirtualDisplay::Root() const {
  return DefaultRootWindow(x_);
}

void VirtualDisplay::ResizeWindow(unsigned long window, int width, int height) {
  // Width and height must be above zero: a negative value would turn into a huge unsigned one.
  XResizeWindow(x_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(x_, False);
}

void VirtualDisplay::DestroyWindow(unsigned long window) {
  XDestroyWindow(x_, window);
  XSync(x_, False);
}

void VirtualDisplay::StopServer() {
  XCloseDisplay(x_);
  x_ = nullptr;
  kill(server_, SIGTERM);
  static_cast<void>(EndProcess(server_));
  server_ = -1;
}

bool VirtualDisplay::Xdotool(const std::string& arguments) const {
  // The shell splits the string, so arguments with spaces or special characters need quoting by
  // the caller. The call blocks until xdotool ends.
  return std::system(("DISPLAY=" + name_ + " xdotool " + arguments).c_str()) == 0;
}

}  // namespace flowtest
