// A terminal that stops reading (a stopped ssh, a frozen pane) does not hold up the exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "child_streams.h"
#include "wait_for.h"

namespace {

TEST(StalledTerminal, TheExitGivesUpTheRestOfThePictureAfterAShortWait) {
  int terminal = -1, program_side = -1;
  winsize size{};
  size.ws_col = 300;  // large pictures, which soon fill what the terminal holds unread
  size.ws_row = 100;
  ASSERT_EQ(openpty(&terminal, &program_side, nullptr, nullptr, &size), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();
    ioctl(program_side, TIOCSCTTY, 0);
    dup2(program_side, STDIN_FILENO);
    dup2(program_side, STDOUT_FILENO);
    dup2(flowtest::DiscardedOutput(), STDERR_FILENO);
    char* const argv[] = {const_cast<char*>(PC_DEMO_PATH), nullptr};
    char* const envp[] = {
        const_cast<char*>("FLOW_VIDEO=terminal"), const_cast<char*>("FLOW_KEYS=60:Esc,61:A"),
        const_cast<char*>("FLOW_SPEED=max"),      const_cast<char*>("TERM=xterm-256color"),
        const_cast<char*>("COLORTERM=truecolor"), nullptr};
    execve(PC_DEMO_PATH, argv, envp);
    _exit(127);
  }
  close(program_side);
  // Nothing is ever read from `terminal`.
  int status = 0;
  const ::testing::AssertionResult ended =
      flowtest::WaitFor("the program to end without the terminal reading what it wrote",
                        [&] { return waitpid(child, &status, WNOHANG) != 0; });
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  close(terminal);
  ASSERT_TRUE(ended);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
