#include "platform/outputs/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/base/argb_palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/private/signal_close.h"

namespace host::outputs {

namespace {

// Each Screen pixel is shown 5 wide by 6 tall, so that 320x200 fills a 4:3 picture: in the
// native size's square blocks by the pixels' stated shape, at 1600x1200 by the blocks' own.
constexpr AVRational NativePixelAspect{5, 6};
constexpr AVRational SquarePixels{1, 1};

// What each format is written with, chosen by measuring a minute of each program against its
// Screen (bench/video_quality.sh). The presets are the slowest that keep three times real time
// beside the run, the qualities the lowest that keep every frame within 35 dB of the Screen.
struct Encoding {
  const char* container;
  const char* encoder;
  // At the native size each Screen pixel becomes a square of this many pixels a side, in these
  // samples.
  int scale;
  AVPixelFormat pixels;
  AVColorSpace colours;
  AVColorRange range;
  int threads;  // more only add waiting
  // Options of the encoder, as FFmpeg names them.
  std::array<std::pair<const char*, const char*>, 9> encoder_options;
  const char* movie_flags;  // of an MP4 file
};

Encoding EncodingOf(VideoFormat format) {
  switch (format) {
    case VideoFormat::Mp4:
      // 2 by 2 is the smallest square whose 4:2:0 chroma sample never straddles two Screen
      // pixels; larger ones cost the encoder bits and time for no gain in the picture brought
      // back to 320x200. The studio range and matrix of standard definition, as the scaler
      // makes them from a palette.
      return {.container = "mp4",
              .encoder = "libx264",
              .scale = 2,
              .pixels = AV_PIX_FMT_YUV420P,
              .colours = AVCOL_SPC_SMPTE170M,
              .range = AVCOL_RANGE_MPEG,
              .threads = 8,
              .encoder_options =
                  {{{"profile", "high"},
                    {"preset", "medium"},
                    // Flat colours and hard edges: no psycho-visual shifting of detail.
                    {"tune", "psnr"},
                    {"crf", "23"},
                    // The palette's reds and yellows are mostly chroma: finer chroma steps cost
                    // fewer bits than the same error in RGB costs in luma.
                    {"chromaoffset", "-4"},
                    // Without the tree, frames before a key frame keep the others' quality.
                    {"mbtree", "0"},
                    {nullptr, nullptr},
                    {nullptr, nullptr},
                    {nullptr, nullptr}}},
              // The index first, so that a page can play the file while it loads.
              .movie_flags = "+faststart"};
    case VideoFormat::WebM:
      // The Screen as it is, in RGB (profile 1): no colour is shared between pixels, and 640x400
      // in 4:2:0 took half again the bytes for the same worst frame. The real-time mode at speed
      // 7: speed 8 is twice as fast but a sixth larger, 6 slower for the same size, and 5 or the
      // good-quality mode (whose rows share out to few threads at this size) fall below three
      // times real time.
      return {.container = "webm",
              .encoder = "libvpx-vp9",
              .scale = 1,
              .pixels = AV_PIX_FMT_GBRP,
              .colours = AVCOL_SPC_RGB,
              .range = AVCOL_RANGE_JPEG,
              .threads = 3,
              .encoder_options =
                  {{{"deadline", "realtime"},
                    {"cpu-used", "7"},
                    {"tune-content", "screen"},
                    // Constant quality, each frame's quantizer held within three steps of it: left
                    // free, the frames kept as references took a third more bytes of flow16 for a
                    // worst frame no better; held to one, flow32's still pictures lost the finer
                    // steps those frames leave them.
                    {"crf", "38"},
                    {"qmin", "35"},
                    {"qmax", "38"},
                    {"b", "0"},  // no bit rate to keep
                    {"row-mt", "1"},
                    // A key frame every ten seconds: each costs as much as dozens of others.
                    {"g", "700"}}},
              .movie_flags = nullptr};
  }
  std::abort();
}

// The encoders' own allocations that fail come back as a generic error; errno, cleared after
// every call that succeeded, tells them.
bool OutOfMemory(int error) {
  return error == AVERROR(ENOMEM) || errno == ENOMEM;
}

}  // namespace

VideoRecorder::VideoRecorder(OutputPlace place, VideoFormat format, settings::RecordSize size)
    : file_(std::move(place)) {
  // The libraries' progress notes would fill the run's standard error; what fails, Finish says.
  av_log_set_level(AV_LOG_QUIET);
  try {
    OpenEncoder(format, size);
  } catch (const std::runtime_error&) {
    Close();
    throw;
  } catch (const std::bad_alloc&) {
    Close();
    throw std::runtime_error(file_.Error(Reason(AVERROR(ENOMEM))));
  }
}

VideoRecorder::~VideoRecorder() {
  DisarmSignalClose();
  Close();
}

void VideoRecorder::OpenEncoder(VideoFormat format, settings::RecordSize size) {
  const Encoding encoding = EncodingOf(format);
  block_ = BlockAt(size, {encoding.scale, encoding.scale});
  const AVRational pixel_aspect =
      size == settings::RecordSize::Native ? NativePixelAspect : SquarePixels;
  const int width = base::ScreenWidth * block_.width;
  const int height = base::ScreenHeight * block_.height;
  blocks_.resize(static_cast<std::size_t>(width) * height);
  const auto fail = [&](const std::string& reason) {
    throw std::runtime_error(file_.Error(reason));
  };
  const auto check = [&](int result) {
    if (result < 0)
      fail(Reason(result));
    errno = 0;
  };
  errno = 0;
  const AVCodec* codec = avcodec_find_encoder_by_name(encoding.encoder);
  if (codec == nullptr)
    fail(std::string("this FFmpeg has no ") + encoding.encoder + " encoder");
  // The muxer writes the temporary by its name, as it reads the file back for the MP4's index.
  const std::string written_name = file_.temporary_path();
  check(avformat_alloc_output_context2(&container_, nullptr, encoding.container,
                                       written_name.c_str()));
  stream_ = avformat_new_stream(container_, nullptr);
  encoder_ = avcodec_alloc_context3(codec);
  picture_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (stream_ == nullptr || encoder_ == nullptr || picture_ == nullptr || packet_ == nullptr)
    fail(Reason(AVERROR(ENOMEM)));

  encoder_->width = width;
  encoder_->height = height;
  encoder_->pix_fmt = encoding.pixels;
  encoder_->time_base = {1, VideoFramesPerSecond};
  encoder_->framerate = {VideoFramesPerSecond, 1};
  encoder_->sample_aspect_ratio = pixel_aspect;
  encoder_->color_range = encoding.range;
  encoder_->colorspace = encoding.colours;
  encoder_->thread_count = encoding.threads;
  if (container_->oformat->flags & AVFMT_GLOBALHEADER)
    encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  for (const auto& [name, value] : encoding.encoder_options) {
    if (name != nullptr)
      av_dict_set(&options, name, value, 0);
  }
  const int opened = avcodec_open2(encoder_, codec, &options);
  av_dict_free(&options);
  check(opened);
  check(avcodec_parameters_from_context(stream_->codecpar, encoder_));
  stream_->time_base = encoder_->time_base;
  stream_->avg_frame_rate = encoder_->framerate;
  stream_->sample_aspect_ratio = pixel_aspect;

  picture_->format = encoder_->pix_fmt;
  picture_->width = width;
  picture_->height = height;
  picture_->color_range = encoder_->color_range;
  picture_->colorspace = encoder_->colorspace;
  check(av_frame_get_buffer(picture_, 0));
  // The blocks are made exact beforehand, so the scaler only converts the colours.
  scaler_ = sws_getContext(width, height, AV_PIX_FMT_PAL8, width, height, encoder_->pix_fmt,
                           SWS_POINT, nullptr, nullptr, nullptr);
  if (scaler_ == nullptr)
    fail("the scaler cannot convert the Screen");

  check(avio_open(&container_->pb, written_name.c_str(), AVIO_FLAG_WRITE));
  AVDictionary* container_options = nullptr;
  if (encoding.movie_flags != nullptr)
    av_dict_set(&container_options, "movflags", encoding.movie_flags, 0);
  const int written = avformat_write_header(container_, &container_options);
  av_dict_free(&container_options);
  check(written);
  ArmSignalClose(file_);
}

void VideoRecorder::AddFrame(const uint8_t* screen, const base::DacPalette& palette,
                             Seconds shown_at) {
  if (error_)
    return;
  if (const std::optional<int64_t> count = timeline_.Start(shown_at))
    EncodePending(*count);
  if (error_)
    return;  // and the encoder may be gone
  // The encoder may still hold the last picture sent.
  if (!Check(av_frame_make_writable(picture_)))
    return;
  // A paletted FFmpeg picture takes its colours as 32-bit ARGB, as a display does.
  const base::ArgbPalette colours = base::ArgbColours(palette);
  const int width = base::ScreenWidth * block_.width;
  FillBlocks(screen, base::ScreenWidth, base::ScreenHeight, block_, blocks_.data(), width);
  const uint8_t* const source[] = {blocks_.data(),
                                   reinterpret_cast<const uint8_t*>(colours.data())};
  const int source_strides[] = {width, 0};
  sws_scale(scaler_, source, source_strides, 0, base::ScreenHeight * block_.height, picture_->data,
            picture_->linesize);
}

std::optional<uint64_t> VideoRecorder::bytes_written() const {
  if (container_ == nullptr || container_->pb == nullptr)
    return 0;
  const int64_t position = avio_tell(container_->pb);
  return position > 0 ? static_cast<uint64_t>(position) : 0;
}

void VideoRecorder::Finish(Seconds end) {
  if (!error_ && timeline_.has_pending())
    EncodePending(timeline_.LastLength(end));
  if (!error_ && Encode(nullptr))
    Check(av_write_trailer(container_));
  if (container_ != nullptr && container_->pb != nullptr) {
    const int flushed = container_->pb->error;
    Check(flushed < 0 ? flushed : avio_closep(&container_->pb));
  }
  Close();
  if (error_) {
    DisarmSignalClose();
    throw std::runtime_error(*error_);
  }
  // Armed until the temporary has its final name: a signal during the flush removes it.
  file_.Commit();
  DisarmSignalClose();
}

void VideoRecorder::EncodePending(int64_t count) {
  for (int64_t i = 0; i < count && !error_; ++i) {
    picture_->pts = next_pts_++;
    Encode(picture_);
  }
}

bool VideoRecorder::Encode(const AVFrame* frame) {
  if (!Check(avcodec_send_frame(encoder_, frame)))
    return false;
  for (;;) {
    const int received = avcodec_receive_packet(encoder_, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
      return true;
    if (!Check(received))
      return false;
    av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    if (!Check(av_interleaved_write_frame(container_, packet_)))
      return false;
  }
}

bool VideoRecorder::Check(int result) {
  if (result >= 0) {
    errno = 0;
    return true;
  }
  if (error_)
    return false;
  if (OutOfMemory(result)) {
    // The encoder and its frames go at once, for the rest of the run and the words of the reason.
    const double mapped = MappedMegabytes();
    Close();
    error_ = file_.Error(MemoryRanOut(mapped, Holds()));
  } else {
    error_ = file_.Error(Reason(result));
  }
  return false;
}

std::string VideoRecorder::Holds() const {
  return "a video encoder holds several " + PictureSize(block_) + " frames at a time";
}

std::string VideoRecorder::Reason(int error) const {
  if (OutOfMemory(error))
    return MemoryRanOut(MappedMegabytes(), Holds());
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

void VideoRecorder::Close() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_packet_free(&packet_);
  av_frame_free(&picture_);
  avcodec_free_context(&encoder_);
  if (container_ != nullptr) {
    if (container_->pb != nullptr)
      avio_closep(&container_->pb);
    avformat_free_context(container_);
    container_ = nullptr;
  }
}

}  // namespace host::outputs
