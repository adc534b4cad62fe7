/*
 * Gives the drawing code 32-bit ARGB pixels whatever format the window's surface has. Where the
 * format differs, drawing goes to a canvas that Present converts and copies; otherwise it goes
 * straight to the window's surface. Reshape must follow each size change, before the next Lock.
 */
#include "platform/window/private/window_surface.h"

#include <SDL.h>

#include <vector>

namespace host::window {

namespace {

// RGB888 has the same 32-bit layout, with the alpha byte unused.
bool TakesArgbPixels(const SDL_Surface& surface) {
  return surface.format->format == SDL_PIXELFORMAT_ARGB8888 ||
         surface.format->format == SDL_PIXELFORMAT_RGB888;
}

}  // namespace

WindowSurface::WindowSurface(SDL_Window* window) : window_(window) {}

// Only the canvas is freed: the window's surface belongs to SDL.
WindowSurface::~WindowSurface() {
  if (canvas_ != nullptr)
    SDL_FreeSurface(canvas_);
}

void WindowSurface::Reshape() {
  if (canvas_ != nullptr)
    SDL_FreeSurface(canvas_);
  // Cleared first, so that Drawn falls back to the window's surface when no canvas is needed.
  canvas_ = nullptr;
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface != nullptr && !TakesArgbPixels(*surface))
    canvas_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
}

SDL_Surface* WindowSurface::Drawn() const {
  // Asked for anew each time, as SDL replaces the surface when the window is resized.
  return canvas_ != nullptr ? canvas_ : SDL_GetWindowSurface(window_);
}

// Unlock is due only after a non-null result.
uint8_t* WindowSurface::Lock() {
  SDL_Surface* surface = Drawn();
  if (surface == nullptr || SDL_LockSurface(surface) != 0)
    return nullptr;
  return static_cast<uint8_t*>(surface->pixels);
}

void WindowSurface::Unlock() {
  SDL_UnlockSurface(Drawn());
}

int WindowSurface::pitch() const {
  return Drawn()->pitch;
}

picture::PixelSize WindowSurface::size() const {
  const SDL_Surface* surface = Drawn();
  return {surface->w, surface->h};
}

void WindowSurface::Present(std::span<const picture::PixelRect> rects) {
  std::vector<SDL_Rect> sdl_rects;
  for (const picture::PixelRect& rect : rects)
    sdl_rects.push_back({rect.x, rect.y, rect.width, rect.height});
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (canvas_ != nullptr) {
    // The blit converts the pixel format; the rectangles are the same on both sides, as canvas and
    // surface are equal in size.
    for (SDL_Rect& rect : sdl_rects)
      SDL_BlitSurface(canvas_, &rect, surface, &rect);
  }
  SDL_UpdateWindowSurfaceRects(window_, sdl_rects.data(), static_cast<int>(sdl_rects.size()));
}

}  // namespace host::window
