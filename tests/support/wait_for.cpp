#include "wait_for.h"

#include <string>
#include <thread>

namespace flowtest {

namespace {

// What is waited for happens in another process, which tells nothing: it is looked for again
// this often, until it happens or the limit passes.
constexpr std::chrono::milliseconds CheckInterval{10};

}  // namespace

::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "waited " << limit.count() << " ms for " << what << ", in vain";
    }
    std::this_thread::sleep_for(CheckInterval);  // bounded by the event: see CheckInterval
  }
  return ::testing::AssertionSuccess();
}

}  // namespace flowtest
