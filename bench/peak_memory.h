// A program's own peak resident memory. The peak that wait4 reports for a child is at least that
// of the process it was started from: posix_spawn's child shares its parent's memory until its
// exec, and the peak is kept across the exec.
#pragma once

#include <cstdint>
#include <optional>

namespace flowbench {

// Runs the program at `path` once with `arguments` and `environment` (each ending with nullptr)
// and reads its peak resident set as it exits. None when it could not be run, or did not end
// with exit code 0.
std::optional<uint64_t> PeakResidentBytes(const char* path, char* const arguments[],
                                          char* const environment[]);

}  // namespace flowbench
