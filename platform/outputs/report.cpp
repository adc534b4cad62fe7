#include "platform/outputs/report.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/outputs/output_file.h"

namespace pc {

void WriteReport(const std::string& path, const ExitReport& report) {
  nlohmann::json palette = nlohmann::json::array();
  for (const DacEntry& entry : report.palette) {
    palette.push_back({entry.red, entry.green, entry.blue});
  }
  const nlohmann::json json = {
      {"program", report.program},
      {"exit_code", report.exit_code},
      {"frames", report.frames},
      {"pictures_shown", report.pictures_shown},
      {"video_mode", report.video_mode},
      {"port60", report.port60},
      {"keyboard_buffer", report.keyboard_buffer},
      {"palette", palette},
      {"restarts", report.restarted_after.size()},
      {"restarted_after", report.restarted_after},
  };
  const std::string text = json.dump(2) + '\n';
  OutputFile out(path);
  if (!out.Write(text.data(), text.size()))
    throw out.WriteFailed(errno);
  out.Commit();
}

}  // namespace pc
