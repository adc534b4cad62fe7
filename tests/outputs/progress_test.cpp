// The progress line on its own, on a pseudo-terminal of a width the test sets and a clock it
// moves: when it is said, how it fits the width, what it escapes, and the line at the end.
#include "platform/outputs/progress.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "manual_clock.h"

namespace {

using namespace std::chrono_literals;

class PseudoTerminal {
 public:
  explicit PseudoTerminal(int columns) {
    main_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(main_);
    unlockpt(main_);
    side_ = open(ptsname(main_), O_RDWR | O_NOCTTY);
    termios modes{};
    tcgetattr(side_, &modes);
    cfmakeraw(&modes);  // the bytes as written
    tcsetattr(side_, TCSANOW, &modes);
    Resize(columns);
  }
  ~PseudoTerminal() {
    close(side_);
    close(main_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int fd() const { return side_; }
  void Resize(int columns) const {
    const winsize size{24, static_cast<unsigned short>(columns), 0, 0};
    ioctl(main_, TIOCSWINSZ, &size);
  }
  // What was written since the last call: all that arrives until a moment passes with nothing.
  std::string Written() const {
    std::string text;
    pollfd ready{main_, POLLIN, 0};
    while (poll(&ready, 1, 100) == 1) {
      char bytes[4096];
      const ssize_t n = read(main_, bytes, sizeof bytes);
      if (n <= 0)
        break;
      text.append(bytes, static_cast<std::size_t>(n));
    }
    return text;
  }

 private:
  int main_ = -1;
  int side_ = -1;
};

constexpr char Clear[] = "\r\033[K";

TEST(Progress, SaysNothingForTwoSecondsThenHowFarTheRunIsFourTimesASecond) {
  flowtest::ManualClock clock;
  const PseudoTerminal terminal(200);
  host::outputs::Progress progress("flow32", 1401, "/tmp/run.gif", terminal.fd());
  progress.Poll(100, 10'000);
  clock.Advance(1999ms);
  progress.Poll(139, 10'000);
  EXPECT_EQ(terminal.Written(), "");
  clock.Advance(1ms);
  progress.Poll(140, 123'456);
  EXPECT_EQ(terminal.Written(),
            std::string(Clear) +
                "flow32: frame 140 of 1401, 70 frames a second, /tmp/run.gif 0.1 MB so far");
  clock.Advance(249ms);
  progress.Poll(150, 130'000);
  EXPECT_EQ(terminal.Written(), "");
  clock.Advance(1ms);
  progress.Poll(175, 2'500'000);
  EXPECT_EQ(terminal.Written(),
            std::string(Clear) +
                "flow32: frame 175 of 1401, 140 frames a second, /tmp/run.gif 2.5 MB so far");
  progress.End({"/tmp/run.gif", "/tmp/report.json"});
  EXPECT_EQ(terminal.Written(),
            std::string(Clear) + "flow32: wrote /tmp/run.gif, /tmp/report.json\n");
}

TEST(Progress, TheLineFitsTheWidthReadAgainWhenTheTerminalIsResized) {
  flowtest::ManualClock clock;
  const PseudoTerminal terminal(40);
  // A recording that says nothing of its size until it is written.
  host::outputs::Progress progress("flow16", std::nullopt, "run.webp", terminal.fd());
  clock.Advance(2s);
  progress.Poll(140, std::nullopt);
  // 39 columns: one short of the last, where a terminal would wrap.
  EXPECT_EQ(terminal.Written(), std::string(Clear) + "flow16: frame 140, 70 frames a secon...");
  terminal.Resize(30);
  raise(SIGWINCH);
  clock.Advance(250ms);
  progress.Poll(150, std::nullopt);
  EXPECT_EQ(terminal.Written(), std::string(Clear) + "flow16: frame 150, 40 fram...");
  terminal.Resize(80);
  raise(SIGWINCH);
  clock.Advance(250ms);
  progress.Poll(160, std::nullopt);
  EXPECT_EQ(terminal.Written(),
            std::string(Clear) + "flow16: frame 160, 40 frames a second, into run.webp");
}

TEST(Progress, WhatItEchoesIsEscapedAndCharactersBeyondAsciiCountTwice) {
  flowtest::ManualClock clock;
  const PseudoTerminal terminal(60);
  const std::string title = "\033]0;owned\a.gif";
  host::outputs::Progress progress("flow32", std::nullopt, "\xc3\xa9t\xc3\xa9" + title,
                                   terminal.fd());
  clock.Advance(2s);
  progress.Poll(140, 0);
  // "été" is three characters, five columns as counted: the line is cut at 56 of 59.
  EXPECT_EQ(terminal.Written(), std::string(Clear) +
                                    "flow32: frame 140, 70 frames a second, \xc3\xa9t\xc3\xa9"
                                    "\\x1b]0;owned...");
  progress.End({title});
  EXPECT_EQ(terminal.Written(), std::string(Clear) + "flow32: wrote \\x1b]0;owned\\x07.gif\n");
}

TEST(Progress, WhereTheOutputIsNoTerminalNothingIsSaid) {
  flowtest::ManualClock clock;
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK), 0);
  host::outputs::Progress progress("flow32", 1401, "run.gif", pipe_ends[1]);
  clock.Advance(3s);
  progress.Poll(200, 1000);
  progress.End({"run.gif"});
  char byte;
  EXPECT_EQ(read(pipe_ends[0], &byte, 1), -1);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
