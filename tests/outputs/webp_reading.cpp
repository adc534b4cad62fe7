/*
 * Loads a whole WebP file into memory and steps libwebp's animation decoder through it from the
 * first frame to the last. The end time and the opacity of each frame are checked or noted, but
 * pixels are kept only for the frames asked for, which spares memory on long recordings. A failure
 * at any step throws.
 */
#include "webp_reading.h"

#include <webp/demux.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace flowtest {

namespace {

struct DecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

}  // namespace

DecodedWebp ReadWebp(const std::string& path, const std::set<int>& sample) {
  std::ifstream in(path, std::ios::binary);
  // The decoder reads from these bytes without copying them, so they must outlive it; being
  // declared earlier, they are destroyed later. A file that cannot be opened gives no bytes, and
  // the decoder is then refused below.
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options))
    throw std::runtime_error("this libwebpdemux is not the one the test was built for");
  options.color_mode = MODE_RGBA;
  std::unique_ptr<WebPAnimDecoder, DecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder)
    throw std::runtime_error("cannot read " + path + " as an animated WebP");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
    throw std::runtime_error("cannot read the animation of " + path);
  DecodedWebp decoded;
  decoded.width = static_cast<int>(info.canvas_width);
  decoded.height = static_cast<int>(info.canvas_height);
  decoded.loop_count = static_cast<int>(info.loop_count);
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    // Points into the decoder's own canvas, which the next call overwrites, so the colours wanted
    // are copied out within this round.
    uint8_t* rgba = nullptr;
    int end_ms = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &rgba, &end_ms))
      throw std::runtime_error("cannot decode frame " + std::to_string(decoded.end_ms.size() + 1) +
                               " of " + path);
    decoded.end_ms.push_back(end_ms);
    const std::size_t pixels = static_cast<std::size_t>(decoded.width) * decoded.height;
    // Taken after the push above, so the first frame is number 1.
    const int frame = static_cast<int>(decoded.end_ms.size());
    std::vector<WebpColour>* picture = nullptr;
    if (sample.contains(frame)) {
      picture = &decoded.samples[frame];
      picture->reserve(pixels);
    }
    for (std::size_t i = 0; i < pixels; ++i) {
      const uint8_t* pixel = rgba + 4 * i;
      // Alpha is examined in every frame, sampled or not; one pixel below 0xFF makes the result
      // false for good.
      decoded.opaque = decoded.opaque && pixel[3] == 0xFF;
      if (picture != nullptr)
        picture->push_back({pixel[0], pixel[1], pixel[2]});
    }
  }
  return decoded;
}

}  // namespace flowtest
