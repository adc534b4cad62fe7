#include "tmux_pane.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "end_process.h"
#include "run_program.h"
#include "wait_for.h"

namespace flowtest {

// Within single quotes only the quote itself is special, so it is written as close, escaped quote,
// reopen: it's becomes 'it'\''s'. Empty text becomes '', still one argument.
std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

TmuxPane::TmuxPane(const std::string& command, int columns, int rows)
    : socket_(MakeTempDir() + "/tmux") {
  const std::string without_flow_settings =
      "for v in $(env | sed -n 's/^\\(FLOW_[A-Za-z0-9_]*\\)=.*/\\1/p'); do unset \"$v\"; done; ";
  // An empty configuration of its own, so that no user's or system's one changes the pane.
  const std::string configuration = socket_ + ".conf";
  std::ofstream{configuration};
  Tmux("-f " + configuration + " new-session -d -x " + std::to_string(columns) + " -y " +
       std::to_string(rows) + " " +
       ShellQuote("sh -c " + ShellQuote(without_flow_settings + command)));
  server_ = static_cast<pid_t>(std::stol(Format("#{pid}")));
}

TmuxPane::~TmuxPane() {
  // The server leaves its socket behind, in a folder removed when the test process ends.
  std::system(("tmux -S " + ShellQuote(socket_) + " kill-server 2>/dev/null").c_str());
  // kill-server only asks; the server hangs up its panes on its way out.
  static_cast<void>(EndProcess(server_));
}

std::string TmuxPane::Tmux(const std::string& arguments) const {
  const std::string command = "env -u TMUX tmux -S " + ShellQuote(socket_) + " " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    throw std::runtime_error("cannot run " + command);
  std::string out;
  char buffer[4096];
  std::size_t n;
  // Reads to the end before pclose, so the command cannot be stuck on a full pipe.
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  if (pclose(pipe) != 0)
    throw std::runtime_error(command + " failed");
  return out;
}

std::string TmuxPane::Capture() const {
  // -e keeps the colours and -N the trailing spaces, without which painted blank cells at a line's
  // end would be lost.
  return Tmux("capture-pane -p -e -N");
}

std::string TmuxPane::Format(const std::string& format) const {
  std::string value = Tmux("display-message -p " + ShellQuote(format));
  if (!value.empty() && value.back() == '\n')
    value.pop_back();
  return value;
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::string arguments = "send-keys";
  for (const std::string& key : keys)
    arguments += " " + ShellQuote(key);
  Tmux(arguments);
}

void TmuxPane::Resize(int columns, int rows) const {
  Tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

void TmuxPane::CopyOutputTo(const std::string& path) const {
  Tmux("pipe-pane -O " + ShellQuote("cat > " + ShellQuote(path)));
}

std::string TmuxPane::CaptureUntil(const std::function<bool(const std::string&)>& done,
                                   std::chrono::seconds timeout) const {
  std::string capture;
  // The caller judges the capture it is given, and says what it waited for.
  static_cast<void>(WaitFor(
      "the pane to show what was waited for",
      [&] {
        capture = Capture();
        return done(capture);
      },
      timeout, std::chrono::milliseconds(50)));  // each capture is a run of tmux
  return capture;
}

}  // namespace flowtest
