// An output written under a temporary name beside its final one and renamed into place only
// once complete, so the final name never holds a partial file: a write that fails or is cut
// short, or a power cut, leaves whatever the name held before (PutIntoPlace).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <stdexcept>
#include <string>

#include "platform/outputs/output_place.h"

namespace host::outputs {

// A write the system refused, with its errno.
class OutputWriteFailed : public std::runtime_error {
 public:
  OutputWriteFailed(const std::string& line, int error) : std::runtime_error(line), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// "cannot write "PATH": REASON", the one line for any failure of an output.
std::string CannotWrite(const std::string& path, const std::string& reason);

// How putting a temporary file into place ended.
struct Placing {
  enum Outcome {
    Placed,         // under its name, and on the disk with it
    NotWritten,     // the file's data could not all reach the disk, with `error`
    NoLongerAFile,  // the name holds what is no longer a regular file, left as it is
    Refused,        // the system refused the rename or the folder's sync, with `error`
  } outcome;
  int error = 0;  // the errno of NotWritten and Refused
};

// Puts the complete file `fd`, named `temporary` in `folder`, in the place of `name`, so that a
// power cut at any moment leaves the old file or the whole new one under the name: the file's
// data reaches the disk, then it is renamed, then the folder's new entry reaches the disk; `fd` is
// closed. It takes the place of `name` if that holds a regular file (whose mode, and owner where
// the process may set it, the new file takes) or nothing; anything else is left as it is, even
// when it takes the place of the file between the look and the rename (the two are swapped, and
// swapped back when what came out is no regular file). Async-signal-safe.
Placing PutIntoPlace(int fd, int folder, const char* temporary, const char* name);

class OutputFile {
 public:
  // Creates the temporary in the place's folder; throws std::runtime_error, as Error words it,
  // when it cannot.
  explicit OutputFile(OutputPlace place);
  ~OutputFile();  // removes the temporary unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends all of `bytes`; false, with errno telling why, when the system refuses.
  bool Write(const void* bytes, std::size_t size);
  // The failure of a write the system refused with `error`, as Error words it.
  OutputWriteFailed WriteFailed(int error) const;
  // Closes the temporary and renames it over the final name; throws std::runtime_error.
  void Commit();
  // CannotWrite for this output.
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
  OutputPlace place_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace host::outputs
