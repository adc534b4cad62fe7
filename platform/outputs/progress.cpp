#include "platform/outputs/progress.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace pc {

namespace {

using namespace std::chrono_literals;

constexpr Clock::duration QuietStart = 2s;      // a short run says nothing
constexpr Clock::duration UpdateEvery = 250ms;  // often enough to watch, seldom enough to read

// Back to the line's start and erased to its end.
constexpr char ClearLine[] = "\r\033[K";

// Whether a line is on the terminal, for the signal handler, which cannot reach the object.
std::atomic<bool> line_shown{false};

}  // namespace

Progress::Progress(std::string program, std::optional<uint64_t> last_frame,
                   std::optional<std::string> recording)
    : enabled_(isatty(STDERR_FILENO) == 1),
      program_(std::move(program)),
      last_frame_(last_frame),
      recording_(std::move(recording)),
      start_(Now()),
      next_update_(start_ + QuietStart),
      last_update_(start_) {}

void Progress::Poll(uint64_t frame, uint64_t recorded_bytes) {
  if (!enabled_)
    return;
  const Clock::time_point now = Now();
  if (now < next_update_)
    return;
  const double seconds = std::chrono::duration<double>(now - last_update_).count();
  const double per_second = seconds > 0 ? (frame - last_update_frame_) / seconds : 0;
  std::string line = program_ + ": frame " + std::to_string(frame);
  if (last_frame_)
    line += " of " + std::to_string(*last_frame_);
  line += ", " + std::to_string(static_cast<uint64_t>(per_second + 0.5)) + " frames a second";
  if (recording_) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(recorded_bytes) / 1e6);
    line += ", " + *recording_ + " " + size + " so far";
  }
  std::fprintf(stderr, "%s%s", ClearLine, line.c_str());
  std::fflush(stderr);
  shown_ = true;
  line_shown.store(true);
  said_ = true;
  last_update_ = now;
  last_update_frame_ = frame;
  next_update_ = now + UpdateEvery;
}

void Progress::Clear() {
  if (!shown_)
    return;
  std::fputs(ClearLine, stderr);
  shown_ = false;
  line_shown.store(false);
}

void Progress::ClearAtSignal() {
  if (!line_shown.exchange(false))
    return;
  // Nothing more can be done for a terminal that takes nothing.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, ClearLine, sizeof ClearLine - 1);
}

void Progress::End(const std::vector<std::string>& files) {
  Clear();
  if (!said_ || files.empty())
    return;
  std::string line = program_ + ": wrote ";
  for (std::size_t i = 0; i < files.size(); ++i)
    line += (i == 0 ? "" : ", ") + files[i];
  std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace pc
