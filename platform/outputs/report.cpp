#include "platform/outputs/report.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace pc {

void WriteReport(const std::string& path, const ExitReport& report) {
  nlohmann::json palette = nlohmann::json::array();
  for (const DacEntry& entry : report.palette) {
    palette.push_back({entry.red, entry.green, entry.blue});
  }
  const nlohmann::json json = {
      {"program", report.program}, {"exit_code", report.exit_code},
      {"frames", report.frames},   {"video_mode", report.video_mode},
      {"port60", report.port60},   {"keyboard_buffer", report.keyboard_buffer},
      {"palette", palette},
  };
  std::ofstream out(path);
  out << json.dump(2) << '\n';
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
}

}  // namespace pc
