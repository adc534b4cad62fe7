/*
 * Draws the screen into an X window that already exists. The constructor picks the window, learns
 * its size, selects its events and opens the presenter, throwing if a step fails. HandleEvents
 * notes size changes and exposures in window_size_ and whole_, and the next Draw acts on them. A
 * picture refused because the last one is still being shown is remembered in picture_due_, and
 * WaitUntil shows it once the presenter is free.
 */
#include "platform/window/private/foreign_window_backend.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/host_wake.h"
#include "platform/base/clock.h"
#include "platform/base/quoted.h"
#include "platform/base/screen.h"
#include "platform/picture/surface_picture.h"
#include "platform/window/private/x11_presenter.h"
#include "platform/window/window_layout.h"

namespace host::window {

namespace {

std::string Hex(uint32_t window) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", window);
  return text;
}

// XSCREENSAVER_WINDOW's window, as XScreenSaver writes it: decimal, or hexadecimal after 0x.
std::optional<uint32_t> ScreensaverWindow(std::string_view text) {
  const bool hex = text.starts_with("0x") || text.starts_with("0X");
  // from_chars takes no 0x prefix, so it is cut off here: 0x1a00007 is read as 1a00007 in base 16,
  // the same window as 27262983.
  const std::string_view digits = hex ? text.substr(2) : text;
  uint32_t window = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), window, hex ? 16 : 10);
  // The whole text must be a number: 12ab stops at the a and is refused, as are a bare 0x, a value
  // over 32 bits, and 0, which in X means no window.
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || window == 0)
    return std::nullopt;
  return window;
}

// The largest picture drawn, each way: a window of any size gets at most this much memory, the
// picture centred in it with black around.
constexpr int MaxPictureSide = 4096;

class ForeignWindowBackend final : public backend::Backend {
 public:
  explicit ForeignWindowBackend(const backend::BackendOpening& opening);
  ~ForeignWindowBackend() override { Close(); }

  void Pump() override;
  bool ShowIfDue(const backend::ScreenState& state) override;
  void WaitUntil(const backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override;
  uint64_t PicturesDrawn() const override { return pictures_shown_; }
  void Close() override;

 private:
  [[noreturn]] void Unavailable(const std::string& why);
  // The window's news: its size, its uncovering, its end.
  void HandleEvents();
  bool Draw(const backend::ScreenState& state);
  // The window black around the pixels the picture is drawn in.
  void FillMargins();

  backend::HostEvents& events_;
  backend::Aspect aspect_;
  backend::Scaling scaling_;
  xcb_connection_t* connection_ = nullptr;
  uint32_t window_ = 0;
  std::unique_ptr<X11Presenter> presenter_;
  picture::SurfacePicture picture_;
  picture::PixelSize window_size_{};
  // The full window size Draw last fitted the presenter to, before the limit on the picture's
  // side. It starts at zero, so the first Draw always does the fitting.
  picture::PixelSize drawn_size_{};
  uint32_t black_ = 0;  // the graphics context that fills the margins
  uint64_t pictures_shown_ = 0;
  // Starts true, so the first Draw fills the margins and WaitUntil wants a picture even if none
  // was refused.
  bool whole_ = true;         // all of the window is to be drawn again
  bool picture_due_ = false;  // a picture was left until the last one has been shown
};

ForeignWindowBackend::ForeignWindowBackend(const backend::BackendOpening& opening)
    : events_(opening.events),
      aspect_(opening.view.aspect),
      scaling_(opening.view.scaling),
      picture_(opening.view.look) {
  const backend::ViewOptions& view = opening.view;
  const char* display_name = std::getenv("DISPLAY");
  if (display_name == nullptr || *display_name == '\0') {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // XScreenSaver and the windows it gives are X11's.
    Unavailable(wayland != nullptr && *wayland != '\0'
                    ? "it draws into X11 windows only, and this Wayland session has no X "
                      "display: DISPLAY is not set"
                    : "no display: DISPLAY is not set");
  }
  int screen_number = 0;
  connection_ = xcb_connect(display_name, &screen_number);
  if (xcb_connection_has_error(connection_) != 0)
    Unavailable("cannot connect to the display " + base::Escaped(display_name));
  const char* screensaver = std::getenv("XSCREENSAVER_WINDOW");
  // The window given first: XScreenSaver's settings run their preview with -root -window-id ID.
  if (view.window_id) {
    window_ = static_cast<uint32_t>(*view.window_id);
  } else if (screensaver != nullptr && *screensaver != '\0') {
    const std::optional<uint32_t> window = ScreensaverWindow(screensaver);
    if (!window)
      Unavailable(
          "XSCREENSAVER_WINDOW must be an X window's number, decimal or hexadecimal after 0x, "
          "not " +
          base::Quoted(screensaver));
    window_ = *window;
  } else {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // The number comes from the display's name: for :0.1 it is 1, and one step reaches the second
    // screen's root. Stopping while one screen remains keeps data valid below.
    for (int i = 0; i < screen_number && screens.rem > 1; ++i)
      xcb_screen_next(&screens);
    window_ = screens.data->root;
  }
  // This round trip is also the test that the window exists: a number that names none brings no
  // reply.
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
  if (geometry == nullptr)
    Unavailable("there is no window " + Hex(window_) + " on the display " +
                base::Escaped(display_name));
  window_size_ = {geometry->width, geometry->height};
  std::free(geometry);
  // Its size and its uncovering are news to this program alone: the window itself is not changed.
  const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
  xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &events);
  black_ = xcb_generate_id(connection_);
  const uint32_t black = 0;  // in the 24-bit colour the presenter needs
  xcb_create_gc(connection_, black_, window_, XCB_GC_FOREGROUND, &black);
  // xcb only queues the requests above. Unsent, the event mask would bring no news for WaitUntil
  // to wake on.
  xcb_flush(connection_);
  presenter_ = X11Presenter::Open(display_name, window_);
  if (!presenter_)
    Unavailable("the window " + Hex(window_) +
                " cannot be drawn into: it needs 24-bit colour and an X server on this machine "
                "with the Present and MIT-SHM extensions");
}

void ForeignWindowBackend::Unavailable(const std::string& why) {
  // A constructor that throws gets no destructor call, so the connection is closed here. The
  // constructor also counts on never coming back: the lines after each check use what it has
  // established.
  Close();
  throw backend::BackendUnavailable("cannot draw as a screensaver (" + why + ")");
}

// Runs again from the destructor after an explicit call, so it leaves both members null and a
// second run does nothing. A connection that failed still has to be disconnected to be freed.
void ForeignWindowBackend::Close() {
  presenter_.reset();
  if (connection_ != nullptr)
    xcb_disconnect(connection_);
  connection_ = nullptr;
}

void ForeignWindowBackend::Pump() {
  HandleEvents();
}

void ForeignWindowBackend::HandleEvents() {
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks an event another client sent. Masked off, a configure notice sent by a
    // window manager, 150, counts as the server's own 22.
    switch (event->response_type & 0x7F) {
      case XCB_CONFIGURE_NOTIFY: {
        const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
        if (configure->window == window_)
          window_size_ = {configure->width, configure->height};
        break;
      }
      case XCB_EXPOSE:
        // The window's pixels have to be drawn afresh: whole_ brings the margins back with the
        // next Draw, and makes WaitUntil want that draw without waiting for the screen to change.
        picture_.Forget();
        whole_ = true;
        break;
      case XCB_DESTROY_NOTIFY:
        // Whoever made the window is done with it: the run ends as a stop would end it.
        if (reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_)
          events_.StopAsked();
        break;
      default:
        break;
    }
    std::free(event);
  }
  // xcb_poll_for_event returns null for an empty queue and for a broken connection alike, so the
  // loop's end does not tell which it was.
  if (xcb_connection_has_error(connection_) != 0 || presenter_->Lost()) {
    const char* name = std::getenv("DISPLAY");
    events_.HostLost("the display " + base::Escaped(name != nullptr ? name : "") + " went away");
  }
}

// Nothing is drawn while the last picture is still being shown; the refusal sets picture_due_ so
// that WaitUntil tries again. Only a draw that reports a picture is counted.
bool ForeignWindowBackend::ShowIfDue(const backend::ScreenState& state) {
  if (presenter_->Showing()) {
    picture_due_ = true;
    return false;
  }
  picture_due_ = false;
  if (!Draw(state))
    return false;
  ++pictures_shown_;
  return true;
}

// The order matters: the presenter is resized and centred first, because the picture's place and
// the margins are both worked out from its size.
bool ForeignWindowBackend::Draw(const backend::ScreenState& state) {
  if (window_size_ != drawn_size_) {
    if (!presenter_->Resize({std::min(window_size_.width, MaxPictureSide),
                             std::min(window_size_.height, MaxPictureSide)})) {
      events_.HostLost("the window " + Hex(window_) + " became " +
                       std::to_string(window_size_.width) + "x" +
                       std::to_string(window_size_.height) +
                       ", larger than the X server would share with this program");
    }
    // The window's own size is kept, not the limited one: the test above compares with it, and
    // FillMargins measures the black from it.
    drawn_size_ = window_size_;
    const picture::PixelSize pixels = presenter_->size();
    // A window of 5120x2880 gets a surface of 4096x2880, moved to x = (5120 - 4096) / 2 = 512 and
    // y = 0.
    presenter_->MoveTo((drawn_size_.width - pixels.width) / 2,
                       (drawn_size_.height - pixels.height) / 2);
    picture_.Place(PictureRect(aspect_, scaling_, pixels));
  }
  if (whole_)
    FillMargins();
  whole_ = false;
  return picture_.Draw(state, *presenter_);
}

// Fills four strips that do not overlap: top and bottom take the full width, left and right only
// the height between. The halves here must match those given to MoveTo in Draw. An odd pixel goes
// to the right or bottom: a width of 4101 leaves 2 on the left and 3 on the right.
void ForeignWindowBackend::FillMargins() {
  const picture::PixelSize pixels = presenter_->size();
  const int left = (drawn_size_.width - pixels.width) / 2;
  const int top = (drawn_size_.height - pixels.height) / 2;
  const auto rect = [](int x, int y, int width, int height) {
    return xcb_rectangle_t{static_cast<int16_t>(x), static_cast<int16_t>(y),
                           static_cast<uint16_t>(width), static_cast<uint16_t>(height)};
  };
  const xcb_rectangle_t margins[] = {
      rect(0, 0, drawn_size_.width, top),
      rect(0, top + pixels.height, drawn_size_.width, drawn_size_.height - top - pixels.height),
      rect(0, top, left, pixels.height),
      rect(left + pixels.width, top, drawn_size_.width - left - pixels.width, pixels.height)};
  for (const xcb_rectangle_t& margin : margins) {
    // A window within 4096 pixels each way has no margins, so all four strips are empty and
    // nothing is sent for them.
    if (margin.width > 0 && margin.height > 0)
      xcb_poly_fill_rectangle(connection_, window_, black_, 1, &margin);
  }
  xcb_flush(connection_);
}

void ForeignWindowBackend::WaitUntil(const backend::ScreenState& state,
                                     std::optional<base::Clock::time_point> deadline) {
  // Events xcb has already read into its queue no longer make the descriptor readable, so they are
  // taken before the poll, which could otherwise sleep over them.
  HandleEvents();
  const bool wanted = picture_due_ || whole_;
  // The server's news is taken first: a picture waiting for the last to be shown may go now.
  if (!(wanted && !presenter_->Showing())) {
    // Rounded up, so the wait does not end just short of the deadline: 2.3 ms becomes 3. A
    // deadline already past gives 0, since a negative timeout would make poll wait without end, as
    // is meant only when there is no deadline.
    const int timeout =
        deadline
            ? static_cast<int>(std::max<int64_t>(
                  std::chrono::ceil<std::chrono::milliseconds>(*deadline - base::Now()).count(), 0))
            : -1;
    pollfd ready[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                      {backend::HostWakeDescriptor(), POLLIN, 0},
                      {presenter_->Descriptor(), POLLIN, 0}};
    // The result is not needed: a timeout, a signal and news on a descriptor all lead to the same
    // fresh look at the state.
    poll(ready, 3, timeout);
    // An expose that ended the wait sets whole_ here, so the flags are read anew below instead of
    // reusing wanted.
    HandleEvents();
  }
  // The picture left for the last one to be shown is shown now, and recorded as shown.
  if ((picture_due_ || whole_) && !presenter_->Showing() && ShowIfDue(state))
    events_.DrewWhileWaiting();
}

}  // namespace

std::unique_ptr<backend::Backend> OpenForeignWindowBackend(const backend::BackendOpening& opening) {
  return std::make_unique<ForeignWindowBackend>(opening);
}

}  // namespace host::window
