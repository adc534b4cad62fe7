#include "platform/modules/module.h"

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "platform/modules/module_file.h"

namespace host::modules {

namespace {

// The module folder, as a path from the program's own folder: the same in the build folder as in
// the installed package.
std::filesystem::path ModuleFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    throw ModuleMissing("cannot find the program's own folder: /proc/self/exe: " + error.message());
  return program.parent_path() / FLOW_MODULE_FOLDER;
}

}  // namespace

const void* LoadModule(const char* name) {
  static std::map<std::string, const void*, std::less<>> loaded;  // each module's entry
  if (const auto found = loaded.find(name); found != loaded.end())
    return found->second;
  const std::string path =
      (ModuleFolder() / (std::string("flow-") + name + ".so")).lexically_normal();
  return loaded.emplace(name, LoadCheckedModule(CheckModuleFile(path, name, FLOW_BUILD_ID)))
      .first->second;
}

}  // namespace host::modules
