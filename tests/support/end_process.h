// Ending a process the test started, or that runs for it, without waiting for ever.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>

namespace flowtest {

// Gives the process `pid`, already asked to end, `limit` to do so, then kills it (SIGKILL) and
// waits for that; reaps it when it is the test's child. Fails when it had to be killed.
::testing::AssertionResult EndProcess(pid_t pid,
                                      std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace flowtest
