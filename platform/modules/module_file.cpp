#include "platform/modules/private/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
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
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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

  void Check(std::string_view build) {
    const std::filesystem::path file(path_);
    const Descriptor folder(open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
      const int error = errno;
      Missing("its folder " + base::Quoted(file.parent_path().string()), error);
    }
    CheckTrusted(folder.get(), "its folder " + base::Quoted(file.parent_path().string()));
    // Not blocking on a named pipe put in its place.
    const Descriptor module(
        openat(folder.get(), file.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (module.get() < 0) {
      const int error = errno;
      Missing(base::Quoted(path_), error);
    }
    struct stat status {};
    fstat(module.get(), &status);
    if (!S_ISREG(status.st_mode))
      Refuse(base::Quoted(path_) + " is not a regular file");
    CheckTrusted(module.get(), base::Quoted(path_));
    CheckWhole(module.get(), static_cast<uint64_t>(status.st_size));
    CheckLabel(module.get(), build);
  }

 private:
  [[noreturn]] void Refuse(const std::string& why) const {
    throw ModuleRefused(start_ + why + "; install the package again");
  }

  [[noreturn]] void Missing(const std::string& what, int error) const {
    throw ModuleMissing(start_ + what + ": " + std::strerror(error) +
                        " (install the package again, or build the target flow-" + kind_ + ")");
  }

  // As a shell trusts a file it is to run: only its owner can change it, and that is you or root.
  void CheckTrusted(int fd, const std::string& what) const {
    struct stat status {};
    fstat(fd, &status);
    if (status.st_uid != geteuid() && status.st_uid != 0) {
      throw ModuleRefused(start_ + what + " belongs to user " + std::to_string(status.st_uid) +
                          ", neither you nor root; only modules of yours or root's are loaded");
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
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

void CheckModuleFile(const std::string& path, std::string_view kind, std::string_view build) {
  ModuleCheck(path, kind).Check(build);
}

}  // namespace host::modules
