// The exit codes of the stand-in itself, beside the program's own.
#pragma once

namespace base {

inline constexpr int ExitNoWindow = 1;
inline constexpr int ExitBadSetting = 2;
inline constexpr int ExitScriptOutOfKeys = 3;
inline constexpr int ExitOutputFailed = 4;

}  // namespace base
