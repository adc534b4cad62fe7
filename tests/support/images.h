// Reading back what the programs write: indexed PNG captures and JSON reports.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace flowtest {

struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;                            // palette indices, row-major
  std::vector<std::array<uint8_t, 3>> palette;            // 8-bit levels from PLTE
  uint32_t pixels_per_unit_x = 0, pixels_per_unit_y = 0;  // pHYs
};

IndexedImage ReadIndexedPng(const std::string& path);  // throws std::runtime_error
nlohmann::json ReadJson(const std::string& path);      // throws std::runtime_error

}  // namespace flowtest
