// Any environment text: the settings either read or end in a SettingError, nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> variables;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    variables.push_back(text.substr(start, end - start));
  }
  variables.push_back(text.substr(start));
  std::vector<const char*> environment;
  for (std::string& variable : variables) {
    environment.push_back(variable.c_str());
  }
  environment.push_back(nullptr);
  try {
    pc::ReadSettings(environment.data());
  } catch (const pc::SettingError&) {
  }
  return 0;
}
