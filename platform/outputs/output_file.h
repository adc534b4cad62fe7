// An output written under a temporary name beside its final one and renamed into place only
// once complete, so the final name never holds a partial file: a write that fails or is cut
// short leaves whatever the name held before.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

class OutputFile {
 public:
  // Creates the temporary in the folder of the file `path` names (the target of a link, so the
  // link stays); throws std::runtime_error, as Error words it, when it cannot.
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the temporary unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends all of `bytes`; false, with errno telling why, when the system refuses.
  bool Write(const void* bytes, std::size_t size);
  // Closes the temporary and renames it over the final name; throws std::runtime_error.
  void Commit();
  // "cannot write PATH: REASON", the one line for any failure of this output.
  std::string Error(const std::string& reason) const;

  // For a close at signal time, which can only use these as they stand.
  int fd() const { return fd_; }
  const std::string& temporary_path() const { return temporary_; }
  const std::string& target_path() const { return target_; }

 private:
  std::string path_;
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

// The file a write to `path` replaces, as an absolute path without links.
std::string OutputTarget(const std::string& path);

}  // namespace pc
