// What the window shows in study mode, drawn whole into a surface: the frame held in the window's
// look, or an overlay's map of it; a split view with another look or the overlay right of a
// divider; the inspector's words on the pixel under the pointer, with its cell marked; an
// overlay's legend. Text is written through SDL_ttf; without its font, all but the text is drawn.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/picture/picture_surface.h"
#include "platform/picture/pixel_rect.h"
#include "platform/picture/scaled_picture.h"

namespace host::window {

class StudyFont;

// What the person has chosen to see, and where the pointer is.
struct StudyScene {
  std::optional<backend::OverlayMap> overlay;  // none: the Screen
  // The split view's divider, as a share of the picture's width from its left; none: no split.
  std::optional<double> divider;
  backend::Look other_look = backend::Look::Pixels;  // right of the divider, without an overlay
  // The pixel under the pointer, and the surface pixel the pointer is at.
  std::optional<backend::PixelInspection> inspection;
  picture::PixelSize pointer{};
  double pixel_scale = 1;  // the surface's pixels per logical pixel of the display
};

// The surface column of the divider of `scene` in a picture at `rect`.
int DividerX(double divider, picture::PixelRect rect);

// The Screen pixel under the surface pixel `at` of a picture at `rect`; none outside it.
std::optional<picture::PixelSize> ScreenPixelAt(picture::PixelSize at, picture::PixelRect rect);

class StudyView {
 public:
  StudyView(backend::Look look, const char* program_name);
  ~StudyView();
  StudyView(const StudyView&) = delete;
  StudyView& operator=(const StudyView&) = delete;

  // Draws all of `state` as `scene` has it into `surface`, the picture at `rect`, and shows it;
  // false when the surface's pixels cannot be had.
  bool Draw(const backend::ScreenState& state, const StudyScene& scene, picture::PixelRect rect,
            picture::PictureSurface& surface);

 private:
  void DrawScreen(const backend::ScreenState& state, const StudyScene& scene, uint8_t* pixels,
                  int pitch, picture::PixelSize size);
  void DrawInspector(const backend::PixelInspection& pixel, picture::PixelSize pointer,
                     uint8_t* pixels, int pitch, picture::PixelSize size);
  // The name of what a side shows, at the top of the picture from `x` to `right`, and an
  // overlay's legend.
  void DrawCaption(const std::string& text, const backend::OverlayMap* overlay, int x, int right,
                   uint8_t* pixels, int pitch, picture::PixelSize size);
  int CaptionHeight() const;

  backend::Look look_;
  picture::ScaledPicture main_;
  std::unique_ptr<picture::ScaledPicture> other_;  // of other_look_
  backend::Look other_look_ = backend::Look::Pixels;
  std::vector<uint32_t> other_pixels_;  // the other look's picture, the picture's size
  picture::PixelRect rect_{};
  int caption_bottom_ = 0;  // below the captions drawn
  std::unique_ptr<StudyFont> font_;
};

}  // namespace host::window
