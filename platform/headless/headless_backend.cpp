/*
 * Waits without a display by sleeping in poll() on the host's wake descriptor until it becomes
 * readable or the deadline passes.
 */
#include "platform/headless/headless_backend.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend/host_wake.h"

namespace host::headless {

std::unique_ptr<backend::Backend> OpenHeadlessBackend(const backend::BackendOpening&) {
  return std::make_unique<HeadlessBackend>();
}

void HeadlessBackend::WaitUntil(const backend::ScreenState&,
                                std::optional<base::Clock::time_point> deadline) {
  if (!deadline)
    return;  // no key can come: the caller never waits for one here
  // Rounded up: 0.4 ms left becomes 1, where truncation would give 0 and return before the
  // deadline.
  const auto remaining =
      std::chrono::ceil<std::chrono::milliseconds>(*deadline - base::Now()).count();
  if (remaining <= 0)
    return;
  pollfd wake{backend::HostWakeDescriptor(), POLLIN, 0};
  poll(&wake, 1, static_cast<int>(std::min<int64_t>(remaining, INT32_MAX)));
}

}  // namespace host::headless
