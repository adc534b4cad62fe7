// The frame a window manager puts around a window, asked before the window is shown, so that the
// window can be made as large as fits with its title bar and borders.
#pragma once

#include <optional>

struct _XDisplay;

namespace host::window {

struct FrameExtents {
  int left, right, top, bottom;
};

// The frame the window manager of `display` will give the unmapped `window`; none when it does
// not say (it does not answer such a request, or there is no window manager).
std::optional<FrameExtents> AskFrameExtents(_XDisplay* display, unsigned long window);

}  // namespace host::window
