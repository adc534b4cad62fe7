// The font study mode writes in, through SDL_ttf: a Debian package's monospaced font, found at its
// fixed path. Without it, study mode shows its pictures and marks, and no text.
#pragma once

#include <cstdint>
#include <string>

#include "platform/picture/pixel_rect.h"

struct _TTF_Font;

namespace host::window {

class StudyFont {
 public:
  // Says in one line on standard error, once, when the font cannot be had.
  explicit StudyFont(const char* program_name);
  ~StudyFont();
  StudyFont(const StudyFont&) = delete;
  StudyFont& operator=(const StudyFont&) = delete;

  bool usable() const { return font_ != nullptr; }
  // Text `pixels` high from here on.
  void SetHeight(int pixels);
  int LineHeight() const;
  int Width(const std::string& text) const;
  // Writes `text` in `colour` (ARGB) with its top left at (x, y) into `pixels` (`size` of them,
  // rows `pitch` bytes apart), blended over what is there and cut at the edges.
  void Write(const std::string& text, int x, int y, uint32_t colour, uint8_t* pixels, int pitch,
             picture::PixelSize size) const;

 private:
  _TTF_Font* font_ = nullptr;
  int height_ = 0;
};

}  // namespace host::window
