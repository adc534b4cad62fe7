// A private Wayland desktop for one test: sway on its headless back end with one output, a bar
// as its panel and every window floating, as on a desktop that stacks them, with Xwayland beside
// it; screenshots with grim, keys with wtype.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "screenshots.h"

namespace flowtest {

class HeadlessSway {
 public:
  // Why no headless sway can be started here, or nothing: for a test to skip with.
  static std::string Unavailable();

  // Starts sway with an output of this size and waits until its Xwayland takes clients; throws
  // when it does not. Run as root, sway (which refuses root) runs as the user nobody, and the
  // test's own user is let into its Xwayland. With `keep_a_keyboard`, the seat has a keyboard all
  // along (KeepAKeyboard); without, it has one only while a key is typed, each time a new one.
  HeadlessSway(int width, int height, bool keep_a_keyboard = true);
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  // What a program needs to open a window here: through SDL's Wayland driver, or through
  // Xwayland.
  SettingList ClientSettings(bool through_xwayland) const;
  const std::string& x_display() const { return x_display_; }
  const std::string& wayland_display() const { return wayland_display_; }
  const std::string& runtime_dir() const { return runtime_dir_; }

  RgbImage Screenshot() const;  // the whole output, by grim; empty when it fails
  // Presses and releases the key of this name (X's keysym names) in the window that has the
  // focus, by wtype, or for an X window `to_xwayland` where wtype cannot; true when it succeeded.
  // Without a kept keyboard the key is held for a moment, as a finger holds it.
  bool PressKey(const std::string& key, bool to_xwayland) const;
  bool Command(const std::string& command) const;  // a sway command, by swaymsg
  // Where the window with this title is on the output, its frame included, once it shows; none
  // after `timeout`.
  std::optional<Rect> WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  std::optional<Rect> WindowContent(const std::string& title);  // its own pixels, frame left out
  Rect Output() const;
  Rect Usable() const;  // the output less the bar

 private:
  nlohmann::json Ask(const std::string& type) const;  // swaymsg -t TYPE, as JSON
  void KeepAKeyboard();  // one of wtype's, for the seat never to be without a keyboard
  std::string folder_ = MakeTempDir();
  std::string runtime_dir_, wayland_display_, x_display_, ipc_socket_;
  pid_t sway_ = -1;
  pid_t xwayland_keeper_ = -1;
  pid_t keyboard_keeper_ = -1;  // a client of Xwayland's for as long as the test lasts
  bool keeps_a_keyboard_ = true;
};

}  // namespace flowtest
