/*
 * Checks, from the settings, that the files a run would write can be written and do not collide.
 * Existing capture files are looked at first, then the recording and the report, each turned into
 * an OutputPlace. The two are then compared with each other and with the captures, by file
 * identity and by name. A bad setting ends in a SettingError, and the recording's and report's
 * places are handed to KeepOutputPlace only after every check has passed.
 */
#include "platform/outputs/private/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/outputs/captures.h"
#include "platform/outputs/private/output_file.h"
#include "platform/outputs/recording_formats.h"

namespace host::outputs {

namespace {

// The setting is a view, so the names it comes from must outlive this.
struct Output {
  std::string_view setting;
  OutputPlace place;
};

[[noreturn]] void Reject(std::string_view setting, const std::string& path,
                         const std::string& why) {
  throw settings::SettingError(std::string(setting) +
                               " must be a regular file that can be created or replaced, not " +
                               base::Quoted(path) + " (" + why + ")");
}

// NoFileDescriptorLeft derives from OutputRefused, so it must be caught first: running out of
// descriptors is then a plain runtime_error and is not blamed on the setting.
Output Checked(std::string_view setting, const std::string& path) {
  try {
    return {setting, FindOutputPlace(path)};
  } catch (const NoFileDescriptorLeft& why) {
    throw std::runtime_error(std::string(setting) + " " + base::Quoted(path) +
                             " cannot be looked at: " + why.what());
  } catch (const OutputRefused& why) {
    Reject(setting, path, why.what());
  }
}

// Whether `output` is named as a capture of `program` into the folder `folder` would be.
bool IsCaptureName(const Output& output, const FileId& folder, std::string_view program) {
  if (output.place.folder_id != folder)
    return false;
  const std::string& name = output.place.name;
  const std::string prefix = std::string(program) + "-";
  if (!name.starts_with(prefix) || !name.ends_with(".png"))
    return false;
  // For program "game", "game-120.png" has 12 characters, and 12 - 5 - 4 leaves the 3 of "120".
  // The prefix ends in "-", which ".png" lacks, so the two cannot overlap and the length cannot go
  // below zero.
  const std::string_view frame =
      std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
  // Any run of digits counts, whether or not that frame is among those asked for; "game-.png" does
  // not.
  return frame == "last" || (!frame.empty() && std::all_of(frame.begin(), frame.end(), [](char c) {
           return c >= '0' && c <= '9';
         }));
}

// The folder captures go to, which a run then writes names in.
std::optional<FileId> FolderId(const std::string& folder) {
  // stat follows links, so a folder reached through one has the identity of the folder itself.
  // When it fails there is no identity, and the name check is skipped.
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0)
    return std::nullopt;
  return std::pair(status.st_dev, status.st_ino);
}

}  // namespace

void CheckOutputPaths(const settings::Settings& settings, std::string_view program,
                      const OutputNames& names) {
  // A capture replaces what its name holds, so only a name that holds something is checked.
  std::vector<Output> captures;
  if (settings.capture_folder) {
    std::vector<std::string> suffixes;
    for (uint64_t frame : settings.capture_frames.numbers)
      suffixes.push_back(std::to_string(frame));
    if (settings.capture_frames.last)
      suffixes.push_back("last");
    for (const std::string& name : suffixes) {
      const std::string path = CapturePath(*settings.capture_folder, program, name);
      struct stat found {};
      // lstat does not follow links, so a dangling link counts as something held. A failure other
      // than ENOENT goes to Checked too, which words the reason.
      if (lstat(path.c_str(), &found) == 0 || errno != ENOENT)
        captures.push_back(Checked(names.capture, path));
    }
  }
  std::vector<Output> outputs;
  if (settings.record_path) {
    if (RecordingFormats().empty()) {
      throw settings::SettingError(std::string(names.record) +
                                   " must be unset: this build writes no recordings");
    }
    if (RecordingFormatOf(*settings.record_path) == nullptr) {
      throw settings::SettingError(std::string(names.record) + " must be a file path ending in " +
                                   RecordingEndings() + ", not " +
                                   base::Quoted(*settings.record_path));
    }
    outputs.push_back(Checked(names.record, *settings.record_path));
  }
  if (settings.report_path)
    outputs.push_back(Checked(names.report, *settings.report_path));
  // Two entries mean both settings are given, and the recording was added first, so the report is
  // the one blamed.
  if (outputs.size() == 2 && outputs[0].place.SameFileAs(outputs[1].place)) {
    throw settings::SettingError(std::string(names.report) + " must name a file of its own, not " +
                                 base::Quoted(outputs[1].place.path) + ", which " +
                                 std::string(names.record) + " writes");
  }
  // Captures go to FLOW_CAPTURE, or a capture asked for by a key (F12) to the current folder.
  const std::optional<FileId> capture_folder = FolderId(settings.capture_folder.value_or("."));
  // Two tests are needed: the captures list holds only names already in use, while IsCaptureName
  // also catches a capture file that does not exist yet.
  for (const Output& output : outputs) {
    const auto capture = std::find_if(captures.begin(), captures.end(), [&](const Output& c) {
      return c.place.SameFileAs(output.place);
    });
    if (capture != captures.end() ||
        (capture_folder && IsCaptureName(output, *capture_folder, program))) {
      throw settings::SettingError(std::string(output.setting) +
                                   " must name a file of its own, not " +
                                   base::Quoted(output.place.path) + ", which a capture writes");
    }
  }
  // Last, since a throw above must leave no place kept; the moved places are not read again.
  for (Output& output : outputs)
    KeepOutputPlace(std::move(output.place));
}

}  // namespace host::outputs
