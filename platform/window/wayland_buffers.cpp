/*
 * Passes one picture, canvas_, to a Wayland compositor through several buffers in shared memory.
 * Attach picks a buffer the compositor does not hold, brings it up to date from canvas_ and marks
 * it held until the release event. Each buffer keeps the rects it has missed, so that little is
 * copied. Resize comes first, and committing the surface is left to the caller.
 */
#include "platform/window/private/wayland_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

namespace host::window {

namespace {

// Beyond this many rects changed since a buffer last took the canvas, it takes all of it.
constexpr std::size_t MaxStaleRects = 64;

}  // namespace

void WaylandBuffers::Release() {
  for (Buffer& buffer : buffers_) {
    if (buffer.buffer != nullptr)
      wl_buffer_destroy(buffer.buffer);
    buffer = Buffer{};
  }
  if (mapped_ != nullptr)
    munmap(mapped_, mapped_bytes_);
  if (memory_ >= 0)
    close(memory_);
  mapped_ = nullptr;
  mapped_bytes_ = 0;
  memory_ = -1;
  size_ = {};
  canvas_.clear();
}

bool WaylandBuffers::Resize(wl_shm* shm, picture::PixelSize size) {
  // Static because libwayland keeps the pointer to the listener. `data` is the Buffer itself, so
  // buffers_ must stay at its address.
  static const wl_buffer_listener listener = {
      .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->held = false; },
  };
  Release();
  const std::size_t bytes = static_cast<std::size_t>(size.width) * size.height * 4;
  if (bytes == 0)
    return false;
  memory_ = memfd_create("flow-window", MFD_CLOEXEC);
  const std::size_t total = bytes * buffers_.size();
  if (memory_ < 0 || ftruncate(memory_, static_cast<off_t>(total)) != 0)
    return false;
  void* pixels = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, memory_, 0);
  if (pixels == MAP_FAILED)
    return false;
  mapped_ = static_cast<uint8_t*>(pixels);
  mapped_bytes_ = total;
  wl_shm_pool* pool = wl_shm_create_pool(shm, memory_, static_cast<int32_t>(total));
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& buffer = buffers_[i];
    buffer.pixels = mapped_ + i * bytes;
    buffer.buffer = wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * bytes), size.width,
                                              size.height, size.width * 4, WL_SHM_FORMAT_XRGB8888);
    wl_buffer_add_listener(buffer.buffer, &listener, &buffer);
  }
  // The buffers keep the pool's memory alive on the compositor's side.
  wl_shm_pool_destroy(pool);
  // All black, as the new buffers are.
  canvas_.assign(bytes, 0);
  size_ = size;
  return true;
}

// False while there are no pixels, when no release could be waited for.
bool WaylandBuffers::AllHeld() const {
  return !canvas_.empty() && std::ranges::all_of(buffers_, &Buffer::held);
}

bool WaylandBuffers::Attach(wl_surface* surface, std::span<const picture::PixelRect> rects) {
  const auto free = std::ranges::find_if(
      buffers_, [](const Buffer& buffer) { return buffer.buffer != nullptr && !buffer.held; });
  // The rects are not recorded on this path, so the caller has to pass them again.
  if (free == buffers_.end())
    return false;
  // Every buffer misses these rects, the chosen one too. With 60 kept and 5 new, 65 exceeds 64 and
  // the buffer will take the whole canvas.
  for (Buffer& buffer : buffers_) {
    if (buffer.stale.size() + rects.size() > MaxStaleRects)
      buffer.wholly_stale = true;
    else
      buffer.stale.insert(buffer.stale.end(), rects.begin(), rects.end());
  }
  const int pitch = size_.width * 4;
  if (free->wholly_stale) {
    std::memcpy(free->pixels, canvas_.data(), canvas_.size());
  } else {
    for (const picture::PixelRect& rect : free->stale) {
      for (int y = rect.y; y < rect.y + rect.height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * pitch + rect.x * 4;
        std::memcpy(free->pixels + offset, canvas_.data() + offset,
                    static_cast<std::size_t>(rect.width) * 4);
      }
    }
  }
  free->stale.clear();
  free->wholly_stale = false;
  free->held = true;
  wl_surface_attach(surface, free->buffer, 0, 0);
  // Only this call's rects: the older ones copied above were reported when they were first passed
  // in.
  for (const picture::PixelRect& rect : rects)
    wl_surface_damage_buffer(surface, rect.x, rect.y, rect.width, rect.height);
  return true;
}

}  // namespace host::window
