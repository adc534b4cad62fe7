#include "wait_for.h"

#include <string>
#include <thread>

namespace flowtest {

::testing::AssertionResult WaitFor(std::string_view what, const std::function<bool()>& done,
                                   std::chrono::milliseconds limit,
                                   std::chrono::milliseconds interval) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "waited " << limit.count() << " ms for " << what << ", in vain";
    }
    // What is waited for happens in another process, which tells nothing: it is looked for again
    // after a while, until it happens or the limit passes.
    std::this_thread::sleep_for(interval);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace flowtest
