// Pixels a picture is drawn into, and the way to show what was drawn of them: the X server's
// shared pixels, an SDL window's surface.
#pragma once

#include <cstdint>
#include <span>

#include "platform/picture/pixel_rect.h"

namespace host::picture {

class PictureSurface {
 public:
  virtual ~PictureSurface() = default;

  // The surface's 32-bit pixels (red in bits 16 to 23), to draw into until Unlock; null when they
  // cannot be had now.
  virtual uint8_t* Lock() = 0;
  virtual void Unlock() {}
  virtual int pitch() const = 0;  // bytes from one row to the next
  virtual PixelSize size() const = 0;
  // Shows `rects` of what was drawn.
  virtual void Present(std::span<const PixelRect> rects) = 0;
};

}  // namespace host::picture
