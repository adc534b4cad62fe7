// Study mode in the terminal: the inspector's cursor on the picture, moved with Alt and the arrow
// keys, and the last line, which says the frame held and what the pixel under the cursor is made
// of.
#pragma once

#include <optional>

#include "platform/backend/backend.h"
#include "platform/base/keys.h"
#include "platform/base/screen.h"
#include "platform/terminal/terminal_picture.h"

namespace host::terminal {

inline constexpr int CursorStepsOfShift = 10;  // Alt+Shift+arrow

class StudyCursor {
 public:
  // Each key the terminal typed, before the machine has it. True when it is the cursor's, which
  // nothing else is given: an arrow pressed or released with Alt while studying.
  bool Key(const base::PcKey& key, base::KeyAction action, bool studying);
  // Where it stands: none until an Alt+arrow shows it, and again once study mode is left.
  std::optional<ScreenPixel> at() const;
  void Hide() { shown_ = false; }

 private:
  bool alt_ = false, shift_ = false;
  bool shown_ = false;
  ScreenPixel at_{base::ScreenWidth / 2, base::ScreenHeight / 2};  // kept while hidden
};

// The last line while studying: the frame held and how it moves on, then the pixel under the
// cursor when it is shown (`pixel`), or how to show it.
StatusLine StudyStatusLine(const backend::ScreenState& state,
                           const std::optional<backend::PixelInspection>& pixel, bool cursor_shown);

}  // namespace host::terminal
