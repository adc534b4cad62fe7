// The console reporter's options for the benchmarks' own reporters, which Google Benchmark does
// not fit to the output as it does its default one: colour only on a terminal, so that output
// kept in a file or read through a pipe stays plain text.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace flowbench {

inline benchmark::ConsoleReporter::OutputOptions ConsoleOutput() {
  return isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                               : benchmark::ConsoleReporter::OO_Tabular;
}

}  // namespace flowbench
