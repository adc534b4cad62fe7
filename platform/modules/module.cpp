#include "platform/modules/module.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "platform/base/quoted.h"
#include "platform/modules/private/module_file.h"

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
  CheckModuleFile(path, name, FLOW_BUILD_ID);
  // A module's own copies of the program's code give way to the program's, which is exported.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    throw ModuleMissing(std::string("cannot load the ") + name +
                        " module: " + base::Escaped(dlerror()) +
                        " (install the package again, or build the target flow-" + name + ")");
  }
  const auto entry = reinterpret_cast<const void* (*)()>(dlsym(module, "flow_module"));
  if (entry == nullptr) {
    throw ModuleRefused(std::string("cannot load the ") + name + " module: " + base::Quoted(path) +
                        " has no flow_module; install the package again");
  }
  return loaded.emplace(name, entry()).first->second;
}

}  // namespace host::modules
