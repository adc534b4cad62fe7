// The stand-in PC's settings, read from FLOW_ variables of the environment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/backend/view_options.h"
#include "platform/settings/key_script.h"

namespace pc {

enum class VideoChoice { Auto, Window, Terminal, Headless };

inline constexpr std::size_t DefaultDosMemoryBytes = 491520;  // 480 KB: a 640 KB PC with DOS loaded
inline constexpr std::size_t MaxDosMemoryBytes = 655360;      // 640 KB

struct CaptureFrames {
  std::set<uint64_t> numbers;
  bool last = true;
};

struct Settings {
  VideoChoice video = VideoChoice::Auto;
  std::optional<double> speed;  // frames per second; none for unlimited
  bool speed_given = false;     // otherwise each back end chooses its own default
  KeyScript keys;
  std::optional<std::string> capture_folder;
  CaptureFrames capture_frames;
  std::optional<std::string> record_path;
  std::optional<std::string> report_path;
  std::size_t dos_memory_bytes = DefaultDosMemoryBytes;
  ViewOptions view;
};

// A setting that cannot be understood; what() is the one line to show.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads every FLOW_ variable of `environment` (as environ holds it) and checks it.
Settings ReadSettings(const char* const* environment);

}  // namespace pc
