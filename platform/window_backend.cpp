#include "window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "argb_palette.h"
#include "backend_choice.h"
#include "captures.h"
#include "held_keys.h"
#include "pc.h"
#include "window_layout.h"
#include "window_scancodes.h"

namespace pc {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double WindowSpeed = 70;  // one frame per refresh of the 70 Hz mode 13h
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

class WindowBackend final : public Backend {
 public:
  WindowBackend(const Settings& settings, const char* program_name);
  ~WindowBackend() override { Close(); }

  std::optional<double> DefaultSpeed() const override { return WindowSpeed; }
  bool HasLiveKeys() const override { return true; }
  void Pump(KeySink& keys) override;
  bool Show(const Display& display) override;
  void Wait(KeySink& keys, const Display& display) override;
  void Close() override;

 private:
  [[noreturn]] void FailToOpen();
  PixelSize StartSize(const Settings& settings) const;
  void ReadRefreshInterval();
  void Handle(const SDL_Event& event, KeySink& keys);
  void HandleKeyDown(const SDL_KeyboardEvent& event, KeySink& keys);
  void HandleWindowEvent(const SDL_WindowEvent& event, KeySink& keys);
  void ToggleFullscreen();
  void SaveCapture(const Display& display);
  void Draw(const Display& display);

  std::string program_name_;
  Aspect aspect_;
  Captures key_captures_;  // F12
  bool capture_wanted_ = false;
  HeldKeys held_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  ArgbPalette colours_{};
  std::optional<uint64_t> colours_generation_;
  Clock::duration refresh_interval_{};
  Clock::time_point next_redraw_{};
};

WindowBackend::WindowBackend(const Settings& settings, const char* program_name)
    : program_name_(program_name),
      aspect_(settings.aspect),
      key_captures_(program_name, settings.capture_folder.value_or("."), {}) {
  // Ctrl+C belongs to the stand-in PC's stop signals, not to SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL_VIDEODRIVER, when set, still wins over this.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleDrivers().c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    FailToOpen();
  const PixelSize size = StartSize(settings);
  // Hidden until the renderer is made: an OpenGL renderer has SDL make the window anew.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (settings.fullscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(program_name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (window_ == nullptr)
    FailToOpen();
  // No vsync: presenting must never hold up a program that runs faster than the display.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr)
    FailToOpen();
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               ScreenWidth, ScreenHeight);
  if (texture_ == nullptr)
    FailToOpen();
  SDL_ShowWindow(window_);
  ReadRefreshInterval();
}

void WindowBackend::FailToOpen() {
  const std::string reason = SDL_GetError();
  Close();
  throw BackendUnavailable("no window could be opened (" + reason +
                           "); FLOW_VIDEO=headless runs without one");
}

PixelSize WindowBackend::StartSize(const Settings& settings) const {
  if (settings.scale)
    return WindowSize(aspect_, *settings.scale);
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    return WindowSize(aspect_, 1);
  return WindowSize(aspect_, FittingScale(aspect_, {usable.w, usable.h}));
}

void WindowBackend::ReadRefreshInterval() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int hz = UnknownRefreshHz;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  refresh_interval_ =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
}

void WindowBackend::Pump(KeySink& keys) {
  SDL_Event event;
  while (SDL_PollEvent(&event))
    Handle(event, keys);
}

bool WindowBackend::Show(const Display& display) {
  if (capture_wanted_)
    SaveCapture(display);
  const Clock::time_point now = Clock::now();
  if (now < next_redraw_)
    return false;
  // Redraws keep to the refresh grid, so a program paced near the refresh rate is not halved.
  next_redraw_ += refresh_interval_;
  if (next_redraw_ <= now)
    next_redraw_ = now + refresh_interval_;
  Draw(display);
  return true;
}

void WindowBackend::Wait(KeySink& keys, const Display& display) {
  const auto until_redraw =
      std::chrono::duration_cast<std::chrono::milliseconds>(next_redraw_ - Clock::now()).count();
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(std::max<int64_t>(until_redraw, 1)))) {
    Handle(event, keys);
    Pump(keys);
  }
  Show(display);
}

void WindowBackend::Close() {
  if (texture_ != nullptr)
    SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr)
    SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr)
    SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    SDL_Quit();
}

void WindowBackend::Handle(const SDL_Event& event, KeySink& keys) {
  switch (event.type) {
    case SDL_QUIT:  // the window was closed
      keys.StopRequested();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key, keys);
      break;
    case SDL_KEYUP:
      if (const PcKey* key = PcKeyForScancode(event.key.keysym.scancode))
        held_.Release(keys, *key);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window, keys);
      break;
    default:
      break;
  }
}

void WindowBackend::HandleKeyDown(const SDL_KeyboardEvent& event, KeySink& keys) {
  const SDL_Scancode scancode = event.keysym.scancode;
  const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
  // The window's own keys never reach the program, so they cannot end it either.
  if (scancode == SDL_SCANCODE_F11 || (alt && scancode == SDL_SCANCODE_RETURN)) {
    if (event.repeat == 0)
      ToggleFullscreen();
    return;
  }
  if (scancode == SDL_SCANCODE_F12) {
    if (event.repeat == 0)
      capture_wanted_ = true;
    return;
  }
  if (const PcKey* key = PcKeyForScancode(scancode))
    held_.Press(keys, *key);
}

void WindowBackend::HandleWindowEvent(const SDL_WindowEvent& event, KeySink& keys) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      held_.ReleaseAll(keys);
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      ReadRefreshInterval();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      next_redraw_ = Clock::now();
      break;
    default:
      break;
  }
}

void WindowBackend::ToggleFullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowBackend::SaveCapture(const Display& display) {
  capture_wanted_ = false;
  try {
    key_captures_.CaptureFrame(display.frame, display.screen, display.palette);
  } catch (const std::runtime_error& error) {
    // A failed snapshot is told, but does not end the run the person is watching.
    std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), error.what());
  }
}

void WindowBackend::Draw(const Display& display) {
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

}  // namespace

std::unique_ptr<Backend> OpenWindowBackend(const Settings& settings, const char* program_name) {
  return std::make_unique<WindowBackend>(settings, program_name);
}

}  // namespace pc
