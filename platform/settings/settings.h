// The stand-in PC's settings: FLOW_ variables of the environment and long options of the command
// line, one table of them and one reader for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/view_options.h"
#include "platform/pc/dos_memory.h"
#include "platform/settings/key_script.h"

namespace host::settings {

struct CaptureFrames {
  std::set<uint64_t> numbers;
  bool last = true;
  bool operator==(const CaptureFrames&) const = default;
};

// What the settings know of a back end: the machine passes in those of its build.
struct BackendAbilities {
  std::string_view name;   // FLOW_VIDEO's word for it
  bool automatic;          // tried by FLOW_VIDEO=auto, in the order given
  bool live_keys;          // a person can type keys; without, a run needs a key script to end
  bool into_other_window;  // draws into a window another program made (screensaver mode)
};

// How large a recording's pictures are.
enum class RecordSize {
  Native,     // GIF and WebP 320x200; videos as their formats store them, shown 4:3 by pixel shape
  Blocks5x6,  // 1600x1200: each Screen pixel 5 wide by 6 tall, in square pixels
};

// A few minutes: the longest a screensaver's picture keeps one cycle by default.
inline constexpr uint64_t DefaultLoopBoundSeconds = 180;

struct Settings {
  std::string video;            // a back end's name as its row spells it; empty: auto
  std::optional<double> speed;  // frames per second; none for unlimited
  bool speed_given = false;     // otherwise each back end chooses its own default
  KeyScript keys;
  std::optional<std::string> capture_folder;
  CaptureFrames capture_frames;
  std::optional<std::string> record_path;
  RecordSize record_size = RecordSize::Native;
  std::optional<std::string> report_path;
  std::size_t dos_memory_bytes = pc::DefaultDosMemoryBytes;
  backend::ViewOptions view;
  bool loop = false;  // start again from a fresh PC when the picture has settled
  // With loop, the longest a cycle lasts, in seconds of 70 polls; none: until it settles.
  std::optional<uint64_t> loop_bound_seconds = DefaultLoopBoundSeconds;
  bool operator==(const Settings&) const = default;
};

// A setting that cannot be understood; what() is the one line to show.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One setting: its variable, its option, what the usage says of it and the one function that
// reads its value. `name` in messages is the variable or the option, whichever was given.
struct SettingInfo {
  std::string_view variable;    // FLOW_CAPTURE_FRAMES
  std::string_view option;      // --capture-frames
  std::string_view values;      // what the usage shows after the option: "FPS|max"
  std::string_view meaning;     // one line for the usage, with the default
  std::string_view bare_value;  // the value of the option given alone; empty: it needs one
  void (*read)(Settings& settings, std::string_view name, std::string_view value);
};

const std::vector<SettingInfo>& AllSettings();  // in the order the usage lists them
// The setting of a variable, option or page parameter name; throws a SettingError that lists the
// known names.
const SettingInfo& SettingNamed(std::string_view name);
// The page's name of a setting: its variable's without FLOW_, in lower case (speed).
std::string PageParameter(const SettingInfo& setting);

// A value as it was given: `name` is FLOW_SPEED or --speed.
struct NamedValue {
  std::string name;
  std::string value;
};

// The FLOW_ variables of `environment` (as environ holds it), in its order.
std::vector<NamedValue> EnvironmentValues(const char* const* environment);

// Checks `values` and makes the settings, FLOW_VIDEO naming one of `backends`. For each setting
// the last value given wins, so options placed after variables beat them; an empty variable is
// unset. Unknown names and bad values throw a SettingError, as do settings that could do nothing.
Settings ReadSettings(const std::vector<NamedValue>& values,
                      std::span<const BackendAbilities> backends);

// Reads every FLOW_ variable of `environment` and checks it.
Settings ReadSettings(const char* const* environment, std::span<const BackendAbilities> backends);

}  // namespace host::settings
