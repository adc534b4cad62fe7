#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/backend/held_keys.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/picture/screen_record.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace pc {

namespace {

// A run at full speed gives its thread a turn this often, in which the page's messages (keys, and
// that the last picture was shown) reach it.
constexpr double TurnIntervalMs = 1000.0 / 60;
// The longest turn: a wait looks at the picture again after it.
constexpr double KeyWaitMs = 50;
constexpr int MaxCodeBytes = 32;

using RgbaPixels = std::array<uint32_t, ScreenBytes>;

const char* LookName(Look look) {
  switch (look) {
    case Look::Pixels:
      return "pixels";
    case Look::Crt:
      return "crt";
    case Look::Sharp:
      break;
  }
  return "sharp";
}

class WebBackend final : public Backend {
 public:
  explicit WebBackend(const ViewOptions& view) {
    web_open(view.aspect == Aspect::Square ? 1 : 0, view.scaling == Scaling::Integer ? 1 : 0,
             LookName(view.look));
  }

  std::optional<double> DefaultSpeed() const override { return Mode13hRefreshHz; }
  bool HasLiveKeys() const override { return true; }
  bool ShowsPictures() const override { return true; }

  void Pump(KeySink& keys) override {
    std::array<char, MaxCodeBytes> code{};
    for (;;) {
      const auto event = static_cast<WebKeyEvent>(web_next_key_event(code.data(), code.size()));
      if (event == WebKeyEvent::None)
        return;
      if (event == WebKeyEvent::FocusLost) {
        held_.ReleaseAll(keys);
        continue;
      }
      const PcKey* key = PcKeyForCode(code.data());
      if (key == nullptr)
        continue;
      if (event == WebKeyEvent::Press) {
        held_.Press(keys, *key);
      } else {
        held_.Release(keys, *key);
      }
    }
  }

  bool Show(const Display& display) override {
    latest_.emplace(display);
    const bool drawn = DrawIfWanted(display);
    if (emscripten_get_now() - last_turn_ >= TurnIntervalMs)
      GiveTurn(0);
    return drawn;
  }

  void WaitUntil(KeySink& keys, const Display& display,
                 std::optional<Clock::time_point> deadline) override {
    if (record_.Changes(display).Any())
      DrawIfWanted(display);
    double milliseconds = KeyWaitMs;
    if (deadline) {
      const std::chrono::duration<double, std::milli> left = *deadline - Now();
      milliseconds = std::clamp(left.count(), 0.0, KeyWaitMs);
    }
    GiveTurn(milliseconds);
    Pump(keys);
  }

  // The canvas keeps the Screen as the program left it: its last picture.
  void Close() override {
    if (!latest_)
      return;
    record_.Forget();  // the palette may have changed since the last poll
    Draw(*latest_);
  }

 private:
  bool DrawIfWanted(const Display& display) {
    if (display.video_mode != GraphicsMode13h || !web_picture_wanted())
      return false;
    Draw(display);
    return true;
  }

  void GiveTurn(double milliseconds) {
    web_wait(milliseconds);
    last_turn_ = emscripten_get_now();
  }

  void Draw(const Display& display) {
    const ScreenChanges changes = record_.Take(display);
    if (changes.whole) {
      for (int i = 0; i < DacEntries; ++i) {
        // RGBA in memory order, as canvas image data holds it.
        colours_[i] = Dac6To8(display.palette[i].red) | Dac6To8(display.palette[i].green) << 8 |
                      Dac6To8(display.palette[i].blue) << 16 | 0xFFu << 24;
      }
    }
    for (int y = 0; y < ScreenHeight; ++y) {
      if (!changes.whole && !changes.rows[y])
        continue;
      for (int i = y * ScreenWidth; i < (y + 1) * ScreenWidth; ++i)
        pixels_[i] = colours_[display.screen[i]];
    }
    web_draw(reinterpret_cast<const uint8_t*>(pixels_.data()), static_cast<double>(display.frame),
             display.paused ? 1 : 0);
  }

  HeldKeys held_;
  std::array<uint32_t, DacEntries> colours_{};  // of the palette last drawn in
  RgbaPixels pixels_{};
  ScreenRecord record_;  // of the last picture drawn
  // What the last poll showed, for the picture left at the end.
  std::optional<Display> latest_;
  double last_turn_ = 0;
};

}  // namespace

std::unique_ptr<Backend> OpenWebBackend(const ViewOptions& view, const char*) {
  return std::make_unique<WebBackend>(view);
}

}  // namespace pc
