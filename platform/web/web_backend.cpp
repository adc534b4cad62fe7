#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/picture/glow.h"
#include "platform/picture/screen_record.h"
#include "platform/web/private/look_tables.h"
#include "platform/web/private/web_host.h"
#include "platform/web/private/web_study.h"
#include "platform/web/web_keys.h"

namespace host::web {

namespace {

// A run at full speed gives its thread a turn this often, in which the page's messages (keys, and
// that the last picture was shown) reach it.
constexpr double TurnIntervalMs = 1000.0 / 60;
// The longest turn: a wait looks at the picture again after it.
constexpr double KeyWaitMs = 50;
constexpr int MaxCodeBytes = 32;

using RgbaPixels = std::array<uint32_t, base::ScreenBytes>;

class WebBackend final : public backend::Backend {
 public:
  WebBackend(const backend::ViewOptions& view, backend::HostEvents& events)
      : events_(events), study_(events) {
    web_open(view.aspect == backend::Aspect::Square ? 1 : 0,
             view.scaling == backend::Scaling::Integer ? 1 : 0,
             backend::LookWord(view.look).data());
  }

  void Pump() override {
    // Study mode runs ahead without a picture, and hears the page only in turns given here.
    if (emscripten_get_now() - last_turn_ >= TurnIntervalMs)
      GiveTurn(0);
    study_.Hear();
    std::array<char, MaxCodeBytes> code{};
    for (;;) {
      const auto event = static_cast<WebKeyEvent>(web_next_key_event(code.data(), code.size()));
      if (event == WebKeyEvent::None)
        return;
      if (event == WebKeyEvent::FocusLost) {
        events_.KeysLost();
        continue;
      }
      const base::PcKey* key = PcKeyForCode(code.data());
      if (key == nullptr)
        continue;
      const bool study = event == WebKeyEvent::StudyPress || event == WebKeyEvent::StudyRelease;
      const base::KeyAction action = event == WebKeyEvent::Press || event == WebKeyEvent::StudyPress
                                         ? base::KeyAction::Press
                                         : base::KeyAction::Release;
      if (study)
        events_.StudyControl(*key, action);
      else
        events_.HostKey(*key, action);
    }
  }

  bool ShowIfDue(const backend::ScreenState& state) override {
    latest_.emplace(state);
    if (web_hashes_wanted() != 0)
      web_frame_screen(state.screen, static_cast<double>(state.frame));
    study_.Tend(state);
    const bool drawn = DrawIfWanted(state);
    if (emscripten_get_now() - last_turn_ >= TurnIntervalMs)
      GiveTurn(0);
    return drawn;
  }

  void WaitUntil(const backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override {
    study_.Tend(state);
    if (record_.Changes(state).Any() || LookTablesDue() || study_.OverlayDue(state))
      DrawIfWanted(state);
    double milliseconds = KeyWaitMs;
    if (deadline) {
      const std::chrono::duration<double, std::milli> left = *deadline - base::Now();
      milliseconds = std::clamp(left.count(), 0.0, KeyWaitMs);
    }
    GiveTurn(milliseconds);
    Pump();
  }

  // The canvas keeps the Screen as the program left it: its last picture.
  void Close() override {
    if (!latest_)
      return;
    record_.Forget();  // the palette may have changed since the last poll
    Draw(*latest_);
  }

 private:
  bool DrawIfWanted(const backend::ScreenState& state) {
    if (state.video_mode != base::GraphicsMode13h || !web_picture_wanted())
      return false;
    Draw(state);
    return true;
  }

  void GiveTurn(double milliseconds) {
    web_wait(milliseconds);
    last_turn_ = emscripten_get_now();
  }

  // The page shows the sharp or crt look (which it may choose at any time) at a size it has no
  // tables for, or no longer shows either (0 by 0).
  bool LookTablesDue() const {
    const LookTables wanted = WantedTables();
    return wanted.width != tables_.width || wanted.height != tables_.height ||
           wanted.look != tables_.look;
  }

  // The size and look of the tables the page wants, without their contents.
  static LookTables WantedTables() {
    LookTables wanted;
    int crt = 0;
    web_picture_size(&wanted.width, &wanted.height, &crt);
    wanted.look = crt != 0 ? backend::Look::Crt : backend::Look::Sharp;
    if (wanted.width <= 0 || wanted.height <= 0)
      wanted = {};
    return wanted;
  }

  void SendLookTables() {
    const LookTables wanted = WantedTables();
    glow_rgba_.clear();  // made again from the pc::Screen as it is now
    if (wanted.width == 0) {
      tables_ = {};
      return;
    }
    tables_ = MakeLookTables(wanted.look, wanted.width, wanted.height);
    web_look_tables(tables_.width, tables_.height, tables_.scanlines ? 1 : 0,
                    tables_.columns.data(), tables_.rows.data(), tables_.encoded.data(),
                    static_cast<int>(tables_.encoded.size()));
  }

  // The glow of the crt look's picture, as the shader reads it; null where there is none.
  const uint16_t* CrtGlow(const backend::ScreenState& state,
                          const picture::ScreenChanges& changes) {
    if (!tables_.scanlines)
      return nullptr;
    if (changes.Any() || glow_rgba_.empty()) {
      glow_maker_.Make(state.screen, picture::LinearColours(base::ArgbColours(state.palette)),
                       glow_);
      glow_rgba_.resize(glow_.size() * 4);
      for (std::size_t i = 0; i < glow_.size(); ++i) {
        for (int c = 0; c < 4; ++c)
          glow_rgba_[i * 4 + c] = static_cast<uint16_t>(glow_[i] >> (16 * c));
      }
    }
    return glow_rgba_.data();
  }

  void Draw(const backend::ScreenState& state) {
    if (LookTablesDue())
      SendLookTables();
    const picture::ScreenChanges changes = record_.Take(state);
    if (changes.whole) {
      const base::Rgb8Palette levels = base::DacColours(state.palette);
      for (int i = 0; i < base::DacEntries; ++i) {
        // RGBA in memory order, as canvas image data holds it.
        colours_[i] = levels[i].red | levels[i].green << 8 | levels[i].blue << 16 | 0xFFu << 24;
      }
    }
    for (int y = 0; y < base::ScreenHeight; ++y) {
      if (!changes.whole && !changes.rows[y])
        continue;
      for (int i = y * base::ScreenWidth; i < (y + 1) * base::ScreenWidth; ++i)
        pixels_[i] = colours_[state.screen[i]];
    }
    web_draw(reinterpret_cast<const uint8_t*>(pixels_.data()), CrtGlow(state, changes),
             study_.OverlayPicture(state), static_cast<double>(state.frame), state.paused ? 1 : 0);
  }

  backend::HostEvents& events_;
  WebStudy study_;
  LookTables tables_;  // those the page has
  picture::Glow glow_maker_;
  picture::GlowLight glow_;
  std::vector<uint16_t> glow_rgba_;
  std::array<uint32_t, base::DacEntries> colours_{};  // of the palette last drawn in
  RgbaPixels pixels_{};
  picture::ScreenRecord record_;  // of the last picture drawn
  // What the last poll showed, for the picture left at the end.
  std::optional<backend::ScreenState> latest_;
  double last_turn_ = 0;
};

}  // namespace

std::unique_ptr<backend::Backend> OpenWebBackend(const backend::BackendOpening& opening) {
  return std::make_unique<WebBackend>(opening.view, opening.events);
}

}  // namespace host::web
