#include "platform/modules/module_file.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/base/quoted.h"
#include "platform/modules/module.h"

namespace host::modules {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0)
      close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The names of a path, a folder at a time; "." says nothing and is left out.
std::deque<std::string> NamesOf(const std::string& path) {
  std::deque<std::string> names;
  for (const auto& name : std::filesystem::path(path).relative_path()) {
    if (!name.empty() && name != ".")
      names.push_back(name);
  }
  return names;
}

// All of `bytes` from `offset`, or false.
bool ReadAt(int fd, uint64_t offset, void* into, std::size_t bytes) {
  auto* at = static_cast<char*>(into);
  while (bytes > 0) {
    const ssize_t got = pread(fd, at, bytes, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return false;
    at += got, offset += static_cast<uint64_t>(got), bytes -= static_cast<std::size_t>(got);
  }
  return true;
}

// Where `count` items of `size` bytes from `offset` end; the largest value when that overflows.
uint64_t EndOf(uint64_t offset, uint64_t count, uint64_t size) {
  constexpr uint64_t Most = std::numeric_limits<uint64_t>::max();
  if (size != 0 && count > Most / size)
    return Most;
  const uint64_t bytes = count * size;
  return offset > Most - bytes ? Most : offset + bytes;
}

// The program's own ELF header, whose class, byte order and machine a module must share.
const ElfW(Ehdr) & ProgramHeader() {
  static const ElfW(Ehdr) header = [] {
    ElfW(Ehdr) own{};
    const Descriptor exe(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
    if (exe.get() < 0 || !ReadAt(exe.get(), 0, &own, sizeof own))
      throw ModuleMissing("cannot read the program's own file: /proc/self/exe: " +
                          std::string(std::strerror(errno)));
    return own;
  }();
  return header;
}

class ModuleCheck {
 public:
  ModuleCheck(const std::string& path, std::string_view kind)
      : path_(path), kind_(kind), start_("cannot load the " + std::string(kind) + " module: ") {}

  // The file, open for reading, once it and every folder on its way are checked.
  int Check(std::string_view build) {
    Descriptor module = OpenThroughTrustedFolders();
    struct stat status {};
    fstat(module.get(), &status);
    if (!S_ISREG(status.st_mode))
      Refuse(base::Quoted(path_) + " is not a regular file");
    CheckTrusted(module.get(), base::Quoted(path_));
    CheckWhole(module.get(), static_cast<uint64_t>(status.st_size));
    CheckLabel(module.get(), build);
    return module.Release();
  }

 private:
  [[noreturn]] void Refuse(const std::string& why) const {
    throw ModuleRefused(start_ + why + "; install the package again");
  }

  [[noreturn]] void Missing(const std::string& what, int error) const {
    throw ModuleMissing(start_ + what + ": " + std::strerror(error) +
                        " (install the package again, or build the target flow-" + kind_ + ")");
  }

  // Walks the path a name at a time from the root, following links itself, so that each folder
  // the walk passes through (a link's target's too) is checked before a name found in it is
  // trusted: a link in a trusted folder can lead into one that anyone may change.
  Descriptor OpenThroughTrustedFolders() const {
    std::deque<std::string> names = NamesOf(path_);
    Descriptor folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::filesystem::path at = "/";
    int links = 0;
    while (true) {
      const std::string name = names.front();
      names.pop_front();
      Descriptor entry(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
      if (entry.get() < 0) {
        const int error = errno;
        Missing(names.empty() || links > 0 ? base::Quoted(path_) : "its folder " + QuotedFolder(),
                error);
      }
      struct stat status {};
      fstat(entry.get(), &status);
      const bool last = names.empty() && !S_ISLNK(status.st_mode);
      CheckTrusted(folder.get(),
                   last ? "its folder " + base::Quoted(at.string())
                        : "the folder " + base::Quoted(at.string()) + " on its way",
                   Entry::Folder);
      if (S_ISLNK(status.st_mode)) {
        // As many as the kernel follows.
        if (++links > 40)
          Missing(base::Quoted(path_), ELOOP);
        const std::string target = LinkTarget(entry.get());
        const std::deque<std::string> more = NamesOf(target);
        names.insert(names.begin(), more.begin(), more.end());
        if (target.starts_with('/')) {
          folder = Descriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
          at = "/";
        }
        if (names.empty())
          Missing(base::Quoted(path_), EISDIR);
        continue;
      }
      if (last) {
        // Not blocking on a named pipe put in its place.
        Descriptor module(
            openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (module.get() < 0) {
          const int error = errno;
          Missing(base::Quoted(path_), error);
        }
        return module;
      }
      if (!S_ISDIR(status.st_mode))
        Missing(base::Quoted(path_), ENOTDIR);
      folder = std::move(entry);
      at = name == ".." ? at.parent_path() : at / name;
    }
  }

  std::string QuotedFolder() const {
    return base::Quoted(std::filesystem::path(path_).parent_path().string());
  }

  std::string LinkTarget(int link) const {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = readlinkat(link, "", target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) == target.size()) {
      const int error = length < 0 ? errno : ENAMETOOLONG;
      Missing(base::Quoted(path_), error);
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
  }

  // As a shell trusts a file it is to run: only its owner can change it, and that is you or root.
  // In a folder that others may write to but that is root's and sticky (/tmp), they cannot take
  // away or rename what is not theirs.
  enum class Entry { File, Folder };
  void CheckTrusted(int fd, const std::string& what, Entry entry = Entry::File) const {
    struct stat status {};
    fstat(fd, &status);
    const bool sticky = entry == Entry::Folder && status.st_uid == 0 && (status.st_mode & S_ISVTX);
    if (status.st_uid != geteuid() && status.st_uid != 0) {
      throw ModuleRefused(start_ + what + " belongs to user " + std::to_string(status.st_uid) +
                          ", neither you nor root; only modules of yours or root's are loaded");
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !sticky) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
      throw ModuleRefused(start_ + what + " can be changed by others than its owner (mode " + mode +
                          "); make it writable by its owner alone (chmod go-w)");
    }
  }

  // A shared library of this machine, and whole: a file cut short would be mapped past its end.
  void CheckWhole(int fd, uint64_t size) {
    const ElfW(Ehdr)& own = ProgramHeader();
    if (!ReadAt(fd, 0, &header_, sizeof header_) ||
        std::memcmp(header_.e_ident, ELFMAG, SELFMAG) != 0 ||
        header_.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
        header_.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header_.e_machine != own.e_machine ||
        header_.e_type != ET_DYN || header_.e_phentsize != sizeof(ElfW(Phdr))) {
      Refuse(base::Quoted(path_) + " is not a shared library of this machine");
    }
    uint64_t needed = EndOf(header_.e_phoff, header_.e_phnum, sizeof(ElfW(Phdr)));
    if (needed <= size) {
      segments_.resize(header_.e_phnum);
      if (!ReadAt(fd, header_.e_phoff, segments_.data(), segments_.size() * sizeof(ElfW(Phdr))))
        needed = std::numeric_limits<uint64_t>::max();
    }
    if (header_.e_shoff != 0)
      needed = std::max(needed, EndOf(header_.e_shoff, header_.e_shnum, header_.e_shentsize));
    for (const ElfW(Phdr) & segment : segments_) {
      if (segment.p_type == PT_LOAD || segment.p_type == PT_NOTE)
        needed = std::max(needed, EndOf(segment.p_offset, 1, segment.p_filesz));
    }
    if (needed > size) {
      Refuse(base::Quoted(path_) + " is cut short: " + std::to_string(size) + " bytes" +
             (needed == std::numeric_limits<uint64_t>::max()
                  ? std::string()
                  : " of the " + std::to_string(needed) + " its headers name"));
    }
  }

  // Its ModuleNote names this kind and this build.
  void CheckLabel(int fd, std::string_view build) const {
    for (const ElfW(Phdr) & segment : segments_) {
      if (segment.p_type != PT_NOTE)
        continue;
      std::vector<char> notes(std::min<uint64_t>(segment.p_filesz, 1 << 20));
      if (!ReadAt(fd, segment.p_offset, notes.data(), notes.size()))
        continue;
      const std::size_t align = segment.p_align == 8 ? 8 : 4;
      const auto aligned = [align](std::size_t n) { return (n + align - 1) / align * align; };
      for (std::size_t at = 0; at + 12 <= notes.size();) {
        uint32_t sizes[3];
        std::memcpy(sizes, notes.data() + at, sizeof sizes);
        const std::size_t description = at + 12 + aligned(sizes[0]);
        const std::size_t next = description + aligned(sizes[1]);
        if (description > notes.size() || next > notes.size())
          break;
        if (sizes[0] == sizeof ModuleNote::Owner && sizes[2] == ModuleNote::Type &&
            sizes[1] == ModuleNote::KindBytes + ModuleNote::BuildBytes &&
            std::memcmp(notes.data() + at + 12, ModuleNote::Owner, sizeof ModuleNote::Owner) == 0) {
          const char* label = notes.data() + description;
          CheckNamed(std::string(label, strnlen(label, ModuleNote::KindBytes)),
                     std::string(label + ModuleNote::KindBytes,
                                 strnlen(label + ModuleNote::KindBytes, ModuleNote::BuildBytes)),
                     build);
          return;
        }
        at = next;
      }
    }
    Refuse(base::Quoted(path_) +
           " is not one of this program's modules: it carries no module label");
  }

  void CheckNamed(const std::string& kind, const std::string& build,
                  std::string_view this_build) const {
    if (kind != kind_)
      Refuse(base::Quoted(path_) + " is the " + base::Escaped(kind) + " module, not the " + kind_ +
             " module");
    if (build != this_build)
      Refuse(base::Quoted(path_) + " belongs to another build (" + base::Escaped(build) + ", not " +
             std::string(this_build) + ")");
  }

  std::string path_;
  std::string kind_;
  std::string start_;
  ElfW(Ehdr) header_{};
  std::vector<ElfW(Phdr)> segments_;
};

}  // namespace

CheckedModule::CheckedModule(CheckedModule&& other) noexcept
    : path_(std::move(other.path_)),
      kind_(std::move(other.kind_)),
      fd_(std::exchange(other.fd_, -1)) {}

CheckedModule::~CheckedModule() {
  if (fd_ >= 0)
    close(fd_);
}

CheckedModule CheckModuleFile(const std::string& path, std::string_view kind,
                              std::string_view build) {
  return CheckedModule(path, std::string(kind), ModuleCheck(path, kind).Check(build));
}

const void* LoadCheckedModule(CheckedModule module) {
  const std::string start = "cannot load the " + module.kind_ + " module: ";
  // The open file itself, by the process's number rather than "self", so that a debugger or a
  // sanitizer's symbolizer, each a process of its own, finds it under the name it is loaded by.
  const std::string name =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(module.fd_);
  // A module's own copies of the program's code give way to the program's, which is exported.
  void* loaded = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded == nullptr) {
    std::string error = dlerror();
    if (error.starts_with(name + ": "))
      error = module.path_ + error.substr(name.size());
    throw ModuleMissing(start + base::Escaped(error) +
                        " (install the package again, or build the target flow-" + module.kind_ +
                        ")");
  }
  // Kept open: the loaded module is known by that name for as long as the program runs.
  module.fd_ = -1;
  const auto entry = reinterpret_cast<const void* (*)()>(dlsym(loaded, "flow_module"));
  if (entry == nullptr) {
    throw ModuleRefused(start + base::Quoted(module.path_) +
                        " has no flow_module; install the package again");
  }
  return entry();
}

}  // namespace host::modules
