// A short name for a whole Screen, so that a table of expected frames fits in a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flowtest {

std::string Sha256Hex(const std::vector<uint8_t>& bytes);  // 64 lower-case hexadecimal digits

}  // namespace flowtest
