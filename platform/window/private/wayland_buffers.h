// Two buffers in memory shared with a Wayland compositor, for one surface: the one it may still be
// reading and the one the next picture goes into. The picture is drawn into a canvas of the
// process's own, and a buffer takes from it only what changed since that buffer last took it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/picture/pixel_rect.h"

struct wl_buffer;
struct wl_shm;
struct wl_surface;

namespace host::window {

class WaylandBuffers {
 public:
  WaylandBuffers() = default;
  ~WaylandBuffers() { Release(); }
  WaylandBuffers(const WaylandBuffers&) = delete;
  WaylandBuffers& operator=(const WaylandBuffers&) = delete;

  // The canvas and the buffers become `size` large, all black; false when no memory could be
  // shared.
  bool Resize(wl_shm* shm, picture::PixelSize size);
  void Release();

  uint8_t* canvas() { return canvas_.empty() ? nullptr : canvas_.data(); }
  picture::PixelSize size() const { return size_; }
  // Both are the compositor's, until it lets one go: nothing can be shown.
  bool AllHeld() const;
  // Brings a buffer the compositor does not hold up to date with the canvas, whose `rects`
  // changed, and attaches it to `surface` with them as its damage; false when there is none.
  bool Attach(wl_surface* surface, std::span<const picture::PixelRect> rects);

 private:
  struct Buffer {
    wl_buffer* buffer = nullptr;
    uint8_t* pixels = nullptr;
    bool held = false;                      // by the compositor
    std::vector<picture::PixelRect> stale;  // changed in the canvas since this buffer took it
    bool wholly_stale = false;
  };

  std::vector<uint8_t> canvas_;
  picture::PixelSize size_{};
  int memory_ = -1;
  uint8_t* mapped_ = nullptr;
  std::size_t mapped_bytes_ = 0;
  std::array<Buffer, 2> buffers_;
};

}  // namespace host::window
