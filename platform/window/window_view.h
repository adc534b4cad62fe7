// The SDL window and what it shows: the Screen through the DAC palette, fitted with black bars.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/window/argb_palette.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace pc {

class CapturedStderr;

class WindowView {
 public:
  // Starts SDL's video and opens the window; throws BackendUnavailable, with SDL's reason, when
  // no window can be opened here; what the libraries under it say is part of that reason.
  WindowView(const ViewOptions& view, const char* title);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  void Draw(const Display& display);
  void ToggleFullscreen();
  // One refresh of the display the window is on.
  std::chrono::steady_clock::duration RefreshInterval() const;

 private:
  [[noreturn]] void FailToOpen(const CapturedStderr& library_messages);
  void Release();

  Aspect aspect_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  ArgbPalette colours_{};
  std::optional<uint64_t> colours_generation_;
};

}  // namespace pc
