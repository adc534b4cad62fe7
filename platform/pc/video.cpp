/*
 * Records the video mode; leaving mode 13h for text keeps the picture's bytes.
 */
#include "platform/pc/video.h"

namespace pc {

void Video::SetMode(uint8_t mode) {
  mode_ = mode;
  if (mode == base::GraphicsMode13h) {
    screen_.fill(0);
  }
}

void Video::Reset() {
  screen_.fill(0);
  mode_ = base::TextMode03h;
}

}  // namespace pc
