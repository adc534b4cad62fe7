// FLOW_RECORD=*.webp: an animated, lossless WebP of the run.
#pragma once

#include <webp/encode.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/base/palette.h"
#include "platform/outputs/frame_timeline.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/recorder.h"

struct WebPAnimEncoder;

namespace host::outputs {

// Every frame as the Screen showed it, each lasting whole milliseconds from its own time to the
// next's. libwebp's animation encoder stores only what changed and leaves out a frame equal to
// the last, and it holds the whole file until Finish writes it. At 1600x1200 each Screen pixel
// is a block of 5 by 6 pixels of its colour.
class WebpRecorder final : public Recorder {
 public:
  // Creates the file (under a temporary name until Finish); throws std::runtime_error naming it
  // and the reason when it cannot.
  explicit WebpRecorder(OutputPlace place,
                        settings::RecordSize size = settings::RecordSize::Native);
  ~WebpRecorder() override;
  WebpRecorder(const WebpRecorder&) = delete;
  WebpRecorder& operator=(const WebpRecorder&) = delete;

  void AddFrame(const uint8_t* screen, const base::DacPalette& palette, Seconds shown_at) override;
  bool has_frames() const override { return timeline_.has_pending(); }
  std::optional<uint64_t> bytes_written() const override { return std::nullopt; }
  void Finish(Seconds end) override;

 private:
  void EncodePending(int64_t milliseconds);
  // The encoder's reason, kept for Finish, the first time it fails; when memory ran out, the
  // encoder and its frames are let go at once, for the rest of the run.
  void Fail();
  std::string OutOfMemory(double mapped_megabytes) const;

  OutputFile file_;
  PixelBlock block_;
  WebPAnimEncoder* encoder_ = nullptr;
  WebPConfig config_{};
  WebPPicture pending_{};  // the frame being shown, not yet encoded: its length is open
  int64_t pending_start_ms_ = 0;
  FrameTimeline timeline_{1000, TickOf::Nearest};
  std::optional<std::string> error_;
};

}  // namespace host::outputs
