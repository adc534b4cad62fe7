// A private X server (Xvfb) for one test, and what a person would do with its windows.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Display = struct _XDisplay;

namespace flowtest {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
};

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number, with these further options (such as "-extension"
  // "Present", for a server without it), and connects to it; throws when it cannot.
  explicit VirtualDisplay(const std::vector<std::string>& server_options = {});
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& name() const { return name_; }  // ":N", for DISPLAY

  // Starts openbox, as a desktop's window manager, and waits until it manages windows; throws
  // when it does not.
  void StartWindowManager();

  // The window with exactly this title, framed by a window manager or not, or 0 when none appears
  // within `timeout`.
  unsigned long WaitForWindow(const std::string& title, std::chrono::milliseconds timeout);
  // What the window shows; empty when it cannot be read.
  RgbImage Screenshot(unsigned long window);
  // The refreshes of the display (their counts since it started) at which the next `count`
  // pictures were presented to the window in step with them, as far as they came within `timeout`.
  std::vector<uint64_t> PresentedRefreshes(unsigned long window, int count,
                                           std::chrono::milliseconds timeout);
  // What a window manager sends when the close button is pressed.
  void RequestClose(unsigned long window);
  // The screen's root window, for a screenshot of the whole screen.
  unsigned long Root() const;
  void ResizeWindow(unsigned long window, int width, int height);
  // Another window over the whole screen, as when a person switches to another program.
  unsigned long OpenOtherWindow(unsigned long background = 0);
  void DestroyWindow(unsigned long window);

  // Ends the X server, as when a person's session ends under a running program.
  void StopServer();

  // Runs xdotool with these arguments on this display; true when it succeeded.
  bool Xdotool(const std::string& arguments) const;

 private:
  pid_t server_ = -1;
  pid_t window_manager_ = -1;
  std::string name_;
  Display* x_ = nullptr;
};

}  // namespace flowtest
