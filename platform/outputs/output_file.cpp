#include "platform/outputs/output_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/base/text.h"

namespace host::outputs {

namespace {

constexpr char TemporaryPrefix[] = ".flow-";
constexpr mode_t NewFileMode = 0666;  // less the umask, as for any file a program creates
constexpr int MaxLinks = 40;          // as many as the kernel follows in one path

// The mask can be read only by setting it, so the second call puts it back.
mode_t Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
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

FileId IdOf(const struct stat& status) {
  return {status.st_dev, status.st_ino};
}

// Whether the kernel's protected_symlinks rule would refuse to follow a link owned by
// `link_owner` in the folder of `folder_status`.
bool IsOtherUsersLinkInSharedFolder(const struct stat& folder_status, uid_t link_owner) {
  // Sticky and writable by everyone, as a folder of mode 1777 is.
  const bool shared = (folder_status.st_mode & S_ISVTX) != 0 && (folder_status.st_mode & S_IWOTH);
  return shared && link_owner != geteuid() && link_owner != folder_status.st_uid;
}

// FolderPart and NamePart split at the last slash: "a/b.png" gives "a" and "b.png", "/b.png" gives
// "/" and "b.png", "b.png" gives "." and "b.png". "a/" leaves an empty name, which FindOutputPlace
// refuses.
std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  static constexpr char Letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  // sizeof counts the closing null, so the last letter's index is 63 - 2 = 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
  std::string suffix(6, ' ');
  for (char& letter : suffix)
    letter = Letters[pick(random)];
  return suffix;
}

// Why the system refused, in a message's words.
std::string Reason(int error) {
  if (error == EMFILE || error == ENFILE)
    return TooManyOpenFiles();
  return std::strerror(error);
}

std::string PlacingError(const Placing& placing) {
  if (placing.outcome == Placing::NoLongerAFile)
    return "what its name holds is no longer a regular file, and is left as it is";
  return Reason(placing.error);
}

}  // namespace

std::string TooManyOpenFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return "too many open files";
  return "too many open files (the limit, ulimit -n, is " + std::to_string(limit.rlim_cur) + ")";
}

OutputFolder::~OutputFolder() {
  close(fd_);
}

FileId OutputFolder::id() const {
  struct stat status {};
  fstat(fd_, &status);
  return IdOf(status);
}

bool OutputFolder::CanBeWritten() const {
  return faccessat(fd_, ".", W_OK | X_OK, 0) == 0;
}

bool OutputFolder::Holds(const std::string& name) const {
  struct stat found {};
  return fstatat(fd_, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

bool OutputPlace::SameFileAs(const OutputPlace& other) const {
  return (folder->id() == other.folder->id() && name == other.name) || (file && file == other.file);
}

namespace {

std::deque<std::string> PathParts(const std::string& path) {
  std::deque<std::string> parts;
  for (const std::string_view part : base::Split(path, '/')) {
    if (!part.empty() && part != ".")
      parts.emplace_back(part);
  }
  return parts;
}

// The target of the link `name` in `folder`, which is followed only where the kernel's
// protected_symlinks rule would follow it, whatever the kernel is set to.
std::string FollowedLink(const OutputFolder& folder, const std::string& name,
                         const struct stat& link, int& links) {
  // The caller's count runs on through the whole resolution, folders and last part alike, so links
  // in a circle end at the 41st.
  if (++links > MaxLinks)
    throw OutputRefused(std::strerror(ELOOP));
  struct stat folder_status {};
  fstat(folder.fd(), &folder_status);
  if (IsOtherUsersLinkInSharedFolder(folder_status, link.st_uid))
    throw OutputRefused("a link in a shared folder that another user owns");
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlinkat(folder.fd(), name.c_str(), target.data(), target.size());
  if (length < 0)
    throw OutputRefused(std::strerror(errno));
  // readlinkat writes no closing null and only reports the length.
  target.resize(static_cast<std::size_t>(length));
  return target;
}

// The folder `name` in `folder`, opened by the kernel as long as it is no link; none when it is
// one.
std::shared_ptr<const OutputFolder> OpenAt(int folder, const char* name) {
  const int fd = openat(folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0)
    return std::make_shared<const OutputFolder>(fd);
  const int error = errno;
  if (error == EMFILE || error == ENFILE)
    throw NoFileDescriptorLeft(TooManyOpenFiles());
  struct stat found {};
  if ((error == ENOTDIR || error == ELOOP) &&
      fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(found.st_mode)) {
    return nullptr;
  }
  throw NoWritableFolder("its folder cannot be written: " + std::string(std::strerror(error)));
}

// The folder `path` names from `base`, walked one part at a time so that each link on the way is
// followed only as the protected_symlinks rule would (FollowedLink).
std::shared_ptr<const OutputFolder> OpenFolder(const std::shared_ptr<const OutputFolder>& base,
                                               const std::string& path, int& links) {
  auto folder = path.starts_with('/') ? OpenAt(AT_FDCWD, "/") : base;
  std::deque<std::string> rest = PathParts(path);
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    if (std::shared_ptr<const OutputFolder> next = OpenAt(folder->fd(), part.c_str())) {
      folder = std::move(next);
      continue;
    }
    struct stat link {};
    fstatat(folder->fd(), part.c_str(), &link, AT_SYMLINK_NOFOLLOW);
    const std::string target = FollowedLink(*folder, part, link, links);
    const std::deque<std::string> target_parts = PathParts(target);
    rest.insert(rest.begin(), target_parts.begin(), target_parts.end());
    if (target.starts_with('/'))
      folder = OpenAt(AT_FDCWD, "/");
  }
  return folder;
}

// The place of `path`, walked from `base`; `shown` names it in messages.
OutputPlace FindPlace(const std::shared_ptr<const OutputFolder>& base, const std::string& path,
                      const std::string& shown) {
  std::string current = path;
  int links = 0;
  for (;;) {
    const std::string folder_path = FolderPart(current);
    const std::string name = NamePart(current);
    if (name.empty() || name == "." || name == "..")
      throw NoWritableFolder("a folder");
    if (name.size() > NAME_MAX)
      throw OutputRefused(std::strerror(ENAMETOOLONG));
    const std::shared_ptr<const OutputFolder> folder = OpenFolder(base, folder_path, links);
    const int fd = folder->fd();
    OutputPlace place{.path = shown, .folder = folder, .name = name, .file = std::nullopt};
    struct stat found {};
    if (fstatat(fd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISLNK(found.st_mode)) {
        const std::string target = FollowedLink(*folder, name, found, links);
        current = target.starts_with('/') ? target : folder_path + "/" + target;
        continue;
      }
      if (S_ISDIR(found.st_mode))
        throw NoWritableFolder(KindOf(found.st_mode));
      if (!S_ISREG(found.st_mode))
        throw OutputRefused(KindOf(found.st_mode));
      // A file made read-only is kept even from whoever could replace it.
      constexpr mode_t AnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
      if (faccessat(fd, name.c_str(), W_OK, 0) != 0 || (found.st_mode & AnyWrite) == 0)
        throw OutputRefused("it is read-only");
      place.file = IdOf(found);
    } else if (errno != ENOENT) {
      throw OutputRefused(std::strerror(errno));
    }
    if (!folder->CanBeWritten())
      throw NoWritableFolder("its folder cannot be written: " + std::string(std::strerror(errno)));
    return place;
  }
}

std::shared_ptr<const OutputFolder> CurrentFolder() {
  return OpenAt(AT_FDCWD, ".");
}

}  // namespace

OutputPlace FindOutputPlace(const std::string& path, const std::string& shown,
                            const std::shared_ptr<const OutputFolder>& base) {
  return FindPlace(base ? base : CurrentFolder(), path, shown);
}

std::shared_ptr<const OutputFolder> OpenOutputFolder(const std::string& path) {
  if (path.empty())
    throw NoWritableFolder("no folder is named");
  int links = 0;
  return OpenFolder(CurrentFolder(), path, links);
}

namespace {

// How a swap of the new file with what its name holds ended.
enum class Swap {
  Done,           // the new file in place and the old one removed
  NoLongerAFile,  // what came out was no regular file, and is swapped back
  Gone,           // the name held nothing by the swap
  Unsupported,    // the file system cannot swap
  Refused,        // errno says why
};

// The new file swapped with the regular file at `name`, which is then removed; if what was
// swapped out turns out to be anything else (it changed since the look), it is swapped back.
Swap SwapIntoPlace(int folder, const char* temporary, const char* name) {
#ifdef RENAME_EXCHANGE
  if (renameat2(folder, temporary, folder, name, RENAME_EXCHANGE) != 0)
    return errno == EINVAL ? Swap::Unsupported : errno == ENOENT ? Swap::Gone : Swap::Refused;
  struct stat swapped {};
  if (fstatat(folder, temporary, &swapped, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(swapped.st_mode)) {
    unlinkat(folder, temporary, 0);
    return Swap::Done;
  }
  renameat2(folder, temporary, folder, name, RENAME_EXCHANGE);
  return Swap::NoLongerAFile;
#else
  (void)folder, (void)temporary, (void)name;
  return Swap::Unsupported;
#endif
}

Placing Refused() {
  return {Placing::Refused, errno};
}

// Renames `temporary` over `name`, as PutIntoPlace says.
Placing RenameIntoPlace(int folder, const char* temporary, const char* name) {
  // Twice at most: a name that was empty at the look may hold a file by the rename.
  for (int attempt = 0; attempt < 2; ++attempt) {
    struct stat there {};
    if (fstatat(folder, name, &there, AT_SYMLINK_NOFOLLOW) == 0) {
      if (!S_ISREG(there.st_mode))
        return {Placing::NoLongerAFile};
      // Owner first: a change of owner may clear mode bits.
      (void)fchownat(folder, temporary, there.st_uid, there.st_gid, AT_SYMLINK_NOFOLLOW);
      fchmodat(folder, temporary, there.st_mode & 0777, 0);
      switch (SwapIntoPlace(folder, temporary, name)) {
        case Swap::Done:
          return {Placing::Placed};
        case Swap::NoLongerAFile:
          return {Placing::NoLongerAFile};
        case Swap::Gone:
          continue;  // gone since the look
        case Swap::Refused:
          return Refused();
        case Swap::Unsupported:
          break;
      }
      return renameat(folder, temporary, folder, name) == 0 ? Placing{Placing::Placed} : Refused();
    }
    if (errno != ENOENT)
      return Refused();
#ifdef RENAME_NOREPLACE
    if (renameat2(folder, temporary, folder, name, RENAME_NOREPLACE) == 0)
      return {Placing::Placed};
    if (errno == EEXIST)
      continue;
    if (errno != EINVAL)
      return Refused();
#endif
    // A system or file system that cannot refuse to replace: the look just made is all there is.
    return renameat(folder, temporary, folder, name) == 0 ? Placing{Placing::Placed} : Refused();
  }
  return {Placing::NoLongerAFile};
}

// The folder's entries on the disk: its new one included.
Placing SyncFolder(int folder) {
  // A folder open only as a path cannot be synced.
  const int entries = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (entries < 0)
    return Refused();
  const bool synced = fsync(entries) == 0;
  const Placing placing = synced ? Placing{Placing::Placed} : Refused();
  close(entries);
  return placing;
}

}  // namespace

Placing PutIntoPlace(int fd, int folder, const char* temporary, const char* name) {
  // The data before the name, so that the name never stands for a file not yet on the disk.
  if (fsync(fd) != 0) {
    const Placing not_written{Placing::NotWritten, errno};
    close(fd);
    return not_written;
  }
  if (close(fd) != 0)
    return {Placing::NotWritten, errno};
  const Placing renamed = RenameIntoPlace(folder, temporary, name);
  return renamed.outcome == Placing::Placed ? SyncFolder(folder) : renamed;
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
  return "cannot write " + base::Quoted(path) + ": " + reason;
}

OutputFile::OutputFile(OutputPlace place) : place_(std::move(place)) {
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    temporary_ = TemporaryPrefix + RandomSuffix();
    fd_ = openat(folder_fd(), temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST)
      break;
  }
  if (fd_ < 0) {
    const int error = errno;
    temporary_.clear();
    throw std::runtime_error(Error(Reason(error)));
  }
  fchmod(fd_, NewFileMode & ~Umask());
}

OutputFile::~OutputFile() {
  if (fd_ >= 0)
    close(fd_);
  if (!temporary_.empty())
    unlinkat(folder_fd(), temporary_.c_str(), 0);
}

// Loops because write() may take only part of the bytes. On false, errno holds the reason, which
// GifRecorder::Output reads.
bool OutputFile::Write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd_, next, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so one is supplied.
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
  const Placing placing = PutIntoPlace(fd, folder_fd(), temporary_.c_str(), place_.name.c_str());
  if (placing.outcome == Placing::NotWritten)
    throw WriteFailed(placing.error);
  if (placing.outcome != Placing::Placed)
    throw std::runtime_error(Error(PlacingError(placing)));
  temporary_.clear();
}

OutputWriteFailed OutputFile::WriteFailed(int error) const {
  return OutputWriteFailed(Error(Reason(error)), error);
}

std::string OutputFile::Error(const std::string& reason) const {
  return CannotWrite(place_.path, reason);
}

std::string OutputFile::temporary_path() const {
  // Reaches the temporary through the open folder. It works only within this process, while that
  // folder is held and before Commit.
  return "/proc/self/fd/" + std::to_string(folder_fd()) + "/" + temporary_;
}

}  // namespace host::outputs
