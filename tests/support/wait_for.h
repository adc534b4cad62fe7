// Waiting for what a test expects to happen: a file written, a window shown, a process ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace flowtest {

// Checks `done`, `interval` apart, until it holds or `limit` has passed, far above what it needs on
// a busy machine. The failure says what was waited for, and for how long.
::testing::AssertionResult WaitFor(
    std::string_view what, const std::function<bool()>& done,
    std::chrono::milliseconds limit = std::chrono::seconds(30),
    std::chrono::milliseconds interval = std::chrono::milliseconds(10));

}  // namespace flowtest
