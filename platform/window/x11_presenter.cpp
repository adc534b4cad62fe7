#include "platform/window/private/x11_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/present.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace host::window {

namespace {

// The depth of a window with 8 bits for each of red, green and blue, and none for alpha, the
// black bars' pixels being 0.
constexpr uint8_t WindowDepth = 24;

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPointer<Reply> Owned(Reply* reply) {
  return {reply, &std::free};
}

bool HasExtension(xcb_connection_t* connection, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, extension);
  return data != nullptr && data->present;
}

// The server must show the pixels as they lie in memory: 32-bit pixels, red above green above
// blue, in this machine's byte order.
bool TakesArgbPixels(xcb_connection_t* connection, xcb_visualid_t visual) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
      std::endian::native != std::endian::little)
    return false;
  bool pixels_32_bits = false;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0;
       xcb_format_next(&formats)) {
    if (formats.data->depth == WindowDepth)
      pixels_32_bits = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
  }
  if (!pixels_32_bits)
    return false;
  for (auto screens = xcb_setup_roots_iterator(setup); screens.rem != 0;
       xcb_screen_next(&screens)) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem != 0;
         xcb_depth_next(&depths)) {
      for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0;
           xcb_visualtype_next(&visuals)) {
        const xcb_visualtype_t& type = *visuals.data;
        // SDL asks for a direct colour visual where there is one, with a colour map that leaves
        // each channel as it is: the same pixels as true colour, as its own surface's are.
        if (type.visual_id == visual)
          return (type._class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                  type._class == XCB_VISUAL_CLASS_DIRECT_COLOR) &&
                 type.red_mask == 0xFF0000 && type.green_mask == 0x00FF00 &&
                 type.blue_mask == 0x0000FF;
      }
    }
  }
  return false;
}

// The extensions and the window are fit for shared pixels shown at a vertical blank.
bool CanPresent(xcb_connection_t* connection, uint32_t window) {
  if (!HasExtension(connection, &xcb_present_id) || !HasExtension(connection, &xcb_shm_id) ||
      !HasExtension(connection, &xcb_xfixes_id))
    return false;
  const auto present = Owned(xcb_present_query_version_reply(
      connection, xcb_present_query_version(connection, 1, 0), nullptr));
  const auto shm =
      Owned(xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
  // Regions need the version asked for first.
  const auto xfixes = Owned(xcb_xfixes_query_version_reply(
      connection, xcb_xfixes_query_version(connection, 2, 0), nullptr));
  const auto geometry =
      Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  const auto attributes = Owned(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, window), nullptr));
  if (!present || !shm || !shm->shared_pixmaps || !xfixes || xfixes->major_version < 2 ||
      !geometry || !attributes || geometry->depth != WindowDepth)
    return false;
  return TakesArgbPixels(connection, attributes->visual);
}

}  // namespace

std::unique_ptr<X11Presenter> X11Presenter::Open(const char* display_name, uint32_t window) {
  // A connection of its own, so that reading the server's news never takes the window's events.
  xcb_connection_t* connection = xcb_connect(display_name, nullptr);
  if (xcb_connection_has_error(connection) != 0 || !CanPresent(connection, window)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<X11Presenter>(new X11Presenter(connection, window));
}

X11Presenter::X11Presenter(xcb_connection_t* connection, uint32_t window)
    : connection_(connection), window_(window) {
  const uint32_t event_context = xcb_generate_id(connection_);
  xcb_present_select_input(connection_, event_context, window_, XCB_PRESENT_EVENT_MASK_IDLE_NOTIFY);
  events_ = xcb_register_for_special_xge(connection_, &xcb_present_id, event_context, nullptr);
  region_ = xcb_generate_id(connection_);
  xcb_xfixes_create_region(connection_, region_, 0, nullptr);
  xcb_flush(connection_);
}

X11Presenter::~X11Presenter() {
  if (!Lost()) {
    ReleasePixels();
    xcb_xfixes_destroy_region(connection_, region_);
    xcb_unregister_for_special_event(connection_, events_);
  }
  xcb_disconnect(connection_);
}

void X11Presenter::ReleasePixels() {
  if (pixmap_ != 0)
    xcb_free_pixmap(connection_, pixmap_);
  if (segment_ != 0)
    xcb_shm_detach(connection_, segment_);
  xcb_flush(connection_);
  // The server keeps its own mapping for as long as a picture from it is still to be shown.
  if (pixels_ != nullptr)
    shmdt(pixels_);
  pixmap_ = segment_ = 0;
  pixels_ = nullptr;
  size_ = {};
  showing_ = false;
}

bool X11Presenter::Resize(picture::PixelSize size) {
  ReleasePixels();
  const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (id < 0)
    return false;
  void* mapped = shmat(id, nullptr, 0);
  if (mapped == reinterpret_cast<void*>(-1)) {
    shmctl(id, IPC_RMID, nullptr);
    return false;
  }
  const uint32_t segment = xcb_generate_id(connection_);
  // Writable: the server makes pixmaps only of memory it may draw into.
  auto attach_error =
      Owned(xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 0)));
  // Marked for removal once both sides have it, so that it goes with them however they end.
  shmctl(id, IPC_RMID, nullptr);
  if (attach_error) {
    shmdt(mapped);
    return false;
  }
  segment_ = segment;
  pixels_ = static_cast<uint8_t*>(mapped);
  const uint32_t pixmap = xcb_generate_id(connection_);
  auto create_error = Owned(xcb_request_check(
      connection_,
      xcb_shm_create_pixmap_checked(connection_, pixmap, window_, static_cast<uint16_t>(size.width),
                                    static_cast<uint16_t>(size.height), WindowDepth, segment_, 0)));
  if (create_error) {
    ReleasePixels();
    return false;
  }
  pixmap_ = pixmap;
  size_ = size;
  std::memset(pixels_, 0, bytes);
  return true;
}

bool X11Presenter::Showing() {
  // Without a picture to show there is no news worth a read of the connection.
  if (!showing_)
    return false;
  while (xcb_generic_event_t* event = xcb_poll_for_special_event(connection_, events_)) {
    const auto* news = reinterpret_cast<const xcb_present_generic_event_t*>(event);
    if (news->evtype == XCB_PRESENT_EVENT_IDLE_NOTIFY) {
      const auto* idle = reinterpret_cast<const xcb_present_idle_notify_event_t*>(event);
      if (idle->pixmap == pixmap_ && idle->serial == serial_)
        showing_ = false;
    }
    std::free(event);
  }
  return showing_;
}

void X11Presenter::Present(std::span<const picture::PixelRect> rects) {
  std::vector<xcb_rectangle_t> update;
  update.reserve(rects.size());
  for (const picture::PixelRect& rect : rects) {
    update.push_back({static_cast<int16_t>(rect.x), static_cast<int16_t>(rect.y),
                      static_cast<uint16_t>(rect.width), static_cast<uint16_t>(rect.height)});
  }
  xcb_xfixes_set_region(connection_, region_, static_cast<uint32_t>(update.size()), update.data());
  // Copied, not flipped, so that the pixels are free again as soon as that refresh has them; at
  // the next refresh whatever it is.
  xcb_present_pixmap(connection_, window_, pixmap_, ++serial_, XCB_NONE, region_,
                     static_cast<int16_t>(x_), static_cast<int16_t>(y_), XCB_NONE, XCB_NONE,
                     XCB_NONE, XCB_PRESENT_OPTION_COPY, 0, 1, 0, 0, nullptr);
  xcb_flush(connection_);
  showing_ = true;
}

int X11Presenter::Descriptor() const {
  return showing_ ? xcb_get_file_descriptor(connection_) : -1;
}

bool X11Presenter::Lost() const {
  return xcb_connection_has_error(connection_) != 0;
}

}  // namespace host::window
