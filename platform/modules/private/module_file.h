// What a module's file must be before it is loaded: in a folder and a file that only their owner
// can change, owned by you or root; a whole shared library of this machine; labelled with the
// kind asked for and this build.
#pragma once

#include <string>
#include <string_view>

namespace host::modules {

// Throws ModuleMissing when the file is not there or cannot be read, ModuleRefused with the line
// to show when it is not to be loaded. `kind` is the module's name, as its label says it.
void CheckModuleFile(const std::string& path, std::string_view kind, std::string_view build);

}  // namespace host::modules
