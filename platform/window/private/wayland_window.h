// A window of the process's own on a Wayland compositor, in place of SDL's Wayland driver (which
// reads a new keyboard's keys through a layout that does not exist, and crashes, when the keyboard
// comes with a key held, as a typing tool's or an on-screen keyboard's does): a toplevel made by
// libdecor, which draws its frame where the compositor does not; pixels in shared memory at the
// output's device pixels, shown at the compositor's frames; keys through xkbcommon. Its key,
// pointer and window events go into SDL's event queue, as SDL's own drivers' do.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/picture_surface.h"
#include "platform/picture/pixel_rect.h"

namespace host::window {

class WaylandWindow final : public picture::PictureSurface {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names and learns its outputs; throws
  // std::runtime_error, with the reason, when it cannot.
  WaylandWindow();
  ~WaylandWindow() override;
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // The first output's size in logical pixels (device pixels over its scale); none when the
  // compositor names no output.
  std::optional<picture::PixelSize> OutputRoom() const;
  // Device pixels per logical pixel, in 120ths (as the fractional scale protocol gives them): of
  // the outputs the window is on, or before it is on one, of the first output.
  int Scale() const;
  static constexpr int ScaleUnit = 120;
  // Maps the window, `size` logical pixels large (or in full screen), and waits for the
  // compositor's first word on it; throws std::runtime_error when the connection breaks.
  void Show(const char* title, picture::PixelSize size, bool fullscreen);

  // Reads and handles what came from the compositor, without waiting. False when the connection
  // broke: the compositor went away.
  bool Dispatch();
  int Descriptor() const;  // readable when the compositor has news

  // The window's content in device pixels: its logical size times the scale of its output.
  picture::PixelSize DeviceSize() const;
  // The pixels become `size` large, all black; false when no memory could be shared.
  bool Resize(picture::PixelSize size);
  // The last picture is still to be shown, or the compositor holds every buffer: nothing may be
  // drawn. As of the news last dispatched.
  bool Showing();
  uint8_t* Lock() override;
  int pitch() const override;
  picture::PixelSize size() const override;
  void Present(std::span<const picture::PixelRect> rects) override;

  void SetTitle(const std::string& title);
  void ToggleFullscreen();
  bool Fullscreen() const;
  void ShowPointer(bool shown);
  std::chrono::steady_clock::duration RefreshInterval() const;

  struct Connection;  // the compositor's objects and what they said, the source's own

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace host::window
