/*
 * Keeps one status line up to date on a terminal. Poll decides when a new line is due, builds it
 * and fits it to the width; Clear and End take it away, and Say does their writing. The file-level
 * line_shown and line_terminal repeat what the object knows, so that the static ClearAtSignal can
 * work without one. With terminal_ at -1 no line is ever shown, which also keeps Clear and End
 * silent.
 */
#include "platform/outputs/progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>

#include "platform/base/quoted.h"
#include "platform/base/signals.h"
#include "platform/base/text.h"

namespace host::outputs {

namespace {

using namespace std::chrono_literals;

constexpr base::Clock::duration QuietStart = 2s;  // a short run says nothing
constexpr base::Clock::duration UpdateEvery =
    250ms;  // often enough to watch, seldom enough to read
constexpr std::size_t UnknownWidth = 80;

// Back to the line's start and erased to its end.
constexpr char ClearLine[] = "\r\033[K";

// Whether a line is on the terminal, for the signal handler, which cannot reach the object.
std::atomic<bool> line_shown{false};
int line_terminal = -1;
// The terminal was resized since its width was last read.
std::atomic<bool> resized{true};

void OnResize(int) {
  resized.store(true);
}

std::size_t WidthOf(int terminal) {
  winsize size{};
  // A terminal that does not know its size can answer with 0 columns, so 0 counts as unknown too.
  if (ioctl(terminal, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
    return UnknownWidth;
  return size.ws_col;
}

}  // namespace

Progress::Progress(std::string program, std::optional<uint64_t> last_frame,
                   std::optional<std::string> recording, int terminal)
    : terminal_(isatty(terminal) == 1 ? terminal : -1),
      program_(std::move(program)),
      last_frame_(last_frame),
      next_update_(base::Now() + QuietStart),
      last_update_(base::Now()) {
  if (recording)
    recording_ = base::Escaped(*recording);
  if (terminal_ < 0)
    return;
  // Set before Poll can raise line_shown, so ClearAtSignal finds a descriptor here whenever it has
  // a line to clear.
  line_terminal = terminal_;
  base::HandleSignals({SIGWINCH}, OnResize, base::Interrupted::Restart);
  // Makes the first line read the width, as columns_ is still 0.
  resized.store(true);
}

void Progress::Poll(uint64_t frame, std::optional<uint64_t> recorded_bytes) {
  if (terminal_ < 0)
    return;
  const base::Clock::time_point now = base::Now();
  if (now < next_update_)
    return;
  // The flag is lowered before the width is read: a resize during the read raises it again, and
  // the next line reads the new width.
  if (resized.exchange(false))
    columns_ = WidthOf(terminal_);
  // The rate covers only the time since the last line, or since construction for the first: 18
  // frames in 0.25 s give 72. Adding 0.5 below rounds to the nearest whole number.
  const double seconds = std::chrono::duration<double>(now - last_update_).count();
  const double per_second = seconds > 0 ? (frame - last_update_frame_) / seconds : 0;
  std::string line = program_ + ": frame " + std::to_string(frame);
  if (last_frame_)
    line += " of " + std::to_string(*last_frame_);
  line += ", " + std::to_string(static_cast<uint64_t>(per_second + 0.5)) + " frames a second";
  if (recording_ && recorded_bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(*recorded_bytes) / 1e6);
    line += ", " + *recording_ + " " + size + " so far";
  } else if (recording_) {
    line += ", into " + *recording_;
  }
  // ClearLine goes on after the fitting, since its bytes take up no columns.
  Say(ClearLine + base::FittedToWidth(line, columns_));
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
  Say(ClearLine);
  shown_ = false;
  line_shown.store(false);
}

void Progress::ClearAtSignal() {
  // The exchange lets the line be cleared once only, even if this is called again.
  if (!line_shown.exchange(false))
    return;
  // Nothing more can be done for a terminal that takes nothing.
  [[maybe_unused]] const ssize_t written = write(line_terminal, ClearLine, sizeof ClearLine - 1);
}

void Progress::End(const std::vector<std::string>& files) {
  Clear();
  // Tests said_, not shown_, which Clear has just reset. A run too short to have shown a line
  // names no files either.
  if (!said_ || files.empty())
    return;
  std::string line = program_ + ": wrote ";
  for (std::size_t i = 0; i < files.size(); ++i)
    line += (i == 0 ? "" : ", ") + base::Escaped(files[i]);
  Say(line + "\n");
}

// A write may take only part of the text, so the rest is sent from `done` on; one interrupted by a
// signal is tried again.
void Progress::Say(const std::string& text) const {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(terminal_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;  // a terminal that takes nothing
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace host::outputs
