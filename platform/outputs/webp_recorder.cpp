#include "platform/outputs/webp_recorder.h"

#include <webp/mux.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/private/signal_close.h"

namespace host::outputs {

namespace {

// Measured on a minute of flow16: the fastest effort (0, 0) is a fifth larger; the slower ones
// save at most 2 % more, at half the speed or less, where this one keeps twice real time.
constexpr int LosslessMethod = 1;
constexpr float LosslessEffort = 75;

}  // namespace

WebpRecorder::WebpRecorder(OutputPlace place) : file_(std::move(place)) {
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config_) ||
      !WebPPictureInit(&pending_)) {
    throw std::runtime_error(file_.Error("this libwebp is not the one the module was built for"));
  }
  options.anim_params.loop_count = 0;  // again and again
  // No key frames: a player plays the animation from its start, and trying each frame also as a
  // key frame doubles the work.
  options.kmax = 0;
  config_.lossless = 1;
  config_.method = LosslessMethod;
  config_.quality = LosslessEffort;
  pending_.use_argb = 1;
  pending_.width = base::ScreenWidth;
  pending_.height = base::ScreenHeight;
  if (!WebPValidateConfig(&config_) || !WebPPictureAlloc(&pending_))
    throw std::runtime_error(file_.Error("out of memory"));
  encoder_ = WebPAnimEncoderNew(base::ScreenWidth, base::ScreenHeight, &options);
  if (encoder_ == nullptr) {
    WebPPictureFree(&pending_);
    throw std::runtime_error(file_.Error("out of memory"));
  }
  // Nothing is in the file before Finish: a second stop signal removes the temporary.
  ArmSignalClose(file_);
}

WebpRecorder::~WebpRecorder() {
  DisarmSignalClose();
  WebPAnimEncoderDelete(encoder_);
  WebPPictureFree(&pending_);
}

void WebpRecorder::AddFrame(const uint8_t* screen, const base::DacPalette& palette,
                            Seconds shown_at) {
  if (error_)
    return;
  if (const std::optional<int64_t> length = timeline_.Start(shown_at))
    EncodePending(*length);
  const base::ArgbPalette colours = base::ArgbColours(palette);
  for (int y = 0; y < base::ScreenHeight; ++y) {
    const uint8_t* row = screen + y * base::ScreenWidth;
    uint32_t* pixels = pending_.argb + y * pending_.argb_stride;
    for (int x = 0; x < base::ScreenWidth; ++x)
      pixels[x] = colours[row[x]];
  }
}

void WebpRecorder::EncodePending(int64_t milliseconds) {
  if (!WebPAnimEncoderAdd(encoder_, &pending_, static_cast<int>(pending_start_ms_), &config_))
    Fail();
  pending_start_ms_ += milliseconds;
}

void WebpRecorder::Finish(Seconds end) {
  // The last picture is kept however short, as the one a player stops on.
  if (!error_ && timeline_.has_pending())
    EncodePending(std::max<int64_t>(timeline_.LastLength(end), 1));
  WebPData data;
  WebPDataInit(&data);
  if (!error_ &&
      (!WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(pending_start_ms_), nullptr) ||
       !WebPAnimEncoderAssemble(encoder_, &data))) {
    Fail();
  }
  if (!error_ && !file_.Write(data.bytes, data.size))
    error_ = file_.Error(std::strerror(errno));
  WebPDataClear(&data);
  if (error_) {
    DisarmSignalClose();
    throw std::runtime_error(*error_);
  }
  // Armed until the temporary has its final name: a signal during the write removes it.
  file_.Commit();
  DisarmSignalClose();
}

void WebpRecorder::Fail() {
  if (error_)
    return;
  const char* reason = WebPAnimEncoderGetError(encoder_);
  error_ = file_.Error(reason != nullptr && *reason != '\0' ? reason : "libwebp failed");
}

}  // namespace host::outputs
