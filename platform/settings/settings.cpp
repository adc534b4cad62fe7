#include "platform/settings/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <locale>
#include <map>
#include <span>
#include <sstream>

#include "platform/base/quoted.h"
#include "platform/base/text.h"

namespace host::settings {

namespace {

constexpr double MaxSpeed = 1e6;
constexpr int MaxScale = 16;
constexpr uint64_t MaxLoopBoundSeconds = 86400;

[[noreturn]] void Reject(std::string_view name, std::string_view accepts, std::string_view got) {
  throw SettingError(std::string(name) + " must be " + std::string(accepts) + ", not " +
                     base::Quoted(got));
}

// A setting's value that is one of a few words, whatever their case.
template <typename T>
struct Word {
  std::string_view word;
  T value;
};

template <typename T>
std::string Alternatives(std::span<const Word<T>> words, std::string_view between,
                         std::string_view before_last) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    text += i == 0 ? "" : (i + 1 == words.size() ? before_last : between);
    text += words[i].word;
  }
  return text;
}

template <typename T>
T ReadWord(std::string_view name, std::string_view value, std::span<const Word<T>> words) {
  for (const Word<T>& word : words) {
    if (base::EqualsIgnoringCase(word.word, value))
      return word.value;
  }
  Reject(name, Alternatives(words, ", ", " or "), value);
}

template <typename T>
std::string Usage(std::span<const Word<T>> words) {
  return Alternatives(words, "|", "|");
}

// Decimal only, whatever the host's locale says a number looks like.
std::optional<double> ParseDecimal(std::string_view text) {
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos)
    return std::nullopt;
  std::istringstream stream{std::string(text)};
  stream.imbue(std::locale::classic());
  double value = 0;
  stream >> value;
  if (stream.fail() || stream.peek() != std::char_traits<char>::eof())
    return std::nullopt;
  return value;
}

bool IsWritableFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
}

// The name is checked against the back ends once all settings are read.
void ReadVideo(Settings& s, std::string_view name, std::string_view value) {
  s.video = base::EqualsIgnoringCase(value, "auto") ? "" : std::string(value);
  s.view.chosen_by = name.starts_with("--") ? "--video" : "FLOW_VIDEO";
}

const BackendAbilities* BackendNamed(std::span<const BackendAbilities> backends,
                                     std::string_view name) {
  for (const BackendAbilities& backend : backends) {
    if (base::EqualsIgnoringCase(backend.name, name))
      return &backend;
  }
  return nullptr;
}

// "auto, window, terminal or headless", as FLOW_VIDEO takes them.
std::string VideoWords(std::span<const BackendAbilities> backends) {
  std::string text = "auto";
  for (std::size_t i = 0; i < backends.size(); ++i)
    text += (i + 1 == backends.size() ? " or " : ", ") + std::string(backends[i].name);
  return text;
}

void ReadSpeed(Settings& s, std::string_view name, std::string_view value) {
  s.speed_given = true;
  if (base::EqualsIgnoringCase(value, "max")) {
    s.speed.reset();
    return;
  }
  const std::optional<double> fps = ParseDecimal(value);
  if (!fps || !std::isfinite(*fps) || *fps < 0.001 || *fps > MaxSpeed)
    Reject(name, "a number of frames per second from 0.001 to 1000000, or max", value);
  s.speed = fps;
}

// FLOW_KEYS=@PATH: a script longer than the environment takes, from a file in which line
// breaks separate like spaces.
std::string KeyScriptFile(std::string_view name, std::string_view path) {
  // Far more than any script needs, and a bound for a file that never ends (/dev/zero).
  constexpr std::size_t MaxScriptBytes = 16 << 20;
  const auto cannot_read = [&](const std::string& why) {
    return SettingError(std::string(name) + "=@PATH must name a file that can be read, not " +
                        base::Quoted(path) + " (" + why + ")");
  };
  // Without waiting in the open for a named pipe's writer, which may never come.
  const int fd = open(std::string(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw cannot_read(std::strerror(errno));
  struct stat found {};
  fstat(fd, &found);
  std::string text;
  std::array<char, 1 << 16> buffer;
  ssize_t n = 0;
  if (S_ISFIFO(found.st_mode)) {
    // Empty with no writer: read gives nothing at once. A writer there: its script is waited for.
    n = read(fd, buffer.data(), buffer.size());
    if (n == 0) {
      close(fd);
      throw cannot_read("a named pipe that nobody writes");
    }
    if (n > 0)
      text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = 0;
  while (text.size() <= MaxScriptBytes) {
    n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      error = n < 0 ? errno : 0;
      break;
    }
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  close(fd);
  if (error != 0)
    throw cannot_read(std::strerror(error));
  if (text.size() > MaxScriptBytes)
    throw cannot_read("longer than 16 MiB");
  std::replace_if(
      text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return text;
}

void ReadKeys(Settings& s, std::string_view name, std::string_view value) {
  const bool from_file = value.starts_with('@');
  const std::string text = from_file ? KeyScriptFile(name, value.substr(1)) : std::string(value);
  try {
    s.keys = ParseKeyScript(text);
  } catch (const std::invalid_argument& error) {
    throw SettingError(
        std::string(name) + " must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", but " +
        (from_file ? "in " + base::Quoted(value.substr(1)) + " " : "") + error.what());
  }
}

void ReadCaptureFolder(Settings& s, std::string_view name, std::string_view value) {
  const std::string folder(value);
  if (!IsWritableFolder(folder))
    Reject(name, "an existing folder that can be written", value);
  s.capture_folder = folder;
}

void ReadCaptureFrames(Settings& s, std::string_view name, std::string_view value) {
  constexpr std::string_view accepts =
      "frame numbers from 1 to 9223372036854775807 and last, separated by commas";
  CaptureFrames frames{{}, false};
  for (std::string_view item : base::Split(value, ',')) {
    item = base::Trim(item);
    if (base::EqualsIgnoringCase(item, "last")) {
      frames.last = true;
      continue;
    }
    const std::optional<uint64_t> frame = base::ParseCount(item);
    if (!frame || *frame == 0)
      Reject(name, accepts, value);
    frames.numbers.insert(*frame);
  }
  s.capture_frames = frames;
}

std::string WritableFilePath(std::string_view name, std::string_view value) {
  const std::string path(value);
  std::error_code error;
  if (path.empty() || !IsWritableFolder(base::FolderOf(path)) ||
      std::filesystem::is_directory(path, error)) {
    Reject(name, "a file path in an existing folder that can be written", value);
  }
  return path;
}

// Its ending, which names the format, is checked with the other outputs (output_paths.h).
void ReadRecord(Settings& s, std::string_view name, std::string_view value) {
  s.record_path = WritableFilePath(name, value);
}

void ReadReport(Settings& s, std::string_view name, std::string_view value) {
  s.report_path = WritableFilePath(name, value);
}

void ReadMemory(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> bytes = base::ParseCount(value);
  if (!bytes || *bytes > pc::MaxDosMemoryBytes)
    Reject(name, "a number of bytes from 0 to 655360", value);
  s.dos_memory_bytes = *bytes;
}

void ReadScale(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> scale = base::ParseCount(value);
  if (!scale || *scale < 1 || *scale > MaxScale)
    Reject(name, "a whole number from 1 to 16", value);
  s.view.scale = static_cast<int>(*scale);
}

constexpr Word<bool> YesNoWords[] = {{"yes", true}, {"no", false}, {"1", true}, {"0", false}};

void ReadFullscreen(Settings& s, std::string_view name, std::string_view value) {
  s.view.fullscreen = ReadWord<bool>(name, value, YesNoWords);
}

void ReadLoop(Settings& s, std::string_view name, std::string_view value) {
  s.loop = ReadWord<bool>(name, value, YesNoWords);
}

void ReadLoopBound(Settings& s, std::string_view name, std::string_view value) {
  if (base::EqualsIgnoringCase(value, "none")) {
    s.loop_bound_seconds.reset();
    return;
  }
  const std::optional<uint64_t> seconds = base::ParseCount(value);
  if (!seconds || *seconds < 1 || *seconds > MaxLoopBoundSeconds)
    Reject(name, "a number of seconds from 1 to 86400, or none", value);
  s.loop_bound_seconds = *seconds;
}

constexpr Word<backend::Aspect> AspectWords[] = {{"4:3", backend::Aspect::FourThree},
                                                 {"square", backend::Aspect::Square}};

void ReadAspect(Settings& s, std::string_view name, std::string_view value) {
  s.view.aspect = ReadWord<backend::Aspect>(name, value, AspectWords);
}

constexpr Word<backend::Scaling> ScalingWords[] = {{"integer", backend::Scaling::Integer},
                                                   {"fit", backend::Scaling::Fit}};

void ReadScaling(Settings& s, std::string_view name, std::string_view value) {
  s.view.scaling = ReadWord<backend::Scaling>(name, value, ScalingWords);
}

constexpr auto LookWords = [] {
  std::array<Word<backend::Look>, std::size(backend::LookNames)> words{};
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = {backend::LookNames[i].word, backend::LookNames[i].look};
  return words;
}();

void ReadLook(Settings& s, std::string_view name, std::string_view value) {
  s.view.look = ReadWord<backend::Look>(name, value, LookWords);
}

constexpr Word<backend::TerminalColours> ColourWords[] = {
    {"auto", backend::TerminalColours::Auto},
    {"truecolor", backend::TerminalColours::TrueColour},
    {"256", backend::TerminalColours::Indexed256},
    {"16", backend::TerminalColours::Indexed16}};

void ReadColours(Settings& s, std::string_view name, std::string_view value) {
  s.view.colours = ReadWord<backend::TerminalColours>(name, value, ColourWords);
}

void ReadRoot(Settings& s, std::string_view name, std::string_view value) {
  s.view.root = ReadWord<bool>(name, value, YesNoWords);
}

// An X window's number, as XScreenSaver and xwininfo write it: decimal, or hexadecimal after 0x.
void ReadWindowId(Settings& s, std::string_view name, std::string_view value) {
  const bool hex = value.starts_with("0x") || value.starts_with("0X");
  const std::string_view digits = hex ? value.substr(2) : value;
  unsigned long id = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), id, hex ? 16 : 10);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || id == 0 ||
      id > 0xFFFFFFFFu)
    Reject(name, "an X window's number, decimal or hexadecimal after 0x, such as 0x1e00007", value);
  s.view.window_id = id;
}

// Settings that would do nothing, or a run that could never end.
void CheckTogether(const Settings& settings, const std::map<const SettingInfo*, NamedValue>& given,
                   const BackendAbilities* backend) {
  const SettingInfo* frames = &SettingNamed("FLOW_CAPTURE_FRAMES");
  if (given.contains(frames) && !settings.capture_folder) {
    throw SettingError(given.at(frames).name +
                       " chooses frames to capture but nothing captures them; give a folder "
                       "with --capture=FOLDER or FLOW_CAPTURE");
  }
  const SettingInfo* root = &SettingNamed("FLOW_ROOT");
  const SettingInfo* window_id = &SettingNamed("FLOW_WINDOW_ID");
  const SettingInfo* video = &SettingNamed("FLOW_VIDEO");
  if (settings.view.IntoOtherWindow() && backend != nullptr && !backend->into_other_window) {
    throw SettingError(given.at(settings.view.root ? root : window_id).name +
                       " draws into an X window, so it cannot go with " + given.at(video).name +
                       "=" + given.at(video).value + "; leave that out or make it window");
  }
  const SettingInfo* loop = &SettingNamed("FLOW_LOOP");
  if (settings.view.IntoOtherWindow() && given.contains(loop) && !settings.loop) {
    throw SettingError(given.at(settings.view.root ? root : window_id).name +
                       " starts the program again whenever its picture settles, so it "
                       "cannot go with " +
                       given.at(loop).name + "=" + given.at(loop).value + "; leave that out");
  }
  const SettingInfo* bound = &SettingNamed("FLOW_LOOP_BOUND");
  if (given.contains(bound) && !settings.loop && !settings.view.IntoOtherWindow()) {
    throw SettingError(given.at(bound).name +
                       " bounds a cycle of --loop, which is off; give --loop or FLOW_LOOP=yes "
                       "too, or leave it out");
  }
  if (backend != nullptr && !backend->live_keys && settings.keys.empty()) {
    throw SettingError("a " + settings.video +
                       " run has no keys but a key script's, so with none it could never end; "
                       "give one such as --keys=100:Esc or FLOW_KEYS=100:Esc");
  }
}

}  // namespace

const std::vector<SettingInfo>& AllSettings() {
  static const std::string aspect_values = Usage<backend::Aspect>(AspectWords);
  static const std::string scaling_values = Usage<backend::Scaling>(ScalingWords);
  static const std::string look_values = Usage<backend::Look>(LookWords);
  static const std::string colour_values = Usage<backend::TerminalColours>(ColourWords);
  static const std::vector<SettingInfo> settings = {
      {"FLOW_VIDEO", "--video", "auto|NAME",
       "where the Screen is shown: one of the back ends below, by its name; auto: the first "
       "that opens of those it tries; default auto",
       "", ReadVideo},
      {"FLOW_SPEED", "--speed", "FPS|max",
       "frames per second; default 70 in a window or the terminal, max headless", "", ReadSpeed},
      {"FLOW_KEYS", "--keys", "SCRIPT|@FILE",
       "keys to press by frame, such as \"100:+Esc,101:-Esc\", or those in FILE; default none", "",
       ReadKeys},
      {"FLOW_CAPTURE", "--capture", "FOLDER",
       "write the captured frames into FOLDER as PNG images; default none", "", ReadCaptureFolder},
      {"FLOW_CAPTURE_FRAMES", "--capture-frames", "N,...,last",
       "the frames to capture; default last, the Screen when the text mode is set", "",
       ReadCaptureFrames},
      {"FLOW_RECORD", "--record", "FILE",
       "record the run into FILE, in the format its ending names (see Recording formats); "
       "default none",
       "", ReadRecord},
      {"FLOW_REPORT", "--report", "FILE",
       "write a JSON report of the run at its exit; default none", "", ReadReport},
      {"FLOW_MEMORY", "--memory", "BYTES",
       "DOS memory for flow16's run-time, 0 to 655360; default 491520", "", ReadMemory},
      {"FLOW_SCALE", "--scale", "1..16",
       "the window's height at the start in multiples of the 200 rows; default: the largest "
       "that fits",
       "", ReadScale},
      {"FLOW_FULLSCREEN", "--fullscreen", "[=yes|no]", "start in full screen; default no", "yes",
       ReadFullscreen},
      {"FLOW_ASPECT", "--aspect", aspect_values,
       "the pixels' shape; default 4:3, as a VGA monitor showed 320x200", "", ReadAspect},
      {"FLOW_SCALING", "--scaling", scaling_values,
       "integer: the picture's height a whole multiple of its 200 rows, so that all rows are "
       "as tall; fit: as large as the window allows; default integer (fit as a screensaver)",
       "", ReadScaling},
      {"FLOW_LOOK", "--look", look_values,
       "how the pixels are drawn: sharp, columns as wide as each other; pixels, nearest "
       "neighbour; crt, a VGA monitor's scanlines; default sharp",
       "", ReadLook},
      {"FLOW_COLORS", "--colors", colour_values,
       "the terminal's colours; auto: true colour where COLORTERM says so, else 256 or 16 as "
       "its description has them; default auto",
       "", ReadColours},
      {"FLOW_ROOT", "--root", "[=yes|no]",
       "as a screensaver: draw into XSCREENSAVER_WINDOW's window, or the root window, taking no "
       "keys there, again and again (--loop); also -root; default no",
       "yes", ReadRoot},
      {"FLOW_WINDOW_ID", "--window-id", "ID",
       "as a screensaver, into the X window ID (decimal, or hexadecimal after 0x); also "
       "-window-id ID; default none",
       "", ReadWindowId},
      {"FLOW_LOOP", "--loop", "[=yes|no]",
       "start the program again on a fresh PC when its picture has settled (over the last "
       "second, fewer than one pixel in five changed from one frame to the next), or when a "
       "cycle reaches --loop-bound; default no",
       "yes", ReadLoop},
      {"FLOW_LOOP_BOUND", "--loop-bound", "SECONDS|none",
       "with --loop, the longest a cycle lasts, in seconds of 70 frames, 1 to 86400; default 180",
       "", ReadLoopBound},
  };
  return settings;
}

std::string PageParameter(const SettingInfo& setting) {
  std::string name(setting.variable.substr(std::string_view("FLOW_").size()));
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

const SettingInfo& SettingNamed(std::string_view name) {
  const bool option = name.starts_with("--");
  std::string known = option ? "--help, --version" : "";
  for (const SettingInfo& setting : AllSettings()) {
    if (name == (option ? setting.option : setting.variable) || name == PageParameter(setting))
      return setting;
    known += known.empty() ? "" : ", ";
    known += option ? setting.option : setting.variable;
  }
  throw SettingError(
      base::Escaped(name) +
      (option ? " is not an option; the options are " : " is not a setting; the settings are ") +
      known);
}

std::vector<NamedValue> EnvironmentValues(const char* const* environment) {
  std::vector<NamedValue> values;
  for (const char* const* variable = environment; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("FLOW_"))
      continue;
    const auto equals = text.find('=');
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : text.substr(equals + 1);
    values.push_back({std::string(text.substr(0, equals)), std::string(value)});
  }
  return values;
}

Settings ReadSettings(const std::vector<NamedValue>& values,
                      std::span<const BackendAbilities> backends) {
  std::map<const SettingInfo*, NamedValue> given;
  for (const NamedValue& value : values) {
    const SettingInfo* setting = &SettingNamed(value.name);
    if (value.value.empty() && !value.name.starts_with("--"))
      given.erase(setting);
    else
      given.insert_or_assign(setting, value);
  }
  Settings settings;
  for (const auto& [setting, value] : given)
    setting->read(settings, value.name, value.value);
  const BackendAbilities* backend = nullptr;
  if (!settings.video.empty()) {
    backend = BackendNamed(backends, settings.video);
    if (backend == nullptr) {
      const NamedValue& video = given.at(&SettingNamed("FLOW_VIDEO"));
      Reject(video.name, VideoWords(backends), video.value);
    }
    settings.video = backend->name;
  }
  CheckTogether(settings, given, backend);
  if (settings.view.IntoOtherWindow()) {
    // A screensaver's picture never stands still for long, and fills the screen.
    settings.loop = true;
    if (!given.contains(&SettingNamed("FLOW_SCALING")))
      settings.view.scaling = backend::Scaling::Fit;
    for (const BackendAbilities& into_other_window : backends) {
      if (settings.video.empty() && into_other_window.into_other_window)
        settings.video = into_other_window.name;
    }
  }
  return settings;
}

Settings ReadSettings(const char* const* environment, std::span<const BackendAbilities> backends) {
  return ReadSettings(EnvironmentValues(environment), backends);
}

}  // namespace host::settings
