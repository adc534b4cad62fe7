// The stand-in PC's settings: FLOW_ variables of the environment and long options of the command
// line, one table of them and one reader for each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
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

// How large a recording's pictures are.
enum class RecordSize {
  Native,     // GIF and WebP 320x200; videos as their formats store them, shown 4:3 by pixel shape
  Blocks5x6,  // 1600x1200: each Screen pixel 5 wide by 6 tall, in square pixels
};

// A few minutes: the longest a screensaver's picture keeps one cycle by default.
inline constexpr uint64_t DefaultLoopBoundSeconds = 180;

// A value as it was given: `name` is FLOW_SPEED or --speed.
struct NamedValue {
  std::string name;
  std::string value;
  bool operator==(const NamedValue&) const = default;
};

// What a back end must show for a setting to act there; each back end's row says what it shows.
enum class Shown : unsigned {
  Anything = 0,
  Picture = 1 << 0,        // the Screen as a picture, of some shape (FLOW_ASPECT)
  ScaledPicture = 1 << 1,  // a picture scaled into pixels of the host's (FLOW_LOOK)
  OwnWindow = 1 << 2,      // a window of its own, sized and placed by the run (FLOW_SCALE)
  TerminalCells = 1 << 3,  // character cells in the terminal's colours (FLOW_COLORS)
};
constexpr Shown operator|(Shown a, Shown b) {
  return static_cast<Shown>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Includes(Shown shows, Shown needed) {
  return (static_cast<unsigned>(shows) & static_cast<unsigned>(needed)) ==
         static_cast<unsigned>(needed);
}

struct Settings {
  std::optional<std::string> video;  // a back end's name as given; none: auto
  std::optional<double> speed;       // frames per second; none for unlimited
  bool speed_given = false;          // otherwise each back end chooses its own default
  KeyScript keys;
  std::optional<std::string> keys_file;  // FLOW_KEYS=@PATH: the script is in this file
  std::optional<std::string> capture_folder;
  CaptureFrames capture_frames;
  std::optional<std::string> record_path;
  RecordSize record_size = RecordSize::Native;
  std::optional<std::string> report_path;
  std::optional<std::string> hashes_path;
  std::size_t dos_memory_bytes = pc::DefaultDosMemoryBytes;
  backend::ViewOptions view;
  bool loop = false;  // start again from a fresh PC when the picture has settled
  // With loop, the longest a cycle lasts, in seconds of 70 polls; none: until it settles.
  std::optional<uint64_t> loop_bound_seconds = DefaultLoopBoundSeconds;
  std::optional<uint64_t> study_frame;  // begin in study mode, held at this frame
  // Each setting that was given a value, by its variable: the name it was given by and the value.
  std::map<std::string, NamedValue, std::less<>> given;

  // The value of the setting of `variable` as it was given; none when it was not.
  const NamedValue* Given(std::string_view variable) const;
  // The name a message calls the setting of `variable`: the one it was given by, else `variable`.
  std::string_view NameOf(std::string_view variable) const;
  bool operator==(const Settings&) const = default;
};

// A setting that cannot be understood or cannot act; what() is the one line to show.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One setting: its variable, its option, what the usage says of it, the one function that reads
// its value, and where it can act. `name` in messages is the variable or the option, whichever was
// given.
struct SettingInfo {
  std::string_view variable;         // FLOW_CAPTURE_FRAMES
  std::string_view option;           // --capture-frames
  std::string values;                // what the usage shows after the option: "FPS|max"
  std::string meaning;               // one line for the usage, with the default
  std::string_view bare_value = {};  // the value of the option given alone; empty: it needs one
  void (*read)(Settings& settings, std::string_view name, std::string_view value);
  Shown needs = Shown::Anything;  // what the back end must show for it to act
  bool dos_memory_only = false;   // acts only in a program that takes memory from DOS
  // Its entry in the manual pages' ENVIRONMENT, in roff after the .TP, with {program} where the
  // page names its program; its values and default in the README's table, in Markdown. Both
  // documents take them from here (docs/settings_docs.h).
  std::string_view manual = {};
  std::string_view readme_values = {};
  std::string_view readme_default = {};
};

const std::vector<SettingInfo>& AllSettings();  // in the order the usage lists them
// The setting of a variable, option or page parameter name; throws a SettingError that lists the
// known names.
const SettingInfo& SettingNamed(std::string_view name);
// The page's name of a setting: its variable's without FLOW_, in lower case (speed).
std::string PageParameter(const SettingInfo& setting);

// The FLOW_ variables of `environment` (as environ holds it), in its order.
std::vector<NamedValue> EnvironmentValues(const char* const* environment);

// Reads `values` into the settings, touching no file. For each setting the last value given wins,
// so options placed after variables beat them; an empty variable is unset. Unknown names and
// values that cannot be understood throw a SettingError; whether they can act is the run's plan's.
Settings ReadSettings(const std::vector<NamedValue>& values);

// Reads every FLOW_ variable of `environment`.
Settings ReadSettings(const char* const* environment);

// FLOW_KEYS's script `text`, given by `name`, read from `file` when it was given as @FILE; throws
// a SettingError that names the setting and says what is wrong.
KeyScript ParseKeysSetting(std::string_view name, std::string_view text,
                           std::optional<std::string_view> file);

}  // namespace host::settings
