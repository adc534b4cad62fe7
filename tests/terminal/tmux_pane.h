// A program run in a terminal: one tmux pane on a private tmux server, which the test reads and
// types into.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace flowtest {

class TmuxPane {
 public:
  // Starts `sh -c command` in a pane of the given size. FLOW_ variables of the test's own
  // environment are left out.
  TmuxPane(const std::string& command, int columns, int rows);
  ~TmuxPane();  // ends the server and what runs in it
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Capture() const;  // the visible screen, with colours as SGR sequences
  std::string Format(
      const std::string& format) const;  // a tmux format of the pane, e.g. "#{cursor_flag}"
  void SendKeys(const std::vector<std::string>& keys) const;  // tmux key names
  void Resize(int columns, int rows) const;
  // From now on, copies all the program writes to the pane into the file at `path`.
  void CopyOutputTo(const std::string& path) const;

  // Captures until `done` holds for the capture or `timeout` has passed; the last capture.
  std::string CaptureUntil(const std::function<bool(const std::string&)>& done,
                           std::chrono::seconds timeout = std::chrono::seconds(30)) const;

 private:
  std::string Tmux(const std::string& arguments) const;
  std::string socket_;  // the server's own, in a folder of the test's
  pid_t server_ = -1;
};

std::string ShellQuote(const std::string& text);

}  // namespace flowtest
