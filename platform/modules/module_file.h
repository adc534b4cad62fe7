// What a module's file must be before it is loaded: reached through folders that only their owner
// can change, and itself changeable only by its owner, each owned by you or root; a whole shared
// library of this machine; labelled with the kind asked for and this build. The file is held open
// from its check to its load, so that what is loaded is the file that was checked, whatever its
// name leads to by then.
#pragma once

#include <string>
#include <string_view>

namespace host::modules {

class CheckedModule {
 public:
  CheckedModule(std::string path, std::string kind, int fd)
      : path_(std::move(path)), kind_(std::move(kind)), fd_(fd) {}
  CheckedModule(CheckedModule&& other) noexcept;
  CheckedModule& operator=(CheckedModule&&) = delete;
  ~CheckedModule();

 private:
  friend const void* LoadCheckedModule(CheckedModule module);
  std::string path_;
  std::string kind_;
  int fd_;
};

// Throws ModuleMissing when the file is not there or cannot be read, ModuleRefused with the line
// to show when it is not to be loaded. `kind` is the module's name, as its label says it.
CheckedModule CheckModuleFile(const std::string& path, std::string_view kind,
                              std::string_view build);

// What the checked file's flow_module() gives, once it is loaded. Throws as CheckModuleFile does.
const void* LoadCheckedModule(CheckedModule module);

}  // namespace host::modules
