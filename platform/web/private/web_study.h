// The page's side of study mode: what the page is told of it (the frame held and how it moves
// on, the pixel inspected), and the overlay it asks to see, drawn from the program's own data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/pc/study_data.h"

namespace host::web {

class WebStudy {
 public:
  explicit WebStudy(backend::HostEvents& events);

  // At every picture of the Screen: tells the page of study mode when it has changed, and
  // answers the inspection the page asks for when the pixel or the frame changed.
  void Tend(const backend::ScreenState& state);
  // Between pictures: a pixel the page asks about now is answered (while study mode runs ahead,
  // the asking brings it back to the frame held, which answers at its next picture).
  void Hear();
  // The overlay the page shows, as RGBA pixels of the frame held; null when none is shown.
  const uint8_t* OverlayPicture(const backend::ScreenState& state);
  // The page chose another overlay than the one last drawn, or the frame moved under it.
  bool OverlayDue(const backend::ScreenState& state) const;

 private:
  struct Told {
    bool studying = false;
    backend::StudyStatus status;
    bool operator==(const Told&) const = default;
  };
  struct Answered {
    int x = 0, y = 0;
    uint64_t frame = 0;
  };
  struct Drawn {
    std::optional<pc::Overlay> overlay;
    uint64_t frame = 0;
    bool operator==(const Drawn&) const = default;
  };

  void ReadView();
  void Answer(std::optional<uint64_t> frame);

  backend::HostEvents& events_;
  std::optional<Told> told_;
  // What the page asks for.
  std::optional<std::pair<int, int>> asked_pixel_;
  std::optional<pc::Overlay> asked_overlay_;
  std::optional<Answered> answered_;
  std::optional<Drawn> drawn_;
  std::vector<uint32_t> overlay_rgba_;
};

}  // namespace host::web
