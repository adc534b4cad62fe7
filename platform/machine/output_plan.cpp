/*
 * Turns the settings that name a run's outputs into places found on disk, and refuses those that
 * would have two outputs write one file. OpenOutputPlaces takes the capture folder first, then the
 * recording, report and hashes files, and compares the files with each other before it compares
 * them with the captures. The files reach the OutputPlaces it returns only after both comparisons
 * have passed. A setting that has to be changed ends in SettingError; trouble such as having no
 * file descriptor left ends in std::runtime_error.
 */
#include "platform/machine/private/output_plan.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/outputs/captures.h"

namespace host::machine {

namespace {

using outputs::OutputFolder;
using outputs::OutputPlace;
using settings::SettingError;

// An output, the name of the setting that asks for it and, for a file, where the plan keeps it.
struct Output {
  // A view, so the text of the name has to outlive the Output.
  std::string_view setting;
  OutputPlace place;
  // Stays null for a held capture, which is only compared against; for a file it is the member
  // that the last loop of OpenOutputPlaces assigns through.
  std::optional<OutputPlace> outputs::OutputPlaces::*kept = nullptr;
};

// Does not return, which is why OutputFile can end in a handler that gives no value.
[[noreturn]] void RefuseFile(std::string_view setting, const std::string& path,
                             const std::string& why) {
  throw SettingError(std::string(setting) +
                     " must be a regular file that can be created or replaced, not " +
                     base::Quoted(path) + " (" + why + ")");
}

// FLOW_RECORD's, FLOW_REPORT's or FLOW_HASHES's file at `path`, given by `setting`.
Output OutputFile(std::string_view setting, const std::string& path,
                  std::optional<OutputPlace> outputs::OutputPlaces::*kept) {
  try {
    // The path stands in for the name too, as no folder has been opened for it; HeldCaptures
    // passes a bare name with its folder instead.
    return {setting, outputs::FindOutputPlace(path, path), kept};
  } catch (const outputs::NoFileDescriptorLeft& why) {
    throw std::runtime_error(std::string(setting) + " " + base::Quoted(path) +
                             " cannot be looked at: " + why.what());
  } catch (const outputs::NoWritableFolder&) {
    throw SettingError(std::string(setting) +
                       " must be a file path in an existing folder that can be written, not " +
                       base::Quoted(path));
  } catch (const outputs::OutputRefused& why) {
    RefuseFile(setting, path, why.what());
  }
}

// The folder `path` of captures, which `setting` names.
std::shared_ptr<const OutputFolder> CaptureFolder(std::string_view setting,
                                                  const std::string& path) {
  try {
    std::shared_ptr<const OutputFolder> folder = outputs::OpenOutputFolder(path);
    // Thrown to the handler below, so that a folder that cannot be written gets the same
    // SettingError as one refused at opening; the text given here is not shown.
    if (!folder->CanBeWritten())
      throw outputs::NoWritableFolder("it cannot be written");
    return folder;
  } catch (const outputs::NoFileDescriptorLeft& why) {
    throw std::runtime_error("cannot write captures into " + base::Quoted(path) + ": " +
                             why.what());
  } catch (const outputs::NoWritableFolder&) {
    throw SettingError(std::string(setting) +
                       " must be an existing folder that can be written, not " +
                       base::Quoted(path));
  } catch (const outputs::OutputRefused& why) {
    throw std::runtime_error("cannot write captures into " + base::Quoted(path) + ": " +
                             why.what());
  }
}

// What the names of the captures asked for already hold: a capture replaces it.
std::vector<Output> HeldCaptures(const settings::Settings& settings, std::string_view program,
                                 const std::shared_ptr<const OutputFolder>& folder) {
  // Frames 10 and 200 with `last` give the suffixes "10", "200" and "last".
  std::vector<std::string> suffixes;
  for (uint64_t frame : settings.capture_frames.numbers)
    suffixes.push_back(std::to_string(frame));
  if (settings.capture_frames.last)
    suffixes.push_back("last");
  const std::string_view setting = settings.NameOf("FLOW_CAPTURE");
  std::vector<Output> held;
  for (const std::string& suffix : suffixes) {
    const std::string name = outputs::CaptureName(program, suffix);
    // A name not yet in the folder has no file to compare; OpenOutputPlaces covers it by its name.
    if (!folder->Holds(name))
      continue;
    // Needs capture_folder to be set, which the one caller checks first.
    const std::string path = *settings.capture_folder + "/" + name;
    try {
      held.push_back({setting, outputs::FindOutputPlace(name, path, folder)});
    } catch (const outputs::NoFileDescriptorLeft& why) {
      throw std::runtime_error(std::string(setting) + " " + base::Quoted(path) +
                               " cannot be looked at: " + why.what());
    } catch (const outputs::OutputRefused& why) {
      RefuseFile(setting, path, why.what());
    }
  }
  return held;
}

}  // namespace

outputs::OutputPlaces OpenOutputPlaces(const settings::Settings& settings,
                                       std::string_view program) {
  outputs::OutputPlaces places;
  std::vector<Output> captures;
  if (settings.capture_folder) {
    places.captures = CaptureFolder(settings.NameOf("FLOW_CAPTURE"), *settings.capture_folder);
    captures = HeldCaptures(settings, program, places.captures);
  }
  std::vector<Output> files;
  if (settings.record_path) {
    const std::string_view setting = settings.NameOf("FLOW_RECORD");
    // Checked before the path is looked at, since no path would do.
    if (outputs::RecordingFormats().empty())
      throw SettingError(std::string(setting) + " must be unset: this build writes no recordings");
    // The place is found before the ending is checked, so a path wrong in both ways is refused for
    // its folder.
    files.push_back(OutputFile(setting, *settings.record_path, &outputs::OutputPlaces::record));
    places.record_format = outputs::RecordingFormatOf(*settings.record_path);
    if (places.record_format == nullptr) {
      throw SettingError(std::string(setting) + " must be a file path ending in " +
                         outputs::RecordingEndings() + ", not " +
                         base::Quoted(*settings.record_path));
    }
  }
  if (settings.report_path)
    files.push_back(OutputFile(settings.NameOf("FLOW_REPORT"), *settings.report_path,
                               &outputs::OutputPlaces::report));
  if (settings.hashes_path)
    files.push_back(OutputFile(settings.NameOf("FLOW_HASHES"), *settings.hashes_path,
                               &outputs::OutputPlaces::hashes));
  for (auto file = files.begin(); file != files.end(); ++file) {
    // Searches only the files before this one, and gives back `file` itself when none matches.
    // With the report and the hashes both sent to out.txt, the report passes and the hashes
    // setting is refused, with the report's named as the writer.
    const auto same = std::find_if(files.begin(), file, [&](const Output& earlier) {
      return earlier.place.SameFileAs(file->place);
    });
    if (same != file) {
      throw SettingError(std::string(file->setting) + " must name a file of its own, not " +
                         base::Quoted(file->place.path) + ", which " + std::string(same->setting) +
                         " writes");
    }
  }
  // Captures go to FLOW_CAPTURE, or a capture asked for by a key (F12) to the current folder.
  try {
    // Shares the capture folder when there is one, so `snapshots` is set from here on whether or
    // not captures were asked for.
    places.snapshots = places.captures ? places.captures : outputs::OpenOutputFolder(".");
  } catch (const outputs::OutputRefused& why) {
    throw std::runtime_error("cannot write captures into \".\": " + std::string(why.what()));
  }
  const outputs::FileId snapshot_folder = places.snapshots->id();
  for (const Output& file : files) {
    const bool a_capture = std::any_of(captures.begin(), captures.end(), [&](const Output& c) {
      return c.place.SameFileAs(file.place);
    });
    // Two tests, because either alone misses a case: the first finds a capture already on disk
    // even when the file's path spells it differently, the second a capture name in the snapshot
    // folder that may not exist yet, such as one F12 would write.
    if (a_capture || (file.place.folder->id() == snapshot_folder &&
                      outputs::IsCaptureName(program, file.place.name))) {
      throw SettingError(std::string(file.setting) + " must name a file of its own, not " +
                         base::Quoted(file.place.path) + ", which a capture writes");
    }
  }
  // Comes last because it moves the places out of `files`, which the checks above still read.
  // `kept` is not null here, as each entry came from OutputFile with a member given.
  for (Output& file : files)
    places.*file.kept = std::move(file.place);
  return places;
}

}  // namespace host::machine
