#include "platform/window/private/window_view.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/quoted.h"
#include "platform/base/screen.h"
#include "platform/window/private/captured_stderr.h"
#include "platform/window/private/frame_extents.h"
#include "platform/window/private/window_surface.h"
#include "platform/window/window_layout.h"

namespace host::window {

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

// What a Wayland compositor's panels and title bar may take when nothing says: a compositor tells
// its clients neither, nor, under Xwayland, the X work area (sway's, say).
constexpr int UntoldPanelsAndFrame = 96;

// Whether the X server is Xwayland, a Wayland compositor's: it names its outputs so.
bool IsXwayland() {
  const char* name = SDL_GetDisplayName(0);
  return name != nullptr && std::string_view(name).starts_with("XWAYLAND");
}

// The room for a window on the screen: the usable area less the window manager's frame, when
// known; none when the screen's size is not known.
std::optional<picture::PixelSize> WindowRoom(const std::optional<SDL_SysWMinfo>& x11) {
  SDL_Rect usable{}, whole{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || SDL_GetDisplayBounds(0, &whole) != 0)
    return std::nullopt;
  picture::PixelSize room{usable.w, usable.h};
  if (x11) {
    if (const auto frame = AskFrameExtents(x11->info.x11.display, x11->info.x11.window)) {
      room.width -= frame->left + frame->right;
      room.height -= frame->top + frame->bottom;
    }
  }
  const bool wayland =
      std::string_view(SDL_GetCurrentVideoDriver()) == "wayland" || (x11 && IsXwayland());
  if (wayland && usable.h == whole.h)
    room.height -= UntoldPanelsAndFrame;
  return room;
}

// The window's size at the start: the picture's; `note` says when the scale asked for does not
// fit the screen.
picture::PixelSize StartSize(const backend::ViewOptions& settings,
                             std::optional<picture::PixelSize> room, const char* program_name,
                             std::string& note) {
  if (!room)
    return PictureSize(settings.aspect, settings.scale.value_or(1));
  const int fitting = FittingScale(settings.aspect, *room);
  if (!settings.scale || *settings.scale <= fitting)
    return PictureSize(settings.aspect, settings.scale.value_or(fitting));
  const picture::PixelSize asked = PictureSize(settings.aspect, *settings.scale);
  const picture::PixelSize size = PictureSize(settings.aspect, fitting);
  note = std::string(program_name) + ": scale " + std::to_string(*settings.scale) + " (" +
         std::to_string(asked.width) + "x" + std::to_string(asked.height) +
         ") is larger than the " + std::to_string(room->width) + "x" +
         std::to_string(room->height) + " the screen has room for; scale " +
         std::to_string(fitting) + " (" + std::to_string(size.width) + "x" +
         std::to_string(size.height) + ") is used";
  return size;
}

// Whether the window is one of its own on a Wayland display: where SDL_VIDEODRIVER names Wayland
// first (asked for), or, that unset, wherever a Wayland display is named, X11's too (preferred:
// through Xwayland the compositor would scale the picture up on a scaled output, and lose its
// detail).
enum class OwnWayland { No, Preferred, Asked };

OwnWayland OwnWaylandWindow() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && *driver != '\0') {
    const std::string_view drivers = driver;
    return drivers.substr(0, drivers.find(',')) == "wayland" ? OwnWayland::Asked : OwnWayland::No;
  }
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return wayland_display != nullptr && *wayland_display != '\0' ? OwnWayland::Preferred
                                                                : OwnWayland::No;
}

bool XDisplayNamed() {
  const char* x_display = std::getenv("DISPLAY");
  return x_display != nullptr && *x_display != '\0';
}

// Neither an X nor a Wayland display is named, so no window can be opened at all.
bool NoDisplayNamed() {
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return !XDisplayNamed() && (wayland_display == nullptr || *wayland_display == '\0');
}

// The window's X display and X window, when SDL opened it under X11.
std::optional<SDL_SysWMinfo> X11Info(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return std::nullopt;
  return info;
}

// The window's X display, when it has one that presents at vertical blanks.
std::unique_ptr<X11Presenter> OpenPresenter(const std::optional<SDL_SysWMinfo>& x11) {
  if (!x11)
    return nullptr;
  return X11Presenter::Open(DisplayString(x11->info.x11.display),
                            static_cast<uint32_t>(x11->info.x11.window));
}

constexpr int IconStep = 4;  // every fourth pixel, of even rows only: flow16 lights those
constexpr int IconSize = base::ScreenHeight / IconStep;

}  // namespace

WindowView::WindowView(const backend::ViewOptions& settings, const char* title,
                       DisplayLostHandler lost)
    : aspect_(settings.aspect),
      scaling_(settings.scaling),
      lost_(lost),
      picture_(settings.look),
      look_(settings.look),
      program_name_(title) {
  CatchX11Errors(lost);
  std::optional<CapturedStderr> library_messages(std::in_place);
  // Ctrl+C belongs to the stand-in PC's stop signals, not to SDL's quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::string scale_note;
  // A Wayland display that was only preferred, and cannot be had, leaves the X display to SDL.
  const OwnWayland wayland = OwnWaylandWindow();
  if (wayland != OwnWayland::No &&
      OpenOnWayland(settings, title, *library_messages, scale_note,
                    wayland == OwnWayland::Preferred && XDisplayNamed())) {
    library_messages.reset();
    if (!scale_note.empty())
      std::fprintf(stderr, "%s\n", scale_note.c_str());
    return;
  }
  // SDL_VIDEODRIVER, when set, still wins over this.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, VisibleDrivers().c_str());
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    FailToOpen(*library_messages);
  // Under X11 the window's surface straight from the video driver (shared memory): SDL would
  // otherwise put it in an OpenGL texture wherever OpenGL is not plainly software, and on a
  // software OpenGL such as llvmpipe that costs many times the picture itself. Wayland's driver
  // has no surface of its own: there the texture is the only way.
  if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11")
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The X events SDL does not act on itself, so that the window's destruction is seen.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Hidden until it has its size, which depends on the frame the window manager gives it.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  const picture::PixelSize first = PictureShape(settings.aspect);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, first.width,
                             first.height, flags);
  if (window_ == nullptr)
    FailToOpen(*library_messages);
  const std::optional<SDL_SysWMinfo> x11 = X11Info(window_);
  if (x11) {
    x11_descriptor_ = ConnectionNumber(x11->info.x11.display);
    x11_window_ = x11->info.x11.window;
  }
  const picture::PixelSize size = StartSize(settings, WindowRoom(x11), title, scale_note);
  SDL_SetWindowSize(window_, size.width, size.height);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  if (settings.fullscreen)
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowWindow(window_);
  presenter_ = OpenPresenter(x11);
  // Otherwise the picture is drawn into the window's own surface: under software rendering that
  // is the cheapest way to the screen, and it leaves the scaling exact.
  if (!presenter_) {
    if (SDL_GetWindowSurface(window_) == nullptr)
      FailToOpen(*library_messages, "SDL's " + std::string(SDL_GetCurrentVideoDriver()) +
                                        " driver gives the window no surface to draw into");
    surface_ = std::make_unique<WindowSurface>(window_);
  }
  library_messages.reset();
  if (!scale_note.empty())
    std::fprintf(stderr, "%s\n", scale_note.c_str());
}

bool WindowView::OpenOnWayland(const backend::ViewOptions& settings, const char* title,
                               const CapturedStderr& library_messages, std::string& scale_note,
                               bool may_fall_back) {
  if (SDL_Init(SDL_INIT_EVENTS) != 0)
    FailToOpen(library_messages);
  SDL_ClearError();
  try {
    wayland_ = std::make_unique<WaylandWindow>();
    // Its panels and its frame are the compositor's secret.
    std::optional<picture::PixelSize> room = wayland_->OutputRoom();
    if (room)
      room->height -= UntoldPanelsAndFrame;
    picture::PixelSize size = StartSize(settings, room, title, scale_note);
    // The same picture at the output's device pixels may round a pixel wider than the window's
    // logical width times its scale: the window is made as wide as that picture.
    const int scale = wayland_->Scale();
    const int device_rows = size.height * scale / WaylandWindow::ScaleUnit;
    if (device_rows * WaylandWindow::ScaleUnit == size.height * scale &&
        device_rows % base::ScreenHeight == 0) {
      const int device_width = PictureSize(settings.aspect, device_rows / base::ScreenHeight).width;
      size.width =
          std::max(size.width, (device_width * WaylandWindow::ScaleUnit + scale - 1) / scale);
    }
    wayland_->Show(title, size, settings.fullscreen);
    return true;
  } catch (const std::runtime_error& error) {
    if (!may_fall_back)
      FailToOpen(library_messages, error.what());
  }
  wayland_.reset();
  SDL_Quit();
  scale_note.clear();
  return false;
}

WindowView::~WindowView() {
  Release();
}

void WindowView::FailToOpen(const CapturedStderr& library_messages,
                            const std::string& untold_reason) {
  const std::string library_reason = library_messages.FirstLine();
  std::string sdl_reason = SDL_GetError();
  if (sdl_reason.empty())
    sdl_reason = untold_reason;
  const std::string reason =
      NoDisplayNamed()
          ? "no display: DISPLAY and WAYLAND_DISPLAY are not set"
          : base::Escaped(sdl_reason + (library_reason.empty() ? "" : ": " + library_reason));
  Release();
  throw backend::BackendUnavailable("no window could be opened (" + reason +
                                    "); --video=terminal shows it in a terminal, "
                                    "--video=headless --keys=100:Esc runs without showing it");
}

void WindowView::Release() {
  if (abandoned_)
    return;
  wayland_.reset();
  presenter_.reset();
  surface_.reset();
  if (divider_cursor_ != nullptr)
    SDL_FreeCursor(divider_cursor_);
  if (window_ != nullptr)
    SDL_DestroyWindow(window_);
  SDL_Quit();
}

bool WindowView::Draw(const backend::ScreenState& state, bool whole) {
  const std::optional<picture::PixelSize> size = OutputSize();
  if (!size)
    return false;
  if (*size != output_size_ && !Reshape(*size))
    return false;
  if (whole)
    picture_.Forget();
  if (wayland_)
    return picture_.Draw(state, *wayland_);
  if (presenter_)
    return picture_.Draw(state, *presenter_);
  return picture_.Draw(state, *surface_);
}

bool WindowView::DrawStudy(const backend::ScreenState& state, const StudyScene& scene) {
  const std::optional<picture::PixelSize> size = OutputSize();
  if (!size)
    return false;
  if (*size != output_size_ && !Reshape(*size))
    return false;
  picture_.Forget();
  if (!study_)
    study_ = std::make_unique<StudyView>(look_, program_name_.c_str());
  StudyScene scaled = scene;
  scaled.pixel_scale =
      static_cast<double>(PixelAt(WaylandWindow::ScaleUnit, 0).width) / WaylandWindow::ScaleUnit;
  if (wayland_)
    return study_->Draw(state, scaled, picture_rect_, *wayland_);
  if (presenter_)
    return study_->Draw(state, scaled, picture_rect_, *presenter_);
  return study_->Draw(state, scaled, picture_rect_, *surface_);
}

void WindowView::PointAtDivider(bool over) {
  // A Wayland window of its own keeps its own pointer.
  if (over == at_divider_ || wayland_)
    return;
  if (over && divider_cursor_ == nullptr)
    divider_cursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_SIZEWE);
  if (divider_cursor_ == nullptr)
    return;
  SDL_SetCursor(over ? divider_cursor_ : SDL_GetDefaultCursor());
  at_divider_ = over;
}

double WindowView::PixelScale() const {
  if (wayland_)
    return static_cast<double>(wayland_->Scale()) / WaylandWindow::ScaleUnit;
  int points_wide = 0, points_high = 0;
  SDL_GetWindowSize(window_, &points_wide, &points_high);
  return points_wide > 0 ? static_cast<double>(output_size_.width) / points_wide : 1;
}

picture::PixelSize WindowView::PixelAt(int x, int y) const {
  if (wayland_) {
    const int scale = wayland_->Scale();
    return {x * scale / WaylandWindow::ScaleUnit, y * scale / WaylandWindow::ScaleUnit};
  }
  int points_wide = 0, points_high = 0;
  SDL_GetWindowSize(window_, &points_wide, &points_high);
  if (points_wide <= 0 || points_high <= 0)
    return {x, y};
  return {x * output_size_.width / points_wide, y * output_size_.height / points_high};
}

std::optional<picture::PixelSize> WindowView::OutputSize() {
  if (wayland_)
    return wayland_->DeviceSize();
  if (presenter_) {
    picture::PixelSize size{};
    SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
    return size;
  }
  const SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr)
    return std::nullopt;
  return picture::PixelSize{surface->w, surface->h};
}

bool WindowView::Reshape(picture::PixelSize size) {
  if (wayland_ && !wayland_->Resize(size))
    return false;
  if (presenter_ && !presenter_->Resize(size)) {
    // The server would not share pixels this large: they go through the window's surface.
    presenter_.reset();
    surface_ = std::make_unique<WindowSurface>(window_);
    const std::optional<picture::PixelSize> surface_size = OutputSize();
    if (!surface_size)
      return false;
    size = *surface_size;
  }
  output_size_ = size;
  picture_rect_ = PictureRect(aspect_, scaling_, size);
  picture_.Place(picture_rect_);
  if (surface_)
    surface_->Reshape();
  return true;
}

void WindowView::Pump() {
  if (wayland_ && !wayland_->Dispatch())
    lost_();
}

bool WindowView::StillShowing() {
  if (wayland_) {
    Pump();
    return wayland_->Showing();
  }
  if (!presenter_)
    return false;
  if (presenter_->Lost())
    lost_();
  return presenter_->Showing();
}

int WindowView::PresentDescriptor() const {
  return presenter_ ? presenter_->Descriptor() : -1;
}

bool WindowView::Fullscreen() const {
  if (wayland_)
    return wayland_->Fullscreen();
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool WindowView::DestroyedBy(const SDL_Event& event) const {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return false;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  return x_event.type == DestroyNotify && x11_descriptor_ >= 0 &&
         x_event.xdestroywindow.window == x11_window_;
}

int WindowView::EventDescriptor() const {
  if (wayland_)
    return wayland_->Descriptor();
  return x11_descriptor_;
}

void WindowView::SetTitle(const std::string& title) {
  if (wayland_)
    wayland_->SetTitle(title);
  else
    SDL_SetWindowTitle(window_, title.c_str());
}

void WindowView::ShowPointer(bool shown) {
  if (wayland_)
    wayland_->ShowPointer(shown);
  else
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void WindowView::SetIcon(const backend::ScreenState& state) {
  // Wayland's windows take their icon from the desktop file that their app id names.
  if (wayland_)
    return;
  const base::ArgbPalette colours = base::ArgbColours(state.palette);
  std::array<uint32_t, IconSize * IconSize> pixels{};
  const int left = (base::ScreenWidth - base::ScreenHeight) / 2;
  for (int y = 0; y < IconSize; ++y) {
    for (int x = 0; x < IconSize; ++x)
      pixels[y * IconSize + x] =
          colours[state.screen[y * IconStep * base::ScreenWidth + left + x * IconStep]];
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), IconSize, IconSize, 32,
                                                         IconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr)
    return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

void WindowView::ToggleFullscreen() {
  if (wayland_) {
    wayland_->ToggleFullscreen();
    return;
  }
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

std::chrono::steady_clock::duration WindowView::RefreshInterval() const {
  if (wayland_)
    return wayland_->RefreshInterval();
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  int hz = UnknownRefreshHz;
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    hz = mode.refresh_rate;
  }
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / hz));
}

}  // namespace host::window
