/*
 * Decodes a recording from start to end and measures how close two pictures are. ReadVideo opens
 * the container, picks a video stream and its decoder, and notes the stream's properties before
 * any packet is read. Packets then go to the decoder one by one, and each frame that comes out
 * adds its time, with a copy in RGB if its number was asked for. Failed library calls that pass
 * through Check become exceptions, and the owning pointers release whatever was opened.
 */
#include "video_reading.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

namespace flowtest {

namespace {

constexpr int SampledWidth = 320;
constexpr int SampledHeight = 200;

// The pointer's type picks the overload. Most of these library calls take the address of a pointer
// and null it, which here clears just the by-value parameter.
struct Deleters {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  void operator()(AVFrame* f) const { av_frame_free(&f); }
  void operator()(AVPacket* p) const { av_packet_free(&p); }
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
template <typename T>
using Owned = std::unique_ptr<T, Deleters>;

// Only negative results are errors, so a stream index of 0 or more passes too.
void Check(int result, const std::string& what) {
  if (result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(result, text, sizeof text);
    throw std::runtime_error(what + ": " + text);
  }
}

std::vector<Rgb> Sample(const AVFrame& frame, SampledAt size) {
  const int width = size == SampledAt::Screen ? SampledWidth : frame.width;
  const int height = size == SampledAt::Screen ? SampledHeight : frame.height;
  Owned<SwsContext> scaler(sws_getContext(frame.width, frame.height,
                                          static_cast<AVPixelFormat>(frame.format), width, height,
                                          AV_PIX_FMT_RGB24, SWS_AREA, nullptr, nullptr, nullptr));
  if (!scaler)
    throw std::runtime_error("no scaler for the decoded frames");
  // The scaler does not take the matrix or range from the frame, so both are set here. Output is
  // full range (the 1), and 0, 1 << 16, 1 << 16 leave brightness, contrast and saturation
  // unchanged in 16.16 fixed point.
  const int* matrix = sws_getCoefficients(frame.colorspace);
  sws_setColorspaceDetails(scaler.get(), matrix, frame.color_range == AVCOL_RANGE_JPEG, matrix, 1,
                           0, 1 << 16, 1 << 16);
  std::vector<Rgb> picture(static_cast<std::size_t>(width) * height);
  // Rows of three-byte pixels lie end to end without padding, so the stride is exactly width * 3.
  uint8_t* const target[] = {picture.front().data()};
  const int target_strides[] = {width * 3};
  sws_scale(scaler.get(), frame.data, frame.linesize, 0, frame.height, target, target_strides);
  return picture;
}

}  // namespace

DecodedVideo ReadVideo(const std::string& path, const std::set<int>& sample, SampledAt size) {
  AVFormatContext* opened = nullptr;
  Check(avformat_open_input(&opened, path.c_str(), nullptr, nullptr), "cannot open " + path);
  Owned<AVFormatContext> container(opened);
  Check(avformat_find_stream_info(container.get(), nullptr), "cannot read " + path);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(container.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  Check(index, "no video stream in " + path);
  AVStream* stream = container->streams[index];
  Owned<AVCodecContext> decoder(avcodec_alloc_context3(codec));
  Check(avcodec_parameters_to_context(decoder.get(), stream->codecpar), "decoder");
  Check(avcodec_open2(decoder.get(), codec, nullptr), "decoder");

  DecodedVideo video;
  video.container = container->iformat->name;
  video.codec = codec->name;
  video.profile = stream->codecpar->profile;
  video.width = stream->codecpar->width;
  video.height = stream->codecpar->height;
  const AVRational aspect = av_guess_sample_aspect_ratio(container.get(), stream, nullptr);
  video.aspect_num = aspect.num;
  video.aspect_den = aspect.den;
  video.frames_per_second = av_q2d(stream->avg_frame_rate);
  // Container durations count in units of 1 / AV_TIME_BASE seconds: 2500000 gives 2.5.
  video.duration_seconds = static_cast<double>(container->duration) / AV_TIME_BASE;

  Owned<AVPacket> packet(av_packet_alloc());
  Owned<AVFrame> frame(av_frame_alloc());
  // Takes out every frame the decoder has ready, which may be none or several for one packet. A
  // negative result ends the loop, as when more input is needed.
  const auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
      video.shown_at.push_back(static_cast<double>(frame->best_effort_timestamp) *
                               av_q2d(stream->time_base));
      // Counted after the push, so the first frame is number 1, as in `sample`.
      const int number = static_cast<int>(video.shown_at.size());
      if (number == 1) {
        video.colours = std::string(av_color_space_name(frame->colorspace)) + " " +
                        av_color_range_name(frame->color_range);
      }
      if (sample.contains(number))
        video.samples[number] = Sample(*frame, size);
    }
  };
  while (av_read_frame(container.get(), packet.get()) >= 0) {
    if (packet->stream_index == index)
      Check(avcodec_send_packet(decoder.get(), packet.get()), "cannot decode " + path);
    av_packet_unref(packet.get());
    // Emptying the decoder after each packet leaves it room to accept the next one.
    receive();
  }
  // A null packet tells the decoder that the input has ended, so it gives up the frames it still
  // holds; without it the last ones could be missing.
  Check(avcodec_send_packet(decoder.get(), nullptr), "cannot decode " + path);
  receive();
  return video;
}

double Psnr(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  // Two empty pictures would otherwise pass for identical ones.
  if (a.size() != b.size() || a.empty())
    throw std::invalid_argument("PSNR of pictures of different sizes");
  double squares = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      const double difference = static_cast<double>(a[i][c]) - static_cast<double>(b[i][c]);
      squares += difference * difference;
    }
  }
  // Identical pictures have no error to divide by.
  if (squares == 0)
    return std::numeric_limits<double>::infinity();
  // The mean is over three samples a pixel. If every sample is off by 5 it is 25, and 10 *
  // log10(65025 / 25) is about 34.2 dB.
  const double mean = squares / (3.0 * static_cast<double>(a.size()));
  return 10 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace flowtest
