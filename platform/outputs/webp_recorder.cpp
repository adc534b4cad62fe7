#include "platform/outputs/webp_recorder.h"

#include <webp/mux.h>

#include <array>
#include <cerrno>
#include <cstdio>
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

WebpRecorder::WebpRecorder(OutputPlace place, settings::RecordSize size)
    : file_(std::move(place)), block_(BlockAt(size)) {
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
  pending_.width = base::ScreenWidth * block_.width;
  pending_.height = base::ScreenHeight * block_.height;
  if (!WebPValidateConfig(&config_) || !WebPPictureAlloc(&pending_))
    throw std::runtime_error(file_.Error(OutOfMemory(MappedMegabytes())));
  encoder_ = WebPAnimEncoderNew(pending_.width, pending_.height, &options);
  if (encoder_ == nullptr) {
    const double mapped = MappedMegabytes();
    WebPPictureFree(&pending_);
    throw std::runtime_error(file_.Error(OutOfMemory(mapped)));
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
  if (error_)
    return;  // and the picture may be gone with the encoder
  const base::ArgbPalette colours = base::ArgbColours(palette);
  std::array<uint32_t, base::ScreenWidth> row;
  for (int y = 0; y < base::ScreenHeight; ++y) {
    const uint8_t* indices = screen + y * base::ScreenWidth;
    for (int x = 0; x < base::ScreenWidth; ++x)
      row[x] = colours[indices[x]];
    FillBlocks(row.data(), base::ScreenWidth, 1, block_,
               pending_.argb + y * block_.height * pending_.argb_stride, pending_.argb_stride);
  }
}

void WebpRecorder::EncodePending(int64_t milliseconds) {
  // libwebp says only that it failed; a failed allocation leaves ENOMEM in errno.
  errno = 0;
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
  errno = 0;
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
  if (errno == ENOMEM) {
    const double mapped = MappedMegabytes();
    WebPAnimEncoderDelete(encoder_);
    encoder_ = nullptr;
    WebPPictureFree(&pending_);
    error_ = file_.Error(OutOfMemory(mapped));
    return;
  }
  const char* reason = WebPAnimEncoderGetError(encoder_);
  error_ = file_.Error(reason != nullptr && *reason != '\0' ? reason : "libwebp failed");
}

std::string WebpRecorder::OutOfMemory(double mapped_megabytes) const {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(pending_start_ms_) / 1000);
  return MemoryRanOut(mapped_megabytes, "a WebP recording holds all its " + PictureSize(block_) +
                                            " frames until it ends: " + seconds +
                                            " of them so far");
}

}  // namespace host::outputs
