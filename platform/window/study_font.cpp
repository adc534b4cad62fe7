/*
 * Writes UTF-8 text through SDL_ttf into 32-bit pixels that the caller owns. The constructor
 * starts the library and opens one font; when either fails, the program goes on, and a null font_
 * makes measuring give 0 and writing do nothing. Measuring and writing use the size last set, so
 * SetHeight comes before both.
 */
#include "platform/window/private/study_font.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace host::window {

namespace {

// fonts-dejavu-core's, where Debian puts it.
constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int FirstHeight = 14;

}  // namespace

StudyFont::StudyFont(const char* program_name) {
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "%s: study mode shows no text: SDL_ttf cannot start (%s)\n", program_name,
                 TTF_GetError());
    return;
  }
  font_ = TTF_OpenFont(FontPath, FirstHeight);
  if (font_ == nullptr) {
    std::fprintf(stderr,
                 "%s: study mode shows no text: its font %s cannot be opened (%s); Debian's "
                 "fonts-dejavu-core has it\n",
                 program_name, FontPath, TTF_GetError());
    // The destructor does nothing for a null font_, so the library is shut down here.
    TTF_Quit();
    return;
  }
  height_ = FirstHeight;
}

StudyFont::~StudyFont() {
  if (font_ == nullptr)
    return;
  TTF_CloseFont(font_);
  TTF_Quit();
}

void StudyFont::SetHeight(int pixels) {
  if (font_ == nullptr || pixels == height_)
    return;
  TTF_SetFontSize(font_, pixels);
  height_ = pixels;
}

int StudyFont::LineHeight() const {
  return font_ != nullptr ? TTF_FontLineSkip(font_) : 0;
}

int StudyFont::Width(const std::string& text) const {
  int width = 0, height = 0;
  if (font_ == nullptr || TTF_SizeUTF8(font_, text.c_str(), &width, &height) != 0)
    return 0;
  return width;
}

void StudyFont::Write(const std::string& text, int x, int y, uint32_t colour, uint8_t* pixels,
                      int pitch, picture::PixelSize size) const {
  if (font_ == nullptr || text.empty())
    return;
  // Rendered in white, since only the alpha is used below: it says how much of `colour` each pixel
  // takes.
  SDL_Surface* rendered =
      TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
  if (rendered == nullptr)
    return;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  if (argb == nullptr)
    return;
  // Cut to the surface: at x = -3 the first column is 3, and at x = 90 in a width of 100 at most
  // 10 columns are drawn.
  const int left = std::max(0, -x), right = std::min(argb->w, size.width - x);
  const int top = std::max(0, -y), bottom = std::min(argb->h, size.height - y);
  for (int row = top; row < bottom; ++row) {
    const auto* in = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(row) * argb->pitch);
    auto* out =
        reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + row) * pitch) + x;
    for (int column = left; column < right; ++column) {
      const uint32_t alpha = in[column] >> 24;
      if (alpha == 0)
        continue;
      // Each channel is mixed and rounded: 240 over 0 at alpha 128 gives (30720 + 127) / 255 =
      // 120. Alpha 255 gives `over` exactly.
      uint32_t mixed = 0xFF000000u;
      for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t under = (out[column] >> shift) & 0xFF, over = (colour >> shift) & 0xFF;
        mixed |= ((under * (255 - alpha) + over * alpha + 127) / 255) << shift;
      }
      out[column] = mixed;
    }
  }
  SDL_FreeSurface(argb);
}

}  // namespace host::window
