#include "platform/terminal/private/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/backend/emergency_restore.h"
#include "platform/backend/host_wake.h"
#include "platform/base/quoted.h"
#include "platform/base/screen.h"
#include "platform/base/signals.h"
#include "platform/terminal/private/terminal_restore.h"

namespace host::terminal {

namespace {

// At most about 30 pictures a second, so that a terminal at the end of a slow link keeps up; and
// drawing takes at most a sixth of the processor: watching should not take the machine, and
// when pictures are dear (a large terminal) there are fewer.
constexpr std::chrono::microseconds MinDrawInterval{33333};
constexpr int IntervalPerDrawTime = 6;
constexpr TerminalSize SizeWhenUntold{80, 24, 0, 0};
// How long the rest of a picture may take to go out before the terminal is given back: a
// terminal that has stopped reading (a stopped ssh, a frozen pane) must not hold up the exit.
constexpr std::chrono::milliseconds GiveBackWait{250};

constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";

std::atomic<bool> resize_pending{false};

// The processor time this thread has used: what drawing costs, whatever else the host runs.
std::chrono::steady_clock::duration ThreadProcessorTime() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec));
}

void OnResize(int) {
  resize_pending.store(true);
  backend::WakeHost();
}

// A suspend (SIGTSTP) and the resume after any stop (SIGCONT), handled at the next service point.
std::atomic<bool> suspend_pending{false};
std::atomic<bool> resume_pending{false};

void OnSuspend(int) {
  suspend_pending.store(true);
  backend::WakeHost();
}

void OnResume(int) {
  resume_pending.store(true);
  backend::WakeHost();
}

// Text written to standard output or standard error while the picture is up would vanish with
// the alternate screen, so it is held until the terminal is given back.
char held_output[1 << 16];
char held_errors[1 << 16];

using EmitFunction = gchar* (*)(const ChafaTermInfo*, gchar*);

std::string Sequences(const ChafaTermInfo* info, std::initializer_list<EmitFunction> emits) {
  std::string text;
  std::array<gchar, CHAFA_TERM_SEQ_LENGTH_MAX> sequence;
  for (EmitFunction emit : emits)
    text.append(sequence.data(), emit(info, sequence.data()));
  return text;
}

}  // namespace

TerminalBackend::TerminalBackend(int fd, const termios& modes_found, TerminalAbilities abilities,
                                 backend::Aspect aspect, backend::HostEvents& events)
    : fd_(fd),
      events_(events),
      modes_found_(modes_found),
      abilities_(std::move(abilities)),
      aspect_(aspect) {
  // chafa's threads cost more processor time than they save for pictures this small.
  chafa_set_n_threads(1);
  const ChafaTermInfo* info = abilities_.term_info.get();
  KeepTerminalRestore(
      fd_, modes_found,
      Sequences(info, {chafa_term_info_emit_reset_attributes, chafa_term_info_emit_enable_wrap,
                       chafa_term_info_emit_enable_cursor}) +
          std::string(LeaveAlternateScreen));
  backend::SetEmergencyRestore(RestoreTerminal);

  std::fflush(stdout);
  std::fflush(stderr);
  std::setvbuf(stdout, held_output, _IOFBF, sizeof held_output);
  std::setvbuf(stderr, held_errors, _IOFBF, sizeof held_errors);

  base::HandleSignals({SIGWINCH}, OnResize, base::Interrupted::Restart);
  base::HandleSignals({SIGTSTP}, OnSuspend, base::Interrupted::Restart);
  base::HandleSignals({SIGCONT}, OnResume, base::Interrupted::Restart);
  TakeTerminal();
}

TerminalBackend::~TerminalBackend() {
  Close();
}

void TerminalBackend::Pump() {
  if (suspend_pending.exchange(false))
    Suspend();
  if (resume_pending.exchange(false))
    Retake();
  std::string bytes;
  std::array<char, 256> buffer;
  while (input_open_) {
    const ssize_t n = write_failed_ ? 0 : read(fd_, buffer.data(), buffer.size());
    if (n > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone (hung up, or EIO): nobody watches any more, so the run ends as
      // asked to, with its outputs.
      input_open_ = false;
      events_.StopAsked();
    } else if (errno == EAGAIN) {
      break;
    }
  }
  if (bytes.empty() && !decoder_.Deadline())
    return;
  for (const TerminalInput& input : decoder_.Decode(bytes, base::Now())) {
    if (input.key == nullptr)
      std::raise(input.signal_number);  // what the terminal would have sent but for raw mode
    else if (!cursor_.Key(*input.key, input.action, studying_))
      events_.HostKey(*input.key, input.action);
  }
}

bool TerminalBackend::ShowIfDue(const backend::ScreenState& state) {
  studying_ = state.study != nullptr;
  if (closed_ || !SendQueued() || state.video_mode != base::GraphicsMode13h)
    return false;
  const base::Clock::time_point now = base::Now();
  if (now < next_draw_)
    return false;
  if (resize_pending.exchange(false) || !picture_) {
    picture_ = std::make_unique<TerminalPicture>(abilities_, MeasureSize(), aspect_);
    record_.Forget();
  }
  const StatusLine status = Status(state);
  const std::optional<ScreenPixel> cursor = cursor_.at();
  if (!record_.Take(state).Any() && status == status_drawn_ && cursor == cursor_drawn_)
    return false;
  status_drawn_ = status;
  cursor_drawn_ = cursor;
  const base::Clock::duration processor_before = ThreadProcessorTime();
  queued_ = picture_->Draw(state.screen, state.palette, status, cursor);
  // Counted from when this picture was due rather than from now: pictures are drawn at the
  // program's frames, so counting from now would wait for every third frame of 70 a second (23
  // pictures a second) where 30 are allowed. A picture long overdue (nothing changed for a
  // while) starts the count afresh, so that no burst follows.
  const base::Clock::time_point due = now - next_draw_ < MinDrawInterval ? next_draw_ : now;
  next_draw_ =
      due + std::max<base::Clock::duration>(
                MinDrawInterval, IntervalPerDrawTime * (ThreadProcessorTime() - processor_before));
  SendQueued();
  ++pictures_shown_;
  return true;
}

void TerminalBackend::WaitUntil(const backend::ScreenState& state,
                                std::optional<base::Clock::time_point> deadline) {
  // At most a draw interval, so that a resize is drawn in time even if its wake was missed.
  base::Clock::time_point until = base::Now() + MinDrawInterval;
  if (deadline)
    until = std::min(until, *deadline);
  if (const auto key_deadline = decoder_.Deadline())
    until = std::min(until, *key_deadline);
  const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(until - base::Now()).count();
  std::array<pollfd, 2> waits{{
      {input_open_ ? fd_ : -1, static_cast<short>(POLLIN | (queued_.empty() ? 0 : POLLOUT)), 0},
      {backend::HostWakeDescriptor(), POLLIN, 0},
  }};
  poll(waits.data(), waits.size(), static_cast<int>(std::max<int64_t>(timeout, 0)));
  Pump();
  if (ShowIfDue(state))
    events_.DrewWhileWaiting();
}

void TerminalBackend::Close() {
  if (closed_)
    return;
  closed_ = true;
  GiveBack();
  signal(SIGWINCH, SIG_DFL);
  signal(SIGTSTP, SIG_DFL);
  signal(SIGCONT, SIG_DFL);
  close(fd_);
}

void TerminalBackend::TakeTerminal() {
  termios raw = modes_found_;
  cfmakeraw(&raw);
  tcsetattr(fd_, TCSANOW, &raw);
  queued_ = std::string(EnterAlternateScreen) +
            Sequences(abilities_.term_info.get(),
                      {chafa_term_info_emit_disable_cursor, chafa_term_info_emit_disable_wrap});
  SendQueued();
}

void TerminalBackend::GiveBack() {
  // The rest of the last picture first, so that the undo does not land inside one of its
  // sequences; but only for a short while.
  const base::Clock::time_point until = base::Now() + GiveBackWait;
  while (!SendQueued()) {
    pollfd ready{fd_, POLLOUT, 0};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - base::Now()).count();
    if (left <= 0 || (poll(&ready, 1, static_cast<int>(left)) < 0 && errno != EINTR))
      queued_.clear();
  }
  RestoreTerminal();
  std::fflush(stdout);
  std::fflush(stderr);
}

void TerminalBackend::Suspend() {
  GiveBack();
  signal(SIGTSTP, SIG_DFL);
  // The whole process group, as the terminal would stop it: a parent without job control (sh -c,
  // time) stops too, and the shell above it gets the terminal back. The process stops here until
  // it is continued.
  kill(0, SIGTSTP);
  base::HandleSignals({SIGTSTP}, OnSuspend, base::Interrupted::Restart);
}

void TerminalBackend::Retake() {
  RearmTerminalRestore();
  TakeTerminal();
  picture_.reset();  // the whole picture again, on whatever the screen shows now
  next_draw_ = {};
}

StatusLine TerminalBackend::Status(const backend::ScreenState& state) {
  if (!studying_) {
    cursor_.Hide();
    return {backend::HeldNote(state)};
  }
  const std::optional<ScreenPixel> at = cursor_.at();
  return StudyStatusLine(state, at ? events_.InspectPixel(at->x, at->y) : std::nullopt,
                         at.has_value());
}

TerminalSize TerminalBackend::MeasureSize() const {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0)
    return SizeWhenUntold;
  return {size.ws_col, size.ws_row, size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
}

bool TerminalBackend::SendQueued() {
  while (!queued_.empty()) {
    const ssize_t n = write(fd_, queued_.data(), queued_.size());
    if (n > 0)
      queued_.erase(0, static_cast<std::size_t>(n));
    else if (n < 0 && errno == EAGAIN)
      return false;
    else if (n == 0 || errno != EINTR) {
      queued_.clear();  // the terminal is gone
      write_failed_ = true;
    }
  }
  return true;
}

std::unique_ptr<backend::Backend> OpenTerminalBackend(const backend::BackendOpening& opening) {
  const backend::ViewOptions& view = opening.view;
  const char* path = isatty(STDOUT_FILENO) ? ttyname(STDOUT_FILENO) : nullptr;
  const std::string chosen_by(opening.video_named_by);
  if (path == nullptr) {
    throw backend::BackendUnavailable(
        chosen_by +
        "=terminal needs standard output to be a terminal; run it in one, "
        "or " +
        chosen_by + "=headless runs without a display");
  }
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  termios modes{};
  if (fd < 0 || tcgetattr(fd, &modes) != 0) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0)
      close(fd);
    throw backend::BackendUnavailable("the terminal " + base::Quoted(path) + " cannot be opened (" +
                                      reason + "); " + chosen_by +
                                      "=headless runs without a display");
  }
  return std::make_unique<TerminalBackend>(fd, modes, DetectTerminal(environ, view, chosen_by),
                                           view.aspect, opening.events);
}

}  // namespace host::terminal
