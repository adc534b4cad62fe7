// What the libraries under SDL (Xlib, Wayland) write to standard error while a window is being
// opened: held back, so that a failure is told in the stand-in's one line, with their reason.
#pragma once

#include <string>

namespace host::window {

class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();  // standard error as it was
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // The first line written so far, without control bytes; empty when nothing was.
  std::string FirstLine() const;

 private:
  int saved_ = -1;    // standard error itself
  int capture_ = -1;  // the file standing in for it
};

}  // namespace host::window
