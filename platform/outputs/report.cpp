/*
 * Builds the whole report in memory, then writes it through an OutputFile, so the final name
 * changes only at Commit.
 */
#include "platform/outputs/private/report.h"

#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/outputs/output_file.h"

namespace host::outputs {

void WriteReport(const OutputPlace& place, const ExitReport& report) {
  nlohmann::json palette = nlohmann::json::array();
  for (const base::DacEntry& entry : report.palette) {
    palette.push_back({entry.red, entry.green, entry.blue});
  }
  // Two parallel arrays: the same index in both describes the same restart.
  nlohmann::json restarted_after = nlohmann::json::array();
  nlohmann::json restarted_by = nlohmann::json::array();
  for (const Restart& restart : report.restarts) {
    restarted_after.push_back(restart.after_frame);
    restarted_by.push_back(restart.rule);
  }
  // This json type keeps its keys sorted, so the file lists them alphabetically, not in the order
  // here.
  const nlohmann::json json = {
      {"program", report.program},
      {"exit_code", report.exit_code},
      {"frames", report.frames},
      {"pictures_shown", report.pictures_shown},
      {"video_mode", report.video_mode},
      {"port60", report.port60},
      {"keyboard_buffer", report.keyboard_buffer},
      {"palette", palette},
      {"restarts", report.restarts.size()},
      {"restarted_after", restarted_after},
      {"restarted_by", restarted_by},
  };
  const std::string text = json.dump(2) + '\n';
  OutputFile out(place);
  // errno is read straight after the failed Write, before another call can change it. The throw
  // skips Commit, so the destructor removes the temporary.
  if (!out.Write(text.data(), text.size()))
    throw out.WriteFailed(errno);
  out.Commit();
}

}  // namespace host::outputs
