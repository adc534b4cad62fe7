// Reading a video recording back with libavformat and libavcodec, as a player would play it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace flowtest {

using Rgb = std::array<uint8_t, 3>;

struct DecodedVideo {
  std::string container;  // as libavformat names it: "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm"
  std::string codec;      // "h264", "vp9"
  int profile = 0;        // FF_PROFILE_*
  int width = 0, height = 0;
  int aspect_num = 0, aspect_den = 0;       // of a sample
  std::string colours;                      // matrix and range, as libavutil names them: "gbr pc"
  double frames_per_second = 0;             // the stream's stated rate
  double duration_seconds = 0;              // the container's
  std::vector<double> shown_at;             // each frame's time, in seconds
  std::map<int, std::vector<Rgb>> samples;  // of the frames asked for (from 1), at 320x200
};

// Which size the frames asked for are sampled at.
enum class SampledAt {
  Screen,   // 320x200
  Decoded,  // the stream's own, as a player shows it before scaling
};

// Decodes every frame; frames in `sample` are converted to RGB with the colour matrix the stream
// names and, at the Screen's size, brought down to 320x200 by averaging. Throws
// std::runtime_error when it cannot.
DecodedVideo ReadVideo(const std::string& path, const std::set<int>& sample,
                       SampledAt size = SampledAt::Screen);

// Peak signal-to-noise ratio of `b` against `a`, in decibels, over all three colours.
double Psnr(const std::vector<Rgb>& a, const std::vector<Rgb>& b);

}  // namespace flowtest
