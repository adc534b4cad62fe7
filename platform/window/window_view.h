// The SDL window and what it shows: the Screen through the DAC palette, scaled with black bars
// into the window's own surface, where only what changed is drawn again.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/pc/argb_palette.h"
#include "platform/window/scaled_picture.h"
#include "platform/window/x11_errors.h"

struct SDL_Window;
struct SDL_Surface;

namespace pc {

class CapturedStderr;

class WindowView {
 public:
  // Starts SDL's video and opens the window; throws BackendUnavailable, with the reason, when no
  // window can be opened here; what the libraries under it say is part of that reason. `lost` is
  // called when the display goes away, and must not return.
  WindowView(const ViewOptions& view, const char* title, DisplayLostHandler lost);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Draws what changed since the last draw, everything when `whole`; false when nothing had.
  bool Draw(const Display& display, bool whole);
  void ToggleFullscreen();
  bool Fullscreen() const;
  void SetTitle(const std::string& title);
  // The window's icon: the middle of the picture, small.
  void SetIcon(const Display& display);
  // The X display's connection, for a wait to poll beside other descriptors; -1 under another
  // video driver.
  int EventDescriptor() const;
  // The display went away: nothing is asked of SDL any more, not even to close.
  void Abandon() { abandoned_ = true; }
  // One refresh of the display the window is on.
  std::chrono::steady_clock::duration RefreshInterval() const;

 private:
  [[noreturn]] void FailToOpen(const CapturedStderr& library_messages);
  void Release();

  Aspect aspect_;
  Scaling scaling_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* canvas_ = nullptr;  // for a window whose pixels are not 32 bits, drawn then blitted
  PixelSize surface_size_{};
  ScaledPicture picture_;
  ArgbPalette colours_{};  // in the pixel format of what is drawn into
  std::optional<uint64_t> colours_generation_;
  std::optional<uint8_t> drawn_mode_;
  bool abandoned_ = false;
};

}  // namespace pc
