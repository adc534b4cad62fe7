// The parts of the package that bring large libraries of their own (the window, the terminal,
// the video encoders, PNG and GIF) are modules beside the program, loaded when a run first uses
// one, so that a run maps only the libraries it uses.
#pragma once

#include <stdexcept>

namespace pc {

class ModuleMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the module `name` (flow-NAME.so in the package's module folder) gives from its
// flow_module(), loaded on first use. Throws ModuleMissing with the line to show.
const void* LoadModule(const char* name);

template <typename Entry>
const Entry& ModuleEntry(const char* name) {
  return *static_cast<const Entry*>(LoadModule(name));
}

}  // namespace pc

// Each module defines this, returning its entry.
extern "C" const void* flow_module();
