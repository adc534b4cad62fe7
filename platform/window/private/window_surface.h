// An SDL window's own surface as what a picture is drawn into: its pixels where they are the
// 32-bit pixels the picture is drawn in, else a canvas of those, copied into it as it is shown.
#pragma once

#include <cstdint>
#include <span>

#include "platform/picture/picture_surface.h"
#include "platform/picture/pixel_rect.h"

struct SDL_Window;
struct SDL_Surface;

namespace host::window {

class WindowSurface final : public picture::PictureSurface {
 public:
  // For `window`, whose surface SDL has made; Reshape before the first draw.
  explicit WindowSurface(SDL_Window* window);
  ~WindowSurface() override;
  WindowSurface(const WindowSurface&) = delete;
  WindowSurface& operator=(const WindowSurface&) = delete;

  // The window's surface has a new size, or is drawn into for the first time.
  void Reshape();
  uint8_t* Lock() override;
  void Unlock() override;
  int pitch() const override;
  picture::PixelSize size() const override;
  void Present(std::span<const picture::PixelRect> rects) override;

 private:
  // What is drawn into: the canvas when there is one, else the window's surface.
  SDL_Surface* Drawn() const;

  SDL_Window* window_;
  SDL_Surface* canvas_ = nullptr;
};

}  // namespace host::window
