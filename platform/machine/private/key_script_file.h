// FLOW_KEYS=@PATH: a script longer than the environment takes, from a file.
#pragma once

#include <string>
#include <string_view>

namespace host::machine {

// The text of the key script file `path`, in which line breaks separate like spaces; throws
// settings::SettingError naming the setting by `name` when it cannot be read.
std::string ReadKeyScriptFile(std::string_view name, const std::string& path);

}  // namespace host::machine
