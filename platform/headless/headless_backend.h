// No display and no live keys: input comes only from the key script.
#pragma once

#include "platform/backend/backend.h"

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

}  // namespace pc
