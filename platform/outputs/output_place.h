// Where an output goes, found once: its path's links followed and what they end at checked, then
// the folder that holds it kept open, so that the write, the check before the rename and the
// rename all happen in that folder, whatever is done to the path meanwhile.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace host::outputs {

// Why an output's path cannot be written, in a few words ("a device").
class OutputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder an output would go in is not there, is no folder or cannot be written.
class NoWritableFolder : public OutputRefused {
 public:
  using OutputRefused::OutputRefused;
};

// No file descriptor was left to look at the output's path with: nothing wrong with the path.
class NoFileDescriptorLeft : public OutputRefused {
 public:
  using OutputRefused::OutputRefused;
};

// What the messages call running out of file descriptors, which is no fault of the output's.
std::string TooManyOpenFiles();

using FileId = std::pair<dev_t, ino_t>;

// The folder an output is written in, open for the output's whole life.
class OutputFolder {
 public:
  explicit OutputFolder(int fd) : fd_(fd) {}
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  int fd() const { return fd_; }
  FileId id() const;
  bool CanBeWritten() const;  // new files made in it, by this process
  // Whether `name` in it holds anything, a dangling link included, or cannot be looked at.
  bool Holds(const std::string& name) const;

 private:
  int fd_;
};

struct OutputPlace {
  std::string path;  // as given, for messages
  std::shared_ptr<const OutputFolder> folder;
  std::string name;            // of the file in the folder
  std::optional<FileId> file;  // what the name held when it was found, if anything

  bool SameFileAs(const OutputPlace& other) const;
};

// Follows the links of `path`, from `base` (none: the current folder), to the file a write
// replaces, which must be a regular file that may be written, or nothing, in a folder that can be
// written. In a shared folder (sticky and writable by all) a link is followed only when its owner
// is this process's or the folder's owner, so that no other user's link can aim an output.
// `shown` names it in messages. Throws OutputRefused, NoWritableFolder when the folder is the
// fault.
OutputPlace FindOutputPlace(const std::string& path, const std::string& shown,
                            const std::shared_ptr<const OutputFolder>& base = nullptr);

// The folder `path` names, its links followed as FindOutputPlace follows them, held open so that
// outputs are written in it whatever is done to the path meanwhile. Throws OutputRefused,
// NoWritableFolder when it is no folder.
std::shared_ptr<const OutputFolder> OpenOutputFolder(const std::string& path);

}  // namespace host::outputs
