// The Screen drawn into a surface: the picture in its look with black around it, only what
// changed drawn again and shown.
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/base/argb_palette.h"
#include "platform/picture/picture_surface.h"
#include "platform/picture/pixel_rect.h"
#include "platform/picture/scaled_picture.h"
#include "platform/picture/screen_record.h"

namespace host::picture {

class SurfacePicture {
 public:
  explicit SurfacePicture(backend::Look look) : picture_(look) {}

  // Where the picture goes in a surface of a new size: all of it is drawn again.
  void Place(PixelRect rect);
  // What was drawn is gone (the surface was uncovered, say): the next Draw is whole.
  void Forget() { record_.Forget(); }
  // Draws into `surface` what changed of `display` since the last Draw, and shows it; false when
  // nothing had, or the surface's pixels could not be had.
  bool Draw(const backend::ScreenState& state, PictureSurface& surface);

 private:
  ScaledPicture picture_;
  ScreenRecord record_;
  base::ArgbPalette colours_{};  // of the palette last drawn in
};

}  // namespace host::picture
