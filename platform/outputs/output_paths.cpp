#include "platform/outputs/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/base/text.h"
#include "platform/outputs/captures.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/recording_formats.h"

namespace pc {

namespace {

struct Output {
  std::string_view setting;
  std::string path;                             // as given
  std::string target;                           // the file written, through any link
  std::optional<std::pair<dev_t, ino_t>> file;  // the file there now, if any
};

[[noreturn]] void Reject(const Output& output, const std::string& why) {
  throw SettingError(std::string(output.setting) +
                     " must be a regular file that can be created or replaced, not " +
                     Quoted(output.path) + " (" + why + ")");
}

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode))
    return "a named pipe";
  if (S_ISDIR(mode))
    return "a folder";
  if (S_ISSOCK(mode))
    return "a socket";
  return "a device";
}

Output Checked(std::string_view setting, const std::string& path) {
  Output output{setting, path, OutputTarget(path), std::nullopt};
  struct stat found {};
  if (stat(path.c_str(), &found) == 0) {
    if (!S_ISREG(found.st_mode))
      Reject(output, KindOf(found.st_mode));
    // A file made read-only is kept even from whoever could replace it.
    constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if (access(path.c_str(), W_OK) != 0 || (found.st_mode & AnyWrite) == 0)
      Reject(output, "it is read-only");
    output.file = std::pair(found.st_dev, found.st_ino);
  } else if (errno != ENOENT) {
    Reject(output, std::strerror(errno));
  }
  if (access(FolderOf(output.target).c_str(), W_OK | X_OK) != 0)
    Reject(output, "its folder cannot be written: " + std::string(std::strerror(errno)));
  return output;
}

bool SameFile(const Output& a, const Output& b) {
  return a.target == b.target || (a.file && a.file == b.file);
}

// Whether `output` is named as a capture of `program` into `folder` would be.
bool IsCaptureName(const Output& output, const std::string& folder, std::string_view program) {
  const std::filesystem::path target(output.target);
  if (target.parent_path() != std::filesystem::path(OutputTarget(folder)))
    return false;
  const std::string name = target.filename().string();
  const std::string prefix = std::string(program) + "-";
  if (!name.starts_with(prefix) || !name.ends_with(".png"))
    return false;
  const std::string_view frame =
      std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
  return frame == "last" || (!frame.empty() && std::all_of(frame.begin(), frame.end(), [](char c) {
           return c >= '0' && c <= '9';
         }));
}

}  // namespace

void CheckOutputPaths(const Settings& settings, std::string_view program,
                      const OutputNames& names) {
  // A capture replaces what its name holds, so only a name that holds something is checked.
  if (settings.capture_folder) {
    std::vector<std::string> suffixes;
    for (uint64_t frame : settings.capture_frames.numbers)
      suffixes.push_back(std::to_string(frame));
    if (settings.capture_frames.last)
      suffixes.push_back("last");
    for (const std::string& name : suffixes) {
      const std::string path = CapturePath(*settings.capture_folder, program, name);
      std::error_code error;
      if (std::filesystem::symlink_status(path, error).type() !=
          std::filesystem::file_type::not_found)
        Checked(names.capture, path);
    }
  }
  std::vector<Output> outputs;
  if (settings.record_path) {
    if (RecordingFormats().empty()) {
      throw SettingError(std::string(names.record) +
                         " must be unset: this build writes no recordings");
    }
    if (RecordingFormatOf(*settings.record_path) == nullptr) {
      throw SettingError(std::string(names.record) + " must be a file path ending in " +
                         RecordingEndings() + ", not " + Quoted(*settings.record_path));
    }
    outputs.push_back(Checked(names.record, *settings.record_path));
  }
  if (settings.report_path)
    outputs.push_back(Checked(names.report, *settings.report_path));
  if (outputs.size() == 2 && SameFile(outputs[0], outputs[1])) {
    throw SettingError(std::string(names.report) + " must name a file of its own, not " +
                       Quoted(outputs[1].path) + ", which " + std::string(names.record) +
                       " writes");
  }
  // Captures go to FLOW_CAPTURE, or a capture asked for by a key (F12) to the current folder.
  const std::string capture_folder = settings.capture_folder.value_or(".");
  for (const Output& output : outputs) {
    if (IsCaptureName(output, capture_folder, program)) {
      throw SettingError(std::string(output.setting) + " must name a file of its own, not " +
                         Quoted(output.path) + ", which a capture writes");
    }
  }
}

}  // namespace pc
