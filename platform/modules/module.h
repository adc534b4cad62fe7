// The parts of the package that bring large libraries of their own (the window, the terminal,
// the video encoders, PNG and GIF) are modules beside the program, loaded when a run first uses
// one, so that a run maps only the libraries it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace host::modules {

// A module that is not there, or cannot be read: the part it brings is missing from this run.
class ModuleMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A module that is there but is not to be loaded: cut short, of another kind or another build,
// or in a place others than its owner, you and root could change.
class ModuleRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The label each module carries as an ELF note, read from its file before it is loaded: its kind
// (its name) and the build it belongs to, so that a module renamed, or one of another build, is
// refused rather than called.
struct ModuleNote {
  static constexpr uint32_t Type = 0x464c4f57;
  static constexpr char Owner[] = "flow";
  static constexpr std::size_t KindBytes = 16, BuildBytes = 48;

  uint32_t name_size = sizeof Owner;
  uint32_t description_size = KindBytes + BuildBytes;
  uint32_t type = Type;
  char name[8] = "flow";
  char kind[KindBytes] = {};
  char build[BuildBytes] = {};
};

consteval ModuleNote MakeModuleNote(std::string_view kind, std::string_view build) {
  ModuleNote note;
  for (std::size_t i = 0; i < kind.size() && i + 1 < ModuleNote::KindBytes; ++i)
    note.kind[i] = kind[i];
  for (std::size_t i = 0; i < build.size() && i + 1 < ModuleNote::BuildBytes; ++i)
    note.build[i] = build[i];
  return note;
}

// In each module's source, once: its label, of the build that compiles it (FLOW_BUILD_ID).
#define FLOW_MODULE_NOTE(kind)                                    \
  [[gnu::used, gnu::section(".note.flow-module")]] alignas(       \
      4) constexpr ::host::modules::ModuleNote flow_module_note = \
      ::host::modules::MakeModuleNote(kind, FLOW_BUILD_ID)

// What the module `name` (flow-NAME.so in the package's module folder) gives from its
// flow_module(), loaded on first use once its file is checked. Throws ModuleMissing or
// ModuleRefused with the line to show.
const void* LoadModule(const char* name);

template <typename Entry>
const Entry& ModuleEntry(const char* name) {
  return *static_cast<const Entry*>(LoadModule(name));
}

// A module's libraries, for --version, or why there are none.
template <typename Entry>
std::string ModuleVersion(const char* name) {
  try {
    return ModuleEntry<Entry>(name).version();
  } catch (const ModuleMissing&) {
    return std::string("no ") + name + " module";
  } catch (const ModuleRefused&) {
    return std::string("the ") + name + " module refused";
  }
}

}  // namespace host::modules

// Each module defines this, returning its entry.
extern "C" const void* flow_module();
