#include "platform/headless/headless_backend.h"

#include <poll.h>

#include <algorithm>
#include <cstdint>

#include "platform/backend/host_wake.h"

namespace pc {

std::unique_ptr<Backend> OpenHeadlessBackend(const BackendOpening&) {
  return std::make_unique<HeadlessBackend>();
}

void HeadlessBackend::WaitUntil(const ScreenState&, std::optional<Clock::time_point> deadline) {
  if (!deadline)
    return;  // no key can come: the caller never waits for one here
  const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Now()).count();
  if (remaining <= 0)
    return;
  pollfd wake{HostWakeDescriptor(), POLLIN, 0};
  poll(&wake, 1, static_cast<int>(std::min<int64_t>(remaining, INT32_MAX)));
}

}  // namespace pc
