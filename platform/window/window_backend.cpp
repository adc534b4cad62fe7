#include "platform/window/private/window_backend.h"

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/backend/host_wake.h"
#include "platform/base/quoted.h"
#include "platform/base/screen.h"
#include "platform/window/private/foreign_window_backend.h"
#include "platform/window/private/window_view.h"
#include "platform/window/study_view.h"
#include "platform/window/window_scancodes.h"

namespace host::window {

namespace {

// SDL cannot wait on the host wake descriptor: where the display's connection is not known, a wait
// is cut into slices this long, and the caller sees a stop signal after one at most.
constexpr std::chrono::milliseconds WaitSlice{10};
// How long F12's note stays in the title, and the pointer over a still mouse.
constexpr std::chrono::seconds NoteTime{2};
constexpr std::chrono::seconds PointerTime{2};
// The window's icon is the picture as it stands this far into the run, when it has taken shape.
constexpr uint64_t IconFrame = 350;

class WindowBackend final : public backend::Backend {
 public:
  explicit WindowBackend(const backend::BackendOpening& opening);

  void Pump() override;
  bool ShowIfDue(const backend::ScreenState& state) override;
  void WaitUntil(const backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override;
  uint64_t PicturesDrawn() const override { return pictures_shown_; }
  void Close() override { view_.reset(); }

 private:
  // True when there were events: the caller's reason to wait may have gone with them.
  bool HandleQueued();
  // Until there are events, the host wake descriptor is readable, or `until`; none: no end.
  // False when it is known that nothing came.
  bool WaitForEvents(std::optional<base::Clock::time_point> until);
  // A picture may be drawn now: the last one has been shown, or the refresh grid allows it.
  bool ReadyToDraw(base::Clock::time_point now);
  void Handle(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // Study mode's own keys and the mouse: true when `event` was study mode's.
  bool HandleStudyKey(const SDL_KeyboardEvent& event);
  void HandleMouse(const SDL_Event& event);
  // Study mode's picture, drawn when anything it shows changed.
  bool ShowStudy(const backend::ScreenState& state);
  void StudySceneChanged() { picture_due_ = true; }
  void SaveSnapshot();
  // What keeps time apart from the picture: the title, the pointer, the icon.
  void Tend(const backend::ScreenState& state);
  // The program's name, whether Pause or study mode holds it, and F12's note while it lasts.
  void ShowTitle(std::string status);
  [[noreturn]] static void DisplayLost();

  std::string program_name_;
  backend::HostEvents& events_;
  std::optional<WindowView> view_;
  base::Clock::duration refresh_interval_;
  base::Clock::time_point next_redraw_{};
  bool redraw_asked_ = false;  // the window was uncovered or resized since it was last drawn
  bool picture_due_ = false;   // a picture was left for the next refresh
  bool just_pumped_ = false;   // the last call was a wait that handled the events after it
  std::string note_;
  std::optional<base::Clock::time_point> note_until_;
  std::string status_;  // " (paused)", or study mode's frame
  std::string title_;   // as the window shows it
  base::Clock::time_point last_motion_ = base::Now();
  bool pointer_shown_ = true;
  bool icon_set_ = false;
  uint64_t pictures_shown_ = 0;
  int x_connection_ = -1;  // -1 when the video driver is not X11

  // Study mode: whether the picture shown is its, what the person chose to see, the pointer (in
  // the window's pixels) and the divider being dragged; what the last picture showed.
  bool studying_ = false;
  std::optional<pc::Overlay> overlay_;
  std::optional<double> divider_;
  backend::Look other_look_;
  std::optional<picture::PixelSize> pointer_;
  bool dragging_ = false;
  struct Shown {
    uint64_t frame, palette_generation;
    std::optional<picture::PixelSize> pixel;
    std::optional<pc::Overlay> overlay;
    int divider_x;
    backend::Look other_look;
    picture::PixelRect rect;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> study_shown_;
};

// Study mode's overlays, as O cycles them (after the last, none).
constexpr pc::Overlay OverlayCycle[] = {pc::Overlay::Heights, pc::Overlay::NeighbourCount,
                                        pc::Overlay::Changed, pc::Overlay::Sparks};
// How near the divider a press grabs it, in the picture's width.
constexpr double DividerGrab = 0.02;

// The overlay after `overlay`, as O cycles them.
std::optional<pc::Overlay> NextOverlay(std::optional<pc::Overlay> overlay) {
  const auto* next =
      overlay ? std::ranges::find(OverlayCycle, *overlay) + 1 : std::begin(OverlayCycle);
  return next != std::end(OverlayCycle) ? std::optional(*next) : std::nullopt;
}

// The look after `look`, as L cycles them.
backend::Look NextLook(backend::Look look) {
  const auto* found = std::ranges::find(backend::LookNames, look, &backend::LookName::look);
  return (found + 1 == std::end(backend::LookNames) ? std::begin(backend::LookNames) : found + 1)
      ->look;
}

// The one whose display Xlib may lose: Xlib's handler is told of no back end.
WindowBackend* shown_backend = nullptr;

WindowBackend::WindowBackend(const backend::BackendOpening& opening)
    : program_name_(opening.program_name),
      events_(opening.events),
      other_look_(NextLook(opening.view.look)) {
  // Before the window opens, as the display may go away while it does.
  shown_backend = this;
  try {
    view_.emplace(opening.view, opening.program_name, DisplayLost);
  } catch (const backend::BackendUnavailable&) {
    shown_backend = nullptr;  // SDL has closed the display again
    throw;
  }
  refresh_interval_ = view_->RefreshInterval();
  x_connection_ = view_->EventDescriptor();
  title_ = program_name_;
}

void WindowBackend::DisplayLost() {
  WindowBackend& backend = *shown_backend;
  // While the window is still opening, the X display's.
  const char* name = std::getenv(backend.view_ ? backend.view_->DisplayVariable() : "DISPLAY");
  if (backend.view_)
    backend.view_->Abandon();
  backend.events_.HostLost("the display " + base::Escaped(name != nullptr ? name : "") +
                           " went away");
  std::abort();  // HostLost never returns; the compiler cannot see that through the interface
}

void WindowBackend::Pump() {
  // The caller's pump right after a wait that ended with one finds nothing new: each pump of
  // SDL's X11 queue costs several reads of the connection.
  if (just_pumped_) {
    just_pumped_ = false;
    return;
  }
  HandleQueued();
}

bool WindowBackend::HandleQueued() {
  if (view_)
    view_->Pump();
  bool any = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    Handle(event);
    any = true;
  }
  return any;
}

bool WindowBackend::ShowIfDue(const backend::ScreenState& state) {
  just_pumped_ = false;
  Tend(state);
  if (state.study != nullptr)
    return ShowStudy(state);
  if (studying_) {
    // What study mode drew is gone with it.
    studying_ = false;
    study_shown_.reset();
    redraw_asked_ = true;
    dragging_ = false;
    view_->PointAtDivider(false);
  }
  const base::Clock::time_point now = base::Now();
  // At most one picture per refresh: the polls between two are not shown, so at 70 polls a
  // second on a 60 Hz display one in seven is left out, evenly.
  if (!ReadyToDraw(now)) {
    picture_due_ = true;
    return false;
  }
  picture_due_ = false;
  const bool drawn = view_->Draw(state, redraw_asked_);
  redraw_asked_ = false;
  if (!drawn)
    return false;  // the same picture: the next change may be shown at once
  ++pictures_shown_;
  // Without the display's word, redraws keep to a refresh grid of their own, so a program paced
  // near the refresh rate is not halved.
  next_redraw_ += refresh_interval_;
  if (next_redraw_ <= now)
    next_redraw_ = now + refresh_interval_;
  return true;
}

bool WindowBackend::ShowStudy(const backend::ScreenState& state) {
  studying_ = true;
  if (!ReadyToDraw(base::Now())) {
    picture_due_ = true;
    return false;
  }
  picture_due_ = false;
  const picture::PixelRect rect = view_->PictureRectNow();
  StudyScene scene;
  scene.divider = divider_;
  scene.other_look = other_look_;
  scene.pointer = pointer_.value_or(picture::PixelSize{});
  const std::optional<picture::PixelSize> pixel =
      pointer_ ? ScreenPixelAt(*pointer_, rect) : std::nullopt;
  Shown shown{.frame = state.study->frame,
              .palette_generation = state.palette_generation,
              .pixel = pixel,
              .overlay = overlay_,
              .divider_x = divider_ ? DividerX(*divider_, rect) : -1,
              .other_look = other_look_,
              .rect = rect};
  if (study_shown_ == shown && !redraw_asked_)
    return false;
  if (pixel)
    scene.inspection = events_.InspectPixel(pixel->width, pixel->height);
  // An overlay the program does not have is passed over; the frame held has all it has.
  while (overlay_ && !(scene.overlay = events_.InspectOverlay(*overlay_)))
    overlay_ = NextOverlay(overlay_);
  shown.overlay = overlay_;
  redraw_asked_ = false;
  if (!view_->DrawStudy(state, scene))
    return false;
  // The picture's place may have moved with the window's size: what is under the pointer too.
  study_shown_ = view_->PictureRectNow() == rect ? std::optional(shown) : std::nullopt;
  ++pictures_shown_;
  next_redraw_ = base::Now() + refresh_interval_;
  return true;
}

void WindowBackend::Tend(const backend::ScreenState& state) {
  const base::Clock::time_point now = base::Now();
  if (note_until_ && now >= *note_until_) {
    note_.clear();
    note_until_.reset();
  }
  const std::string held = backend::HeldNote(state);
  ShowTitle(held.empty() ? "" : state.study != nullptr ? " - " + held : " (" + held + ")");
  // Study mode points at pixels.
  const bool pointer_wanted =
      state.study != nullptr || (!view_->Fullscreen() && now - last_motion_ < PointerTime);
  if (pointer_wanted != pointer_shown_) {
    view_->ShowPointer(pointer_wanted);
    pointer_shown_ = pointer_wanted;
  }
  if (!icon_set_ && state.frame >= IconFrame && state.video_mode == base::GraphicsMode13h) {
    view_->SetIcon(state);
    icon_set_ = true;
  }
}

void WindowBackend::WaitUntil(const backend::ScreenState& state,
                              std::optional<base::Clock::time_point> deadline) {
  // Events that came before the wait may have ended the caller's reason to wait.
  if (!HandleQueued()) {
    // A picture left for the next refresh, the title's note and the pointer have their own
    // moments.
    std::optional<base::Clock::time_point> until = deadline;
    if (picture_due_ && !view_->InStepWithDisplay())
      until = std::min(until.value_or(next_redraw_), next_redraw_);
    if (note_until_)
      until = std::min(until.value_or(*note_until_), *note_until_);
    if (pointer_shown_)
      until = std::min(until.value_or(last_motion_ + PointerTime), last_motion_ + PointerTime);
    // A wait that timed out on the X connection left SDL's and Xlib's queues as empty as the
    // pump before it did.
    if (WaitForEvents(until))
      HandleQueued();
  }
  if (!view_)
    return;
  just_pumped_ = true;
  Tend(state);
  // The last picture before a long wait is not left out; Show's drawing may bring events.
  if ((picture_due_ || redraw_asked_) && ReadyToDraw(base::Now()) && ShowIfDue(state))
    events_.DrewWhileWaiting();
}

bool WindowBackend::ReadyToDraw(base::Clock::time_point now) {
  return view_->InStepWithDisplay() ? !view_->StillShowing() : now >= next_redraw_;
}

bool WindowBackend::WaitForEvents(std::optional<base::Clock::time_point> until) {
  const auto milliseconds = [](base::Clock::time_point when) {
    return static_cast<int>(std::max<int64_t>(
        std::chrono::ceil<std::chrono::milliseconds>(when - base::Now()).count(), 0));
  };
  if (x_connection_ >= 0) {
    // The server's news is taken first: its descriptor is then readable only for news still to
    // come, and the wait is over if the last picture has been shown.
    const bool showing = view_->StillShowing();
    if ((picture_due_ || redraw_asked_) && view_->InStepWithDisplay() && !showing)
      return true;
    // The display's connections and the host wake together, for as long as the wait lasts.
    pollfd ready[] = {{x_connection_, POLLIN, 0},
                      {backend::HostWakeDescriptor(), POLLIN, 0},
                      {view_->PresentDescriptor(), POLLIN, 0}};
    return poll(ready, 3, until ? milliseconds(*until) : -1) != 0;
  }
  const base::Clock::time_point slice_end =
      std::min(until.value_or(base::Clock::time_point::max()), base::Now() + WaitSlice);
  SDL_WaitEventTimeout(nullptr, milliseconds(slice_end));
  return true;
}

void WindowBackend::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the window was closed
      // The Alt of an Alt+F4 is still down on the PC: the stop's Esc must not come with it.
      events_.KeysLost();
      events_.StopAsked();
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_KEYUP:
      if (studying_ && HandleStudyKey(event.key))
        break;
      if (const base::PcKey* key = PcKeyForScancode(event.key.keysym.scancode))
        events_.HostKey(*key, base::KeyAction::Release);
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION:
      last_motion_ = base::Now();
      HandleMouse(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      HandleMouse(event);
      break;
    case SDL_SYSWMEVENT:
      if (view_->DestroyedBy(event)) {
        view_->Abandon();
        events_.HostLost("the window was destroyed by another program");
      }
      break;
    default:
      break;
  }
}

void WindowBackend::HandleKeyDown(const SDL_KeyboardEvent& event) {
  const SDL_Scancode scancode = event.keysym.scancode;
  const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
  // The window's own keys never reach the program, so they cannot end it either.
  if (scancode == SDL_SCANCODE_F11 || (alt && scancode == SDL_SCANCODE_RETURN)) {
    if (event.repeat == 0)
      view_->ToggleFullscreen();
    return;
  }
  if (scancode == SDL_SCANCODE_F12) {
    if (event.repeat == 0)
      SaveSnapshot();
    return;
  }
  if (studying_ && HandleStudyKey(event))
    return;
  if (const base::PcKey* key = PcKeyForScancode(scancode))
    events_.HostKey(*key, base::KeyAction::Press);
}

bool WindowBackend::HandleStudyKey(const SDL_KeyboardEvent& event) {
  const SDL_Scancode scancode = event.keysym.scancode;
  if (scancode != SDL_SCANCODE_O && scancode != SDL_SCANCODE_V && scancode != SDL_SCANCODE_L)
    return false;
  if (event.type != SDL_KEYDOWN || event.repeat != 0)
    return true;
  if (scancode == SDL_SCANCODE_O) {
    overlay_ = NextOverlay(overlay_);
  } else if (scancode == SDL_SCANCODE_V) {
    divider_ = divider_ ? std::nullopt : std::optional(0.5);
    dragging_ = false;
    view_->PointAtDivider(false);
  } else {
    other_look_ = NextLook(other_look_);
  }
  StudySceneChanged();
  return true;
}

void WindowBackend::HandleMouse(const SDL_Event& event) {
  if (!studying_)
    return;
  const picture::PixelRect rect = view_->PictureRectNow();
  const auto near_divider = [&](picture::PixelSize at) {
    return divider_ && std::abs(at.width - DividerX(*divider_, rect)) <=
                           std::max(4, static_cast<int>(DividerGrab * rect.width));
  };
  if (event.type == SDL_MOUSEMOTION) {
    pointer_ = view_->PixelAt(event.motion.x, event.motion.y);
    if (dragging_ && divider_ && rect.width > 0) {
      divider_ = std::clamp(static_cast<double>(pointer_->width - rect.x) / rect.width, 0.0, 1.0);
    }
  } else if (event.button.button == SDL_BUTTON_LEFT) {
    dragging_ = event.type == SDL_MOUSEBUTTONDOWN &&
                near_divider(view_->PixelAt(event.button.x, event.button.y));
  }
  view_->PointAtDivider(dragging_ || (pointer_ && near_divider(*pointer_)));
  StudySceneChanged();
}

void WindowBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // SDL 2 sends the releases itself as the focus goes; this holds whatever the driver does.
      events_.KeysLost();
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      refresh_interval_ = view_->RefreshInterval();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      pointer_.reset();
      if (studying_)
        StudySceneChanged();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      next_redraw_ = base::Now();
      redraw_asked_ = true;
      break;
    default:
      break;
  }
}

void WindowBackend::SaveSnapshot() {
  std::string note;
  try {
    note = "saved " + events_.SnapshotAsked();
  } catch (const std::runtime_error& error) {
    // A failed snapshot is told, but does not end the run the person is watching.
    std::fprintf(stderr, "%s: %s\n", program_name_.c_str(), error.what());
    note = error.what();
  }
  note_ = note;
  note_until_ = base::Now() + NoteTime;
  ShowTitle(status_);
}

void WindowBackend::ShowTitle(std::string status) {
  status_ = std::move(status);
  std::string title = program_name_ + status_;
  if (!note_.empty())
    title += " - " + note_;
  if (title != title_) {
    view_->SetTitle(title);
    title_ = title;
  }
}

}  // namespace

std::unique_ptr<backend::Backend> OpenWindowBackend(const backend::BackendOpening& opening) {
  if (opening.view.IntoOtherWindow())
    return OpenForeignWindowBackend(opening);
  return std::make_unique<WindowBackend>(opening);
}

}  // namespace host::window
