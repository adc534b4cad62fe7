// FLOW_RECORD=*.mp4 or *.webm: a video of the run, as common players and browsers play it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/frame_timeline.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/recorder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

namespace host::outputs {

enum class VideoFormat {
  Mp4,   // H.264 High profile
  WebM,  // VP9 profile 1, in RGB
};

inline constexpr int VideoFramesPerSecond = base::Mode13hRefreshHz;

// The video file itself: a constant 70 frames a second, each frame the Screen as it stood at
// that time, scaled up sharp by a whole multiple, its pixels shown 5 wide by 6 tall as a 4:3
// monitor shows them: at the native size by the pixels' stated shape, at 1600x1200 as blocks of
// 5 by 6 square pixels.
class VideoRecorder final : public Recorder {
 public:
  // Creates the file (under a temporary name until Finish); throws std::runtime_error naming it
  // and the reason when it cannot.
  VideoRecorder(OutputPlace place, VideoFormat format,
                settings::RecordSize size = settings::RecordSize::Native);
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  void AddFrame(const uint8_t* screen, const base::DacPalette& palette, Seconds shown_at) override;
  bool has_frames() const override { return timeline_.has_pending(); }
  std::optional<uint64_t> bytes_written() const override;
  void Finish(Seconds end) override;

 private:
  void OpenEncoder(VideoFormat format, settings::RecordSize size);
  // Encodes the pending picture as `count` frames in a row.
  void EncodePending(int64_t count);
  // Sends a frame to the encoder (none: the end) and writes the packets it gives back.
  bool Encode(const AVFrame* frame);
  // False, and the first failure kept for Finish, when `result` is an error.
  bool Check(int result);
  // Why `error` failed; what a recording keeps, for when memory ran out.
  std::string Reason(int error) const;
  std::string Holds() const;
  void Close();

  OutputFile file_;
  PixelBlock block_;
  std::vector<uint8_t> blocks_;  // the Screen with each pixel as a block, for the scaler
  AVFormatContext* container_ = nullptr;
  AVCodecContext* encoder_ = nullptr;
  AVStream* stream_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVFrame* picture_ = nullptr;  // the pending frame, scaled and converted
  AVPacket* packet_ = nullptr;
  std::optional<std::string> error_;

  FrameTimeline timeline_{VideoFramesPerSecond, TickOf::Nearest};
  int64_t next_pts_ = 0;
};

}  // namespace host::outputs
