// The built programs that the robustness tests run, one parameter each.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace flowtest {

inline std::vector<std::string> Programs() {
  return {FLOW32_PATH, FLOW16_PATH};
}

inline std::string ProgramName(const ::testing::TestParamInfo<std::string>& info) {
  return std::filesystem::path(info.param).filename().string();
}

}  // namespace flowtest
