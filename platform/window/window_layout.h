// Where the 320x200 picture goes in the window: its shape, the window's size, the black bars.
#pragma once

#include "platform/backend/view_options.h"
#include "platform/picture/pixel_rect.h"

namespace host::window {

// 320x240 for 4:3 (as a VGA monitor stretched 200 lines to the height of 240), else 320x200.
picture::PixelSize PictureShape(backend::Aspect aspect);

// The picture `scale` times the Screen's rows high, its width following the shape; the window's
// size at the start.
picture::PixelSize PictureSize(backend::Aspect aspect, int scale);

// The largest scale whose picture fits `room`; at least 1.
int FittingScale(backend::Aspect aspect, picture::PixelSize room);

// Where the picture goes in `output`, centred: with Scaling::Integer as tall as the largest whole
// multiple of the Screen's rows that fits, its width following the shape; otherwise (and when not
// even one multiple fits) the largest rectangle of the picture's shape.
picture::PixelRect PictureRect(backend::Aspect aspect, backend::Scaling scaling,
                               picture::PixelSize output);

}  // namespace host::window
