#include "platform/settings/settings.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "platform/pc/text.h"

namespace pc {

namespace {

constexpr double MaxSpeed = 1e6;
constexpr int MaxScale = 16;

[[noreturn]] void Reject(std::string_view name, std::string_view accepts, std::string_view got) {
  throw SettingError(std::string(name) + " must be " + std::string(accepts) + ", not \"" +
                     std::string(got) + "\"");
}

bool IsWritableFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error) && access(path.c_str(), W_OK | X_OK) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

void ReadVideo(Settings& s, std::string_view name, std::string_view value) {
  static const std::map<std::string_view, VideoChoice> choices = {
      {"auto", VideoChoice::Auto},
      {"window", VideoChoice::Window},
      {"terminal", VideoChoice::Terminal},
      {"headless", VideoChoice::Headless}};
  const auto it = choices.find(value);
  if (it == choices.end())
    Reject(name, "auto, window, terminal or headless", value);
  s.video = it->second;
}

void ReadSpeed(Settings& s, std::string_view name, std::string_view value) {
  constexpr std::string_view accepts =
      "a number of frames per second from 0.001 to 1000000, or max";
  s.speed_given = true;
  if (value == "max") {
    s.speed.reset();
    return;
  }
  double fps = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, error] = std::from_chars(value.data(), end, fps);
  if (value.empty() || error != std::errc() || ptr != end || !std::isfinite(fps) || fps < 0.001 ||
      fps > MaxSpeed) {
    Reject(name, accepts, value);
  }
  s.speed = fps;
}

void ReadKeys(Settings& s, std::string_view name, std::string_view value) {
  try {
    s.keys = ParseKeyScript(value);
  } catch (const std::invalid_argument& error) {
    throw SettingError(std::string(name) +
                       " must be entries FRAME:KEYS such as \"100:+Esc,101:-Esc\", but " +
                       error.what());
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
  for (std::string_view item : Split(value, ',')) {
    item = Trim(item);
    if (item == "last") {
      frames.last = true;
      continue;
    }
    const std::optional<uint64_t> frame = ParseCount(item);
    if (!frame || *frame == 0)
      Reject(name, accepts, value);
    frames.numbers.insert(*frame);
  }
  s.capture_frames = frames;
}

std::string WritableFilePath(std::string_view name, std::string_view value) {
  const std::string path(value);
  std::error_code error;
  if (path.empty() || !IsWritableFolder(FolderOf(path)) ||
      std::filesystem::is_directory(path, error)) {
    Reject(name, "a file path in an existing folder that can be written", value);
  }
  return path;
}

void ReadRecord(Settings& s, std::string_view name, std::string_view value) {
  const std::string path = WritableFilePath(name, value);
  if (!path.ends_with(".gif") && !path.ends_with(".mp4") && !path.ends_with(".webm"))
    Reject(name, "a file path ending in .gif, .mp4 or .webm", value);
  s.record_path = path;
}

void ReadReport(Settings& s, std::string_view name, std::string_view value) {
  s.report_path = WritableFilePath(name, value);
}

void ReadMemory(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> bytes = ParseCount(value);
  if (!bytes || *bytes > MaxDosMemoryBytes)
    Reject(name, "a number of bytes from 0 to 655360", value);
  s.dos_memory_bytes = *bytes;
}

void ReadScale(Settings& s, std::string_view name, std::string_view value) {
  const std::optional<uint64_t> scale = ParseCount(value);
  if (!scale || *scale < 1 || *scale > MaxScale)
    Reject(name, "a whole number from 1 to 16", value);
  s.view.scale = static_cast<int>(*scale);
}

void ReadFullscreen(Settings& s, std::string_view name, std::string_view value) {
  if (value == "1" || value == "yes") {
    s.view.fullscreen = true;
  } else if (value == "0" || value == "no") {
    s.view.fullscreen = false;
  } else {
    Reject(name, "yes, no, 1 or 0", value);
  }
}

void ReadAspect(Settings& s, std::string_view name, std::string_view value) {
  if (value == "4:3") {
    s.view.aspect = Aspect::FourThree;
  } else if (value == "square") {
    s.view.aspect = Aspect::Square;
  } else {
    Reject(name, "4:3 or square", value);
  }
}

using Reader = void (*)(Settings&, std::string_view, std::string_view);

const std::map<std::string_view, Reader>& Readers() {
  static const std::map<std::string_view, Reader> readers = {
      {"FLOW_VIDEO", ReadVideo},
      {"FLOW_SPEED", ReadSpeed},
      {"FLOW_KEYS", ReadKeys},
      {"FLOW_CAPTURE", ReadCaptureFolder},
      {"FLOW_CAPTURE_FRAMES", ReadCaptureFrames},
      {"FLOW_RECORD", ReadRecord},
      {"FLOW_REPORT", ReadReport},
      {"FLOW_MEMORY", ReadMemory},
      {"FLOW_SCALE", ReadScale},
      {"FLOW_FULLSCREEN", ReadFullscreen},
      {"FLOW_ASPECT", ReadAspect},
  };
  return readers;
}

}  // namespace

Settings ReadSettings(const char* const* environment) {
  Settings settings;
  for (const char* const* variable = environment; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    if (!text.starts_with("FLOW_"))
      continue;
    const auto equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : text.substr(equals + 1);
    const auto reader = Readers().find(name);
    if (reader == Readers().end()) {
      std::string known;
      for (const auto& [known_name, unused] : Readers()) {
        known += known.empty() ? "" : ", ";
        known += known_name;
      }
      throw SettingError(std::string(name) + " is not a setting; the settings are " + known);
    }
    reader->second(settings, name, value);
  }
  return settings;
}

}  // namespace pc
