// No display and no live keys: input comes only from the key script.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace host::headless {

class HeadlessBackend final : public backend::Backend {
 public:
  void Pump() override {}
  bool ShowIfDue(const backend::ScreenState&) override { return false; }
  // Only a signal can end the wait early.
  void WaitUntil(const backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override;
  void Close() override {}
};

// FLOW_VIDEO=headless: always opens.
std::unique_ptr<backend::Backend> OpenHeadlessBackend(const backend::BackendOpening& opening);

}  // namespace host::headless
