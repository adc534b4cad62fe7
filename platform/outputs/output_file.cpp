#include "platform/outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/base/text.h"

namespace pc {

namespace {

// A short name of its own, so that a final name near the longest allowed still gets one.
constexpr char TemporaryName[] = ".flow-XXXXXX";
constexpr mode_t NewFileMode = 0666;  // less the umask, as for any file a program creates

mode_t Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

std::string OutputTarget(const std::string& path) {
  std::error_code error;
  // Absolute first: of a relative name that does not exist yet, weakly_canonical keeps "./".
  const std::filesystem::path target =
      std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
  return error ? path : target.string();
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), target_(OutputTarget(path_)) {
  std::string name = FolderOf(target_) + "/" + TemporaryName;
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0)
    throw std::runtime_error(Error(std::strerror(errno)));
  temporary_ = name;
  fchmod(fd_, NewFileMode & ~Umask());
}

OutputFile::~OutputFile() {
  if (fd_ >= 0)
    close(fd_);
  if (!temporary_.empty())
    unlink(temporary_.c_str());
}

bool OutputFile::Write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd_, next, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      if (n == 0)
        errno = ENOSPC;
      return false;
    }
    next += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void OutputFile::Commit() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 || rename(temporary_.c_str(), target_.c_str()) != 0)
    throw std::runtime_error(Error(std::strerror(errno)));
  temporary_.clear();
}

std::string OutputFile::Error(const std::string& reason) const {
  return "cannot write " + path_ + ": " + reason;
}

}  // namespace pc
