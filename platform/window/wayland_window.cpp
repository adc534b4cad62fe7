/*
 * Opens a decorated Wayland window and carries pictures to it through shared-memory buffers, and
 * its events to SDL's queue. The constructor connects and gathers the compositor's globals; Show
 * makes the surface and waits for the first configure. After that Resize sizes the buffers, Lock
 * gives the pixels to draw and Present commits them. Listeners run inside the dispatch calls, note
 * what they learn in the shared Connection and push SDL events. The surface and frame exist only
 * after Show, so presenting, titles and full screen must wait for it.
 */
#include "platform/window/private/wayland_window.h"

#include <SDL.h>
#include <libdecor.h>
#include <poll.h>
#include <sys/epoll.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "platform/window/private/wayland_buffers.h"
#include "platform/window/private/wayland_keyboard.h"
#include "viewporter-client.h"

namespace host::window {

namespace {

// Stands in when no output has told its refresh rate; 60 Hz in thousandths.
constexpr int UnknownRefreshMillihertz = 60000;
constexpr int CursorSize = 24;

// The highest version of each interface the window speaks.
constexpr uint32_t CompositorVersion = 4;  // damage in buffer pixels
// Key repeat settings come from version 4 on, and wl_seat_release needs 5.
constexpr uint32_t SeatVersion = 5;
// The scale event comes with version 2 and wl_output_release with 3.
constexpr uint32_t OutputVersion = 3;

template <typename Listener>
Listener* Self(void* data) {
  return static_cast<Listener*>(data);
}

constexpr uint32_t LeftButton = 0x110;  // the kernel's BTN_LEFT, as the compositor names it

void PushEvent(SDL_Event event) {
  event.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&event);
}

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = static_cast<Uint8>(id);
  PushEvent(event);
}

}  // namespace

// Everything the window holds from the compositor. Its address is the data of most listeners, so
// the object must not move while events can still be dispatched.
struct WaylandWindow::Connection {
  struct Output {
    wl_output* output = nullptr;
    // The registry's number for the output, by which global_remove names it.
    uint32_t name = 0;
    int scale = 1;
    // In the output's own pixels, before its scale is taken off; zero until the compositor tells
    // it.
    picture::PixelSize mode{};
    int refresh_millihertz = 0;
  };

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractional_manager = nullptr;
  // Held by pointer because the output listeners and `entered` keep the addresses of the elements,
  // which must survive the vector's growth.
  std::vector<std::unique_ptr<Output>> outputs;
  libdecor* decor = nullptr;
  std::string decor_error;

  wl_surface* surface = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  libdecor_frame* frame = nullptr;
  std::vector<const Output*> entered;  // the outputs the window is on
  int fractional_scale = 0;            // in 120ths, when the compositor gives one
  picture::PixelSize logical{};        // the content's size, as the compositor configured it
  picture::PixelSize windowed{};       // out of full screen
  bool configured = false;
  bool fullscreen = false;
  // Set once Show has seen the first configure. Until then scale changes push no event, libdecor's
  // errors make Show fail, and a keyboard's held keys are not taken as presses.
  bool shown = false;

  WaylandBuffers buffers;
  // Can lag behind Scale() after a change of scale, until the next Resize; Present has to describe
  // the buffers as they are.
  int buffer_scale = ScaleUnit;           // the scale the buffers were made for
  wl_callback* frame_callback = nullptr;  // the last picture is still to be shown

  WaylandKeyboard keyboard;

  wl_pointer* pointer = nullptr;
  // From the latest enter event; a cursor request has to carry it to be accepted.
  uint32_t pointer_serial = 0;
  bool pointer_inside = false;
  picture::PixelSize pointer_at{};  // in logical pixels
  bool pointer_shown = true;
  wl_cursor_theme* cursor_theme = nullptr;
  wl_cursor_image* cursor_image = nullptr;
  wl_surface* cursor_surface = nullptr;
  int cursor_scale = 1;  // device pixels of the cursor's image per logical pixel

  int events = -1;  // an epoll descriptor: the connection and the repeat timer

  ~Connection();
  int Scale() const;  // in 120ths
  void Rescale();
  bool Resize(picture::PixelSize device);
  void Present(std::span<const picture::PixelRect> rects);
  bool Dispatch();
  void ShowCursor();
  const Output* MainOutput() const;
};

namespace {

using Connection = WaylandWindow::Connection;

const wl_callback_listener FrameListener = {
    .done =
        [](void* data, wl_callback* callback, uint32_t) {
          // A frame callback fires once. Clearing the pointer is what lets Showing() turn false.
          wl_callback_destroy(callback);
          Self<Connection>(data)->frame_callback = nullptr;
        },
};

const wl_output_listener OutputListener = {
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                   const char*, int32_t) {},
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
          // An output may list modes it is not using; only the current one counts.
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
            return;
          auto* output = Self<Connection::Output>(data);
          output->mode = {width, height};
          output->refresh_millihertz = refresh;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*,
                int32_t factor) { Self<Connection::Output>(data)->scale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

const wl_surface_listener SurfaceListener = {
    .enter =
        [](void* data, wl_surface*, wl_output* output) {
          auto* connection = Self<Connection>(data);
          for (const auto& known : connection->outputs) {
            if (known->output == output)
              connection->entered.push_back(known.get());
          }
          connection->Rescale();
        },
    .leave =
        [](void* data, wl_surface*, wl_output* output) {
          auto* connection = Self<Connection>(data);
          std::erase_if(connection->entered,
                        [&](const Connection::Output* known) { return known->output == output; });
          connection->Rescale();
        },
};

const wp_fractional_scale_v1_listener FractionalListener = {
    .preferred_scale =
        [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
          auto* connection = Self<Connection>(data);
          connection->fractional_scale = static_cast<int>(scale);
          connection->Rescale();
        },
};

const wl_pointer_listener PointerListener = {
    .enter =
        [](void* data, wl_pointer*, uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
          auto* connection = Self<Connection>(data);
          connection->pointer_serial = serial;
          connection->pointer_inside = true;
          // The compositor leaves the cursor undefined when the pointer enters, so it is set again
          // each time, after the serial it needs.
          connection->ShowCursor();
        },
    .leave =
        [](void* data, wl_pointer*, uint32_t, wl_surface*) {
          Self<Connection>(data)->pointer_inside = false;
          PushWindowEvent(SDL_WINDOWEVENT_LEAVE);
        },
    .motion =
        [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
          SDL_Event event{};
          event.type = SDL_MOUSEMOTION;
          // Positions are in logical pixels with 8 bits of fraction, which is dropped: 2752 is
          // 10.75 and gives 10.
          event.motion.x = wl_fixed_to_int(x);
          event.motion.y = wl_fixed_to_int(y);
          // Button events carry no position, so the last one is kept for them.
          Self<Connection>(data)->pointer_at = {event.motion.x, event.motion.y};
          PushEvent(event);
        },
    // The left button, for study mode's divider.
    .button =
        [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
          if (button != LeftButton)
            return;
          SDL_Event event{};
          event.type =
              state == WL_POINTER_BUTTON_STATE_PRESSED ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
          event.button.button = SDL_BUTTON_LEFT;
          event.button.x = Self<Connection>(data)->pointer_at.width;
          event.button.y = Self<Connection>(data)->pointer_at.height;
          PushEvent(event);
        },
    .axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, uint32_t, int32_t) {},
};

const wl_seat_listener SeatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t capabilities) {
          auto* connection = Self<Connection>(data);
          const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
          if (keyboard && !connection->keyboard.attached()) {
            // Once the window is shown, a keyboard that appears may bring keys already held that
            // count as presses; those held while the program starts do not.
            connection->keyboard.Attach(seat, connection->shown);
          } else if (!keyboard && connection->keyboard.attached()) {
            connection->keyboard.Detach();
          }
          const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
          if (pointer && connection->pointer == nullptr) {
            connection->pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(connection->pointer, &PointerListener, connection);
          } else if (!pointer && connection->pointer != nullptr) {
            wl_pointer_release(connection->pointer);
            connection->pointer = nullptr;
            // No leave event follows for a released pointer, so the flag is cleared by hand.
            connection->pointer_inside = false;
          }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// Binding above the offered version is a protocol error, so the lower one is taken: a seat offered
// at 9 is bound at 5, one offered at 4 stays at 4.
template <typename Interface>
Interface* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface,
                uint32_t offered, uint32_t wanted) {
  return static_cast<Interface*>(
      wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

const wl_registry_listener RegistryListener = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface,
           uint32_t version) {
          auto* connection = Self<Connection>(data);
          const std::string_view offered = interface;
          if (offered == wl_compositor_interface.name) {
            connection->compositor = Bind<wl_compositor>(registry, name, wl_compositor_interface,
                                                         version, CompositorVersion);
          } else if (offered == wl_shm_interface.name) {
            connection->shm = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
          } else if (offered == wl_seat_interface.name && connection->seat == nullptr) {
            // Only the first seat is used; further ones fall through the chain unbound.
            connection->seat =
                Bind<wl_seat>(registry, name, wl_seat_interface, version, SeatVersion);
            wl_seat_add_listener(connection->seat, &SeatListener, connection);
          } else if (offered == wl_output_interface.name) {
            auto output = std::make_unique<Connection::Output>();
            output->name = name;
            output->output =
                Bind<wl_output>(registry, name, wl_output_interface, version, OutputVersion);
            // The address stays good after the move below, which moves the pointer and not the
            // output.
            wl_output_add_listener(output->output, &OutputListener, output.get());
            connection->outputs.push_back(std::move(output));
          } else if (offered == wp_viewporter_interface.name) {
            connection->viewporter =
                Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
          } else if (offered == wp_fractional_scale_manager_v1_interface.name) {
            connection->fractional_manager = Bind<wp_fractional_scale_manager_v1>(
                registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
          }
        },
    .global_remove =
        [](void* data, wl_registry*, uint32_t name) {
          auto* connection = Self<Connection>(data);
          // `entered` points into `outputs`, so it is cleaned before the outputs themselves are
          // destroyed.
          std::erase_if(connection->entered,
                        [&](const Connection::Output* output) { return output->name == name; });
          std::erase_if(connection->outputs,
                        [&](const std::unique_ptr<Connection::Output>& output) {
                          if (output->name != name)
                            return false;
                          wl_output_release(output->output);
                          return true;
                        });
          // The output that went may have been the one that set the scale.
          connection->Rescale();
        },
};

// libdecor tells its errors without the window they concern: the process has one.
Connection* decorated = nullptr;

// libdecor's interfaces keep room for more: built from empty ones.
libdecor_interface DecorListener = [] {
  libdecor_interface listener{};
  // One while the window opens is the reason it cannot; later ones are told.
  listener.error = [](libdecor*, libdecor_error, const char* message) {
    // Show's wait loop finds the stored message and throws it, outside libdecor's callback.
    if (decorated != nullptr && !decorated->shown)
      decorated->decor_error = message;
    else
      std::fprintf(stderr, "libdecor: %s\n", message);
  };
  return listener;
}();

libdecor_frame_interface FrameInterface = [] {
  libdecor_frame_interface listener{};
  listener.configure = [](libdecor_frame* frame, libdecor_configuration* configuration,
                          void* data) {
    auto* connection = Self<Connection>(data);
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    // When the configuration tells no state, the last known one stays.
    if (libdecor_configuration_get_window_state(configuration, &state))
      connection->fullscreen = (state & LIBDECOR_WINDOW_STATE_FULLSCREEN) != 0;
    int width = 0, height = 0;
    // Without a size of the compositor's the window keeps its own.
    if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height) ||
        width <= 0 || height <= 0) {
      width = connection->windowed.width;
      height = connection->windowed.height;
    }
    // Full-screen sizes are not kept here, so a window that leaves full screen without a size from
    // the compositor returns to its earlier one.
    if (!connection->fullscreen)
      connection->windowed = {width, height};
    // Committing the state together with the configuration is what acknowledges it and settles the
    // content's size.
    libdecor_state* content = libdecor_state_new(width, height);
    libdecor_frame_commit(frame, content, configuration);
    libdecor_state_free(content);
    connection->logical = {width, height};
    connection->configured = true;
    // Goes out for every configure, even when the size is the same. It carries no size; DeviceSize
    // works that out from the values just stored.
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
  };
  listener.close = [](libdecor_frame*, void*) {
    SDL_Event event{};
    event.type = SDL_QUIT;
    PushEvent(event);
  };
  // libdecor calls this when its own changes need a commit of the content's surface to take
  // effect.
  listener.commit = [](libdecor_frame*, void* data) {
    wl_surface_commit(Self<Connection>(data)->surface);
  };
  return listener;
}();

}  // namespace

// Also runs when the constructor or Show has thrown, so each handle may still be null. Objects go
// before what they were made from, and the display last of the Wayland ones, since each request
// needs its connection.
WaylandWindow::Connection::~Connection() {
  // From here on libdecor's errors go to stderr instead of into an object being destroyed.
  decorated = nullptr;
  if (frame != nullptr)
    libdecor_frame_unref(frame);
  if (decor != nullptr)
    libdecor_unref(decor);
  // Done here and not left to the member's own destructor, which runs after the display is
  // disconnected.
  buffers.Release();
  if (frame_callback != nullptr)
    wl_callback_destroy(frame_callback);
  if (fractional != nullptr)
    wp_fractional_scale_v1_destroy(fractional);
  if (viewport != nullptr)
    wp_viewport_destroy(viewport);
  if (surface != nullptr)
    wl_surface_destroy(surface);
  if (cursor_surface != nullptr)
    wl_surface_destroy(cursor_surface);
  // The cursor's image belongs to the theme and goes with it.
  if (cursor_theme != nullptr)
    wl_cursor_theme_destroy(cursor_theme);
  // The keyboard's destructor runs after this body, when the display is gone; detaching now leaves
  // it nothing to release.
  if (keyboard.attached())
    keyboard.Detach();
  if (pointer != nullptr)
    wl_pointer_release(pointer);
  for (const auto& output : outputs)
    wl_output_release(output->output);
  if (seat != nullptr)
    wl_seat_release(seat);
  if (fractional_manager != nullptr)
    wp_fractional_scale_manager_v1_destroy(fractional_manager);
  if (viewporter != nullptr)
    wp_viewporter_destroy(viewporter);
  if (shm != nullptr)
    wl_shm_destroy(shm);
  if (compositor != nullptr)
    wl_compositor_destroy(compositor);
  if (registry != nullptr)
    wl_registry_destroy(registry);
  if (display != nullptr)
    wl_display_disconnect(display);
  if (events >= 0)
    close(events);
}

// The output entered longest ago that the window is still on, otherwise the first one announced;
// null when there is none.
const WaylandWindow::Connection::Output* WaylandWindow::Connection::MainOutput() const {
  if (!entered.empty())
    return entered.front();
  return outputs.empty() ? nullptr : outputs.front().get();
}

int WaylandWindow::Connection::Scale() const {
  // A fractional scale is usable only with a viewport, which maps the buffer to its logical size.
  // 180 means one and a half.
  if (fractional_scale > 0 && viewport != nullptr)
    return fractional_scale;
  // The sharpest of the outputs the window is on; before it is on one, the first output's.
  int scale = 1;
  // On outputs of scale 1 and 2 this gives 2, returned as 240.
  for (const Output* output : entered)
    scale = std::max(scale, output->scale);
  if (entered.empty() && !outputs.empty())
    scale = outputs.front()->scale;
  return scale * ScaleUnit;
}

// Changes no buffer itself: it only announces that DeviceSize may differ now. The buffers keep
// their old scale until Resize.
void WaylandWindow::Connection::Rescale() {
  if (shown)
    PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
}

bool WaylandWindow::Connection::Resize(picture::PixelSize device) {
  // Noted together with the new buffers, so that Present converts their size by the scale they
  // were made for.
  buffer_scale = Scale();
  return buffers.Resize(shm, device);
}

// To be called only while Showing() is false: a frame callback still waiting would be overwritten
// below and lost track of.
void WaylandWindow::Connection::Present(std::span<const picture::PixelRect> rects) {
  if (!buffers.Attach(surface, rects))
    return;
  const picture::PixelSize size = buffers.size();
  if (viewport != nullptr && buffer_scale % ScaleUnit != 0) {
    // Buffer scales are whole numbers, so the buffer counts as scale 1 and the viewport shrinks
    // it: 1200 pixels at 180 show as 1200 * 120 / 180 = 800 logical ones.
    wl_surface_set_buffer_scale(surface, 1);
    wp_viewport_set_destination(viewport, size.width * ScaleUnit / buffer_scale,
                                size.height * ScaleUnit / buffer_scale);
  } else {
    // Minus one takes back the destination that an earlier fractional scale had set.
    if (viewport != nullptr)
      wp_viewport_set_destination(viewport, -1, -1);
    wl_surface_set_buffer_scale(surface, buffer_scale / ScaleUnit);
  }
  // The request belongs to the next commit, so it has to come before it.
  frame_callback = wl_surface_frame(surface);
  wl_callback_add_listener(frame_callback, &FrameListener, this);
  wl_surface_commit(surface);
  wl_display_flush(display);
}

bool WaylandWindow::Connection::Dispatch() {
  // Preparing fails while events are still queued, so those are handled first. Once it succeeds,
  // the read must be either carried out or cancelled.
  while (wl_display_prepare_read(display) != 0) {
    if (wl_display_dispatch_pending(display) < 0)
      return false;
  }
  wl_display_flush(display);
  pollfd ready{wl_display_get_fd(display), POLLIN, 0};
  // A zero timeout keeps this from blocking; waiting is done on Descriptor().
  if (poll(&ready, 1, 0) > 0) {
    if (wl_display_read_events(display) < 0)
      return false;
  } else {
    wl_display_cancel_read(display);
  }
  if (wl_display_dispatch_pending(display) < 0)
    return false;
  // After the events, so that a release or a loss of focus just received stops the repeat before
  // overdue expirations become presses.
  keyboard.Repeat();
  // Sends what the callbacks asked for, such as a cursor, which would otherwise sit in the buffer
  // until the next flush.
  wl_display_flush(display);
  return wl_display_get_error(display) == 0;
}

void WaylandWindow::Connection::ShowCursor() {
  // Outside the window there is nothing to set; pointer_shown is kept and applied at the next
  // enter.
  if (pointer == nullptr || !pointer_inside)
    return;
  if (!pointer_shown || cursor_image == nullptr) {
    // A null surface hides the pointer, which is also what happens when the theme gave no image.
    wl_pointer_set_cursor(pointer, pointer_serial, nullptr, 0, 0);
    return;
  }
  // The hotspot is wanted in logical pixels: 8 in an image of scale 2 becomes 4.
  wl_pointer_set_cursor(pointer, pointer_serial, cursor_surface,
                        static_cast<int32_t>(cursor_image->hotspot_x) / cursor_scale,
                        static_cast<int32_t>(cursor_image->hotspot_y) / cursor_scale);
}

WaylandWindow::WaylandWindow() : connection_(std::make_unique<Connection>()) {
  Connection& c = *connection_;
  c.display = wl_display_connect(nullptr);
  if (c.display == nullptr) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    throw std::runtime_error("cannot connect to the Wayland display \"" +
                             std::string(name != nullptr ? name : "") +
                             "\": " + std::strerror(errno));
  }
  c.registry = wl_display_get_registry(c.display);
  wl_registry_add_listener(c.registry, &RegistryListener, &c);
  // The globals, then what the outputs say of themselves.
  if (wl_display_roundtrip(c.display) < 0 || wl_display_roundtrip(c.display) < 0)
    throw std::runtime_error("the Wayland display broke the connection");
  if (c.compositor == nullptr || c.shm == nullptr)
    throw std::runtime_error("the Wayland compositor offers no shared-memory surfaces");
  c.events = epoll_create1(EPOLL_CLOEXEC);
  // One descriptor to wait on for both sources. It stays readable until Dispatch has read the
  // display and the timer.
  for (const int fd : {wl_display_get_fd(c.display), c.keyboard.RepeatDescriptor()}) {
    epoll_event readable{};
    readable.events = EPOLLIN;
    readable.data.fd = fd;
    if (fd < 0 || c.events < 0 || epoll_ctl(c.events, EPOLL_CTL_ADD, fd, &readable) != 0)
      throw std::runtime_error(std::string("cannot wait for the Wayland display: ") +
                               std::strerror(errno));
  }
}

WaylandWindow::~WaylandWindow() = default;

// The output's size in logical pixels: 3840x2160 at scale 2 gives 1920x1080. Empty when there is
// no output or its mode is not known.
std::optional<picture::PixelSize> WaylandWindow::OutputRoom() const {
  const Connection::Output* output = connection_->MainOutput();
  if (output == nullptr || output->mode.width <= 0 || output->scale <= 0)
    return std::nullopt;
  return picture::PixelSize{output->mode.width / output->scale,
                            output->mode.height / output->scale};
}

void WaylandWindow::Show(const char* title, picture::PixelSize size, bool fullscreen) {
  Connection& c = *connection_;
  c.surface = wl_compositor_create_surface(c.compositor);
  wl_surface_add_listener(c.surface, &SurfaceListener, &c);
  if (c.viewporter != nullptr)
    c.viewport = wp_viewporter_get_viewport(c.viewporter, c.surface);
  // Without a viewport a fractional scale could not be applied, so it is not asked for.
  if (c.fractional_manager != nullptr && c.viewport != nullptr) {
    c.fractional =
        wp_fractional_scale_manager_v1_get_fractional_scale(c.fractional_manager, c.surface);
    wp_fractional_scale_v1_add_listener(c.fractional, &FractionalListener, &c);
  }
  // The pointer as large as elsewhere on the output, at its device pixels.
  c.cursor_scale = (c.Scale() + ScaleUnit - 1) / ScaleUnit;
  // The scale was rounded up: 180 gives (180 + 119) / 120 = 2, so the theme is asked for 48-pixel
  // images. It is chosen once and does not follow later changes.
  c.cursor_theme =
      wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize * c.cursor_scale, c.shm);
  wl_cursor* cursor =
      c.cursor_theme != nullptr ? wl_cursor_theme_get_cursor(c.cursor_theme, "left_ptr") : nullptr;
  if (cursor != nullptr && cursor->image_count > 0) {
    c.cursor_image = cursor->images[0];
    // An image the scale does not divide is shown as it is.
    if (c.cursor_image->width % c.cursor_scale != 0 || c.cursor_image->height % c.cursor_scale != 0)
      c.cursor_scale = 1;
    c.cursor_surface = wl_compositor_create_surface(c.compositor);
    wl_surface_attach(c.cursor_surface, wl_cursor_image_get_buffer(c.cursor_image), 0, 0);
    // A buffer's sides must be multiples of its scale, or the compositor ends the connection with
    // an error; a 25-pixel image therefore falls back to 1 above.
    wl_surface_set_buffer_scale(c.cursor_surface, c.cursor_scale);
    wl_surface_commit(c.cursor_surface);
  }
  // Set before libdecor starts, so that an error it raises early is kept for the loop below.
  decorated = &c;
  c.decor = libdecor_new(c.display, &DecorListener);
  if (c.decor == nullptr)
    throw std::runtime_error("libdecor cannot make windows on this Wayland display");
  c.frame = libdecor_decorate(c.decor, c.surface, &FrameInterface, &c);
  if (c.frame == nullptr)
    throw std::runtime_error("libdecor cannot make a window on this Wayland display");
  libdecor_frame_set_app_id(c.frame, title);
  libdecor_frame_set_title(c.frame, title);
  // The first configure may come without a size and then falls back to this one, so it must be set
  // before the frame is mapped.
  c.windowed = size;
  if (fullscreen)
    libdecor_frame_set_fullscreen(c.frame, nullptr);
  libdecor_frame_map(c.frame);
  // No buffer may be attached before the first configure. Each dispatch blocks until something
  // arrives, and FrameInterface's configure sets the flag.
  while (!c.configured) {
    if (libdecor_dispatch(c.decor, -1) < 0 || wl_display_get_error(c.display) != 0)
      throw std::runtime_error("the Wayland display broke the connection");
    if (!c.decor_error.empty())
      throw std::runtime_error("libdecor: " + c.decor_error);
  }
  c.shown = true;
}

int WaylandWindow::Scale() const {
  return connection_->Scale();
}

bool WaylandWindow::Dispatch() {
  return connection_->Dispatch();
}

// Stays owned by the connection, which closes it. When it is readable, Dispatch is due.
int WaylandWindow::Descriptor() const {
  return connection_->events;
}

picture::PixelSize WaylandWindow::DeviceSize() const {
  const Connection& c = *connection_;
  const int scale = c.Scale();
  // Halves round up: 801 logical pixels at 180 are 1201.5 and give (144180 + 60) / 120 = 1202.
  return {(c.logical.width * scale + ScaleUnit / 2) / ScaleUnit,
          (c.logical.height * scale + ScaleUnit / 2) / ScaleUnit};
}

bool WaylandWindow::Resize(picture::PixelSize size) {
  return connection_->Resize(size);
}

// True while a new picture has to wait: the last one's frame callback has not come, or the buffers
// report that all are held.
bool WaylandWindow::Showing() {
  Connection& c = *connection_;
  return c.frame_callback != nullptr || c.buffers.AllHeld();
}

// Takes no lock and needs no unlock. Rows are pitch() bytes apart, and Present hands over what was
// drawn.
uint8_t* WaylandWindow::Lock() {
  return connection_->buffers.canvas();
}

int WaylandWindow::pitch() const {
  // Four bytes to a pixel, with no padding between rows.
  return connection_->buffers.size().width * 4;
}

picture::PixelSize WaylandWindow::size() const {
  return connection_->buffers.size();
}

void WaylandWindow::Present(std::span<const picture::PixelRect> rects) {
  connection_->Present(rects);
}

void WaylandWindow::SetTitle(const std::string& title) {
  libdecor_frame_set_title(connection_->frame, title.c_str());
  // Flushed at once, as the request would otherwise wait for the next Dispatch.
  wl_display_flush(connection_->display);
}

void WaylandWindow::ToggleFullscreen() {
  // The flag follows the compositor's configure, not this request, so a second call before the
  // answer asks for the same thing again.
  if (connection_->fullscreen)
    libdecor_frame_unset_fullscreen(connection_->frame);
  else
    libdecor_frame_set_fullscreen(connection_->frame, nullptr);
  wl_display_flush(connection_->display);
}

bool WaylandWindow::Fullscreen() const {
  return connection_->fullscreen;
}

void WaylandWindow::ShowPointer(bool shown) {
  connection_->pointer_shown = shown;
  connection_->ShowCursor();
  wl_display_flush(connection_->display);
}

std::chrono::steady_clock::duration WaylandWindow::RefreshInterval() const {
  const Connection::Output* output = connection_->MainOutput();
  const int millihertz = output != nullptr && output->refresh_millihertz > 0
                             ? output->refresh_millihertz
                             : UnknownRefreshMillihertz;
  // Thousandths of a hertz into seconds: 1000.0 / 60000 is a sixtieth, about 16.67 ms.
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1000.0 / millihertz));
}

}  // namespace host::window
