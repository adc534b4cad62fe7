/*
 * Draws a state into a locked surface and shows the parts written. A whole draw takes new colours,
 * blackens the surface and presents all of it, while a partial one presents only the spans
 * ScaledPicture wrote. Text mode writes no picture, so only a whole draw shows anything there.
 */
#include "platform/picture/surface_picture.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/base/screen.h"

namespace host::picture {

void SurfacePicture::Place(PixelRect rect) {
  picture_.Place(rect);
  record_.Forget();
}

bool SurfacePicture::Draw(const backend::ScreenState& state, PictureSurface& surface) {
  uint8_t* pixels = surface.Lock();
  if (pixels == nullptr)
    return false;
  // Taken after the lock, since Take marks the changes as drawn; when Lock fails, they stay
  // pending for the next Draw.
  const ScreenChanges changes = record_.Take(state);
  const PixelSize size = surface.size();
  const int pitch = surface.pitch();
  if (changes.whole) {
    colours_ = base::ArgbColours(state.palette);
    for (int y = 0; y < size.height; ++y)
      std::memset(pixels + static_cast<std::ptrdiff_t>(y) * pitch, 0,
                  static_cast<std::size_t>(size.width) * 4);
  }
  std::vector<RowSpan> spans;
  // In the text mode there is no picture of video memory to show.
  if (state.video_mode == base::GraphicsMode13h)
    spans = picture_.Draw(state.screen, colours_, changes, pixels, pitch);
  surface.Unlock();
  if (!changes.whole && spans.empty())
    return false;
  std::vector<PixelRect> rects;
  if (changes.whole) {
    rects.push_back({0, 0, size.width, size.height});
  } else {
    const PixelRect& rect = picture_.rect();
    for (const RowSpan& span : spans)
      rects.push_back({rect.x, span.y, rect.width, span.height});
  }
  surface.Present(rects);
  return true;
}

}  // namespace host::picture
