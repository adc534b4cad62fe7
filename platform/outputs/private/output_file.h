// An output written under a temporary name beside its final one and renamed into place only
// once complete, so the final name never holds a partial file: a write that fails or is cut
// short leaves whatever the name held before.
//
// Where an output goes is found once: its path's links followed and what they end at checked,
// then the folder that holds it kept open, so that the write, the check before the rename and
// the rename all happen in that folder, whatever is done to the path meanwhile.
#pragma once

#include <sys/types.h>

#include <cstddef>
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

// No file descriptor was left to look at the output's path with: nothing wrong with the path.
class NoFileDescriptorLeft : public OutputRefused {
 public:
  using OutputRefused::OutputRefused;
};

// A write the system refused, with its errno.
class OutputWriteFailed : public std::runtime_error {
 public:
  OutputWriteFailed(const std::string& line, int error) : std::runtime_error(line), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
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

 private:
  int fd_;
};

struct OutputPlace {
  std::string path;  // as given, for messages
  std::shared_ptr<const OutputFolder> folder;
  FileId folder_id;
  std::string name;            // of the file in the folder
  std::optional<FileId> file;  // what the name held when it was found, if anything

  bool SameFileAs(const OutputPlace& other) const;
};

// Follows the links of `path` to the file a write replaces, which must be a regular file that
// may be written, or nothing, in a folder that can be written. In a shared folder (sticky and
// writable by all) a link is followed only when its owner is this process's or the folder's
// owner, so that no other user's link can aim an output. Throws OutputRefused.
OutputPlace FindOutputPlace(const std::string& path);

// The folder `path` names, its links followed as FindOutputPlace follows them, held open so that
// outputs are written in it whatever is done to the path meanwhile. Throws OutputRefused.
std::shared_ptr<const OutputFolder> OpenOutputFolder(const std::string& path);

// The place of an output checked before the run, which every write to `place.path` then uses;
// a write to a path not kept finds its place then, and must not be any output kept.
void KeepOutputPlace(OutputPlace place);

// What is left at `name` in `folder` when `temporary` could not be renamed there.
inline constexpr int OutputNoLongerAFile = -1;

// Renames `temporary` over `name` in `folder` if `name` holds a regular file (whose mode, and
// owner where the process may set it, the new file takes) or nothing; anything else is left as
// it is, even when it takes the place of the file between the look and the rename (the two are
// swapped, and swapped back when what came out is no regular file). 0 when renamed,
// OutputNoLongerAFile, or an errno. Async-signal-safe.
int RenameIntoPlace(int folder, const char* temporary, const char* name);

class OutputFile {
 public:
  // Creates the temporary in the output's folder; throws std::runtime_error, as Error words it,
  // when it cannot.
  explicit OutputFile(const std::string& path);
  // The output `name` in a folder held open; `path` names it in messages.
  OutputFile(std::shared_ptr<const OutputFolder> folder, const std::string& name,
             const std::string& path);
  ~OutputFile();  // removes the temporary unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends all of `bytes`; false, with errno telling why, when the system refuses.
  bool Write(const void* bytes, std::size_t size);
  // The failure of a write the system refused with `error`, as Error words it.
  OutputWriteFailed WriteFailed(int error) const;
  // Closes the temporary and renames it over the final name; throws std::runtime_error.
  void Commit();
  // "cannot write "PATH": REASON", the one line for any failure of this output.
  std::string Error(const std::string& reason) const;

  // A name of the temporary that reaches it through the open folder, for a library that opens
  // files by name.
  std::string temporary_path() const;
  // For a close at signal time, which can only use these as they stand.
  int fd() const { return fd_; }
  int folder_fd() const { return place_.folder->fd(); }
  const std::string& temporary_name() const { return temporary_; }
  const std::string& name() const { return place_.name; }

 private:
  explicit OutputFile(OutputPlace place);

  OutputPlace place_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace host::outputs
