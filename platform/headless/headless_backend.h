// No display and no live keys: input comes only from the key script.
#pragma once

#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"

namespace pc {

class HeadlessBackend final : public Backend {
 public:
  std::optional<double> DefaultSpeed() const override { return std::nullopt; }
  bool HasLiveKeys() const override { return false; }
  bool ShowsPictures() const override { return false; }
  void Pump(KeySink&) override {}
  bool Show(const Display&) override { return false; }
  // Only a signal can end the wait early.
  void WaitUntil(KeySink& keys, const Display& display,
                 std::optional<Clock::time_point> deadline) override;
  void Close() override {}
};

// FLOW_VIDEO=headless: always opens.
std::unique_ptr<Backend> OpenHeadlessBackend(const ViewOptions& view, const char* program_name);

}  // namespace pc
