#include "platform/window/window_view.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"
#include "platform/window/captured_stderr.h"
#include "platform/window/window_layout.h"

namespace pc {

namespace {

constexpr int UnknownRefreshHz = 60;

// SDL's video drivers that open a window on no display at all; SDL would fall back to them.
constexpr std::string_view InvisibleDrivers[] = {"offscreen", "dummy", "evdev"};

bool Shows(std::string_view driver) {
  if (std::ranges::find(InvisibleDrivers, driver) != std::end(InvisibleDrivers))
    return false;
  // Wayland only where the session names it: libwayland's search for a default display writes
  // its failure to standard error itself.
  return driver != "wayland" || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// SDL's drivers that can show a window to a person, in SDL's order, for SDL_HINT_VIDEODRIVER.
std::string VisibleDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view driver = SDL_GetVideoDriver(i);
    if (!Shows(driver))
      continue;
    list += list.empty() ? "" : ",";
    list += driver;
  }
  return list;
}

PixelSize StartSize(const ViewOptions& settings) {
  if (settings.scale)
    return WindowSize(settings.aspect, *settings.scale);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return WindowSize(settings.aspect, 1);
  return WindowSize(settings.aspect, FittingScale(settings.aspect, {usable.w, usable.h}));
}

}  // namespace

WindowView::WindowView(const ViewOptions& settings, const char* title) : aspect_(settings.aspect) {
  const CapturedStderr library_messages;
  // Ctrl+C belongs to the stand-in PC's stop signals, not to SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL_VIDEODRIVER, when set, still wins over this.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleDrivers().c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    FailToOpen(library_messages);
  const PixelSize size = StartSize(settings);
  // Hidden until the renderer is made: an OpenGL renderer has SDL make the window anew.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, flags);
  if (window_ == nullptr)
    FailToOpen(library_messages);
  // No vsync: presenting must never hold up a program that runs faster than the display.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr)
    FailToOpen(library_messages);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               ScreenWidth, ScreenHeight);
  if (texture_ == nullptr)
    FailToOpen(library_messages);
  SDL_ShowWindow(window_);
}

WindowView::~WindowView() {
  Release();
}

void WindowView::FailToOpen(const CapturedStderr& library_messages) {
  const std::string library_reason = library_messages.FirstLine();
  const std::string reason = SDL_GetError() + (library_reason.empty() ? "" : ": " + library_reason);
  Release();
  throw BackendUnavailable("no window could be opened (" + reason +
                           "); --video=headless --keys=100:Esc runs without one");
}

void WindowView::Release() {
  if (texture_ != nullptr)
    SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr)
    SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr)
    SDL_DestroyWindow(window_);
  SDL_Quit();
}

void WindowView::Draw(const Display& display) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  // In the text mode there is no picture of video memory to show.
  if (display.video_mode == GraphicsMode13h) {
    if (display.palette_generation != colours_generation_) {
      colours_ = ArgbColours(display.palette);
      colours_generation_ = display.palette_generation;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < ScreenHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        const uint8_t* source = display.screen + y * ScreenWidth;
        for (int x = 0; x < ScreenWidth; ++x)
          row[x] = colours_[source[x]];
      }
      SDL_UnlockTexture(texture_);
    }
    PixelSize output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const PixelRect rect = PictureRect(aspect_, output);
    const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
  SDL_RenderPresent(renderer_);
}

void WindowView::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::chrono::steady_clock::duration WindowView::RefreshInterval() const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int hz = UnknownRefreshHz;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

}  // namespace pc
