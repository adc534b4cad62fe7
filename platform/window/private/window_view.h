// The window and what it shows: the Screen through the DAC palette, scaled with black bars, where
// only what changed is drawn again. On a Wayland display a window of its own, shown at the
// compositor's frames at the output's device pixels; elsewhere an SDL window, its pictures handed
// to the X server for the next vertical blank where it can take them, else drawn into the
// window's own surface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/picture/surface_picture.h"
#include "platform/window/private/wayland_window.h"
#include "platform/window/private/x11_errors.h"
#include "platform/window/private/x11_presenter.h"
#include "platform/window/study_view.h"

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace host::window {

class CapturedStderr;
class WindowSurface;

class WindowView {
 public:
  // Starts SDL's video and opens the window; throws BackendUnavailable, with the reason, when no
  // window can be opened here; what the libraries under it say is part of that reason. `lost` is
  // called when the display goes away, and must not return.
  WindowView(const backend::ViewOptions& view, const char* title, DisplayLostHandler lost);
  ~WindowView();
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;

  // Draws what changed since the last draw, everything when `whole`; false when nothing had.
  // Not while StillShowing(): the server may still be reading the last picture.
  bool Draw(const backend::ScreenState& state, bool whole);
  // Study mode's picture of `state` as `scene` has it, all of it; false when it could not be
  // drawn. The next Draw is whole.
  bool DrawStudy(const backend::ScreenState& state, const StudyScene& scene);
  // Where the picture is in the window's pixels, as last drawn.
  picture::PixelRect PictureRectNow() const { return picture_rect_; }
  // The window's pixel under the window point (x, y) of a mouse event.
  picture::PixelSize PixelAt(int x, int y) const;
  // The window's pixels per logical pixel of the display.
  double PixelScale() const;
  // The pointer as a sideways arrow, over a divider that it can drag; else as usual.
  void PointAtDivider(bool over);
  // Pictures are shown at the display's vertical blanks, and the server says when it has shown
  // one; otherwise they are shown as soon as they are drawn.
  bool InStepWithDisplay() const { return presenter_ != nullptr || wayland_ != nullptr; }
  // The last picture drawn in step with the display is still to be shown: nothing may be drawn.
  bool StillShowing();
  // Readable when the server has news of the picture drawn in step with the display that it is
  // to show; -1 when there is none. Its news must be taken (StillShowing) before a wait on it.
  int PresentDescriptor() const;
  // Takes the display's news where SDL does not: its events join SDL's queue.
  void Pump();
  void ToggleFullscreen();
  bool Fullscreen() const;
  void SetTitle(const std::string& title);
  void ShowPointer(bool shown);
  // The window's icon: the middle of the picture, small.
  void SetIcon(const backend::ScreenState& state);
  // The display's connection (X11's or the Wayland window's), for a wait to poll beside other
  // descriptors; -1 under another video driver.
  int EventDescriptor() const;
  // Whether `event` tells that another program destroyed the window (xdotool windowclose, say),
  // after which SDL must not be asked to close it: it would wait for the window to be unmapped.
  bool DestroyedBy(const SDL_Event& event) const;
  // The variable that names the window's display: WAYLAND_DISPLAY or DISPLAY.
  const char* DisplayVariable() const { return wayland_ ? "WAYLAND_DISPLAY" : "DISPLAY"; }
  // The display or the window went away: nothing is asked of SDL any more, not even to close.
  void Abandon() { abandoned_ = true; }
  // One refresh of the display the window is on.
  std::chrono::steady_clock::duration RefreshInterval() const;

 private:
  // `untold_reason` names the failure where SDL's error is empty.
  [[noreturn]] void FailToOpen(const CapturedStderr& library_messages,
                               const std::string& untold_reason = "SDL gave no reason");
  void Release();
  // The window of its own on the Wayland display, SDL holding only the event queue. False, with
  // nothing left open, when it cannot be had and `may_fall_back`; else its failure is thrown.
  bool OpenOnWayland(const backend::ViewOptions& settings, const char* title,
                     const CapturedStderr& library_messages, std::string& scale_note,
                     bool may_fall_back);
  // The size of what is drawn into; none when there is nothing to draw into.
  std::optional<picture::PixelSize> OutputSize();
  // Makes what is drawn into `size` large; false when it could not be had.
  bool Reshape(picture::PixelSize size);

  backend::Aspect aspect_;
  backend::Scaling scaling_;
  DisplayLostHandler lost_;
  SDL_Window* window_ = nullptr;
  // Under X11: the display's connection, -1 under another video driver; the window.
  int x11_descriptor_ = -1;
  unsigned long x11_window_ = 0;
  std::unique_ptr<WaylandWindow> wayland_;   // on a Wayland display, in place of window_
  std::unique_ptr<X11Presenter> presenter_;  // none: drawn into the window's surface
  std::unique_ptr<WindowSurface> surface_;   // when there is no presenter
  picture::PixelSize output_size_{};
  picture::SurfacePicture picture_;
  picture::PixelRect picture_rect_{};
  backend::Look look_;
  std::string program_name_;
  std::unique_ptr<StudyView> study_;  // made when study mode is first shown
  SDL_Cursor* divider_cursor_ = nullptr;
  bool at_divider_ = false;
  bool abandoned_ = false;
};

}  // namespace host::window
