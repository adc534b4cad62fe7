// Pictures handed to the X server to show at the display's next vertical blank (the Present
// extension), from a pixmap in memory shared with the server: the window then changes between
// two refreshes of the monitor, never during one, and nothing of the program waits for it.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/picture/picture_surface.h"
#include "platform/picture/pixel_rect.h"

struct xcb_connection_t;
struct xcb_special_event;

namespace host::window {

class X11Presenter final : public picture::PictureSurface {
 public:
  // For the window `window` of the X display `display_name` (null: DISPLAY); null when that server
  // cannot present shared pixels to it: no Present or shared memory extension (a remote display,
  // say), or a window whose pixels are not 32-bit RGB.
  static std::unique_ptr<X11Presenter> Open(const char* display_name, uint32_t window);
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // The pixels become `size` large, all black; false when the server refuses them.
  bool Resize(picture::PixelSize size);
  // Where in the window the pixels are shown: their top left corner (at first the window's).
  void MoveTo(int x, int y) {
    x_ = x;
    y_ = y;
  }
  uint8_t* Lock() override { return pixels_; }
  int pitch() const override { return size_.width * 4; }
  picture::PixelSize size() const override { return size_; }

  // The server may still read the pixels for a picture it has not shown: nothing may be drawn
  // into them until it has. Takes the server's news first.
  bool Showing();
  // Has the server show `rects` of the pixels at the next vertical blank.
  void Present(std::span<const picture::PixelRect> rects) override;
  // Readable when the server has news of the picture it is to show, for a wait to poll beside
  // other descriptors; -1 when there is none to show.
  int Descriptor() const;
  // The connection to the server broke: the display went away.
  bool Lost() const;

 private:
  X11Presenter(xcb_connection_t* connection, uint32_t window);
  void ReleasePixels();

  xcb_connection_t* connection_;
  uint32_t window_;
  xcb_special_event* events_ = nullptr;
  uint32_t region_ = 0;
  uint32_t pixmap_ = 0;
  uint32_t segment_ = 0;
  uint8_t* pixels_ = nullptr;
  picture::PixelSize size_{};
  int x_ = 0, y_ = 0;
  uint32_t serial_ = 0;
  bool showing_ = false;
};

}  // namespace host::window
