// Any Screens and palettes: what the PNG and GIF writers leave, read back by libpng and giflib,
// holds exactly the pixels and colours written.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gif_reading.h"
#include "images.h"
#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/png_image.h"
#include "run_program.h"

namespace {

using Screen = std::vector<uint8_t>;

struct Frame {
  Screen screen;
  base::DacPalette palette;
};

// Widens each palette entry from six bits to eight a channel, the form in which the readers return
// colours.
std::vector<flowtest::Colour> ColoursOf(const base::DacPalette& palette) {
  std::vector<flowtest::Colour> colours;
  for (const base::DacEntry& entry : palette)
    colours.push_back(
        {base::Dac6To8(entry.red), base::Dac6To8(entry.green), base::Dac6To8(entry.blue)});
  return colours;
}

// The input as a first frame (its bytes over the Screen and the palette, over and over) and then
// changes of six bytes each: a rectangle filled with one index, and one palette entry set.
std::vector<Frame> FramesOf(const uint8_t* data, std::size_t size) {
  Frame first{Screen(base::ScreenBytes), {}};
  // Each input byte covers seven pixels in a row, and the input repeats when it runs out. The
  // modulo needs a size above zero, which the entry point makes sure of.
  for (int i = 0; i < base::ScreenBytes; ++i)
    first.screen[i] = data[(i / 7) % size];
  for (int i = 0; i < base::DacEntries; ++i) {
    // The mask keeps each channel in the DAC's range of 0 to 63.
    first.palette[i] = {static_cast<uint8_t>(data[(3 * i) % size] & 63),
                        static_cast<uint8_t>(data[(3 * i + 1) % size] & 63),
                        static_cast<uint8_t>(data[(3 * i + 2) % size] & 63)};
  }
  std::vector<Frame> frames = {first};
  constexpr std::size_t MaxFrames = 8;
  // Fewer than six bytes left over make no frame, and at most seven changes follow the first
  // frame.
  for (std::size_t at = 0; at + 6 <= size && frames.size() < MaxFrames; at += 6) {
    Frame next = frames.back();
    // Dividing by 256 keeps the corner on the Screen: 128 lands halfway, and 255 still falls short
    // of the edge.
    const int left = data[at] * base::ScreenWidth / 256,
              top = data[at + 1] * base::ScreenHeight / 256;
    // A remainder of 0 gives an empty rectangle, so a frame may repeat the one before.
    const int right = std::min<int>(base::ScreenWidth, left + data[at + 2] % 64);
    const int bottom = std::min<int>(base::ScreenHeight, top + data[at + 3] % 64);
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x)
        next.screen[y * base::ScreenWidth + x] = data[at + 4];
    }
    const uint8_t entry = data[at + 5];
    // An even number leaves the palette alone. Entry 67 becomes 3, 15, 33: 67, 335 and 737, each
    // masked to six bits.
    if (entry % 2 == 1)
      next.palette[entry] = {static_cast<uint8_t>(entry & 63), static_cast<uint8_t>(entry * 5 & 63),
                             static_cast<uint8_t>(entry * 11 & 63)};
    frames.push_back(next);
  }
  return frames;
}

// The inner block destroys the file object before the picture is read back.
void RoundTripPng(const std::string& path, const Frame& frame) {
  {
    host::outputs::OutputFile file(host::outputs::FindOutputPlace(path, path));
    host::outputs::WriteIndexedPng(file, frame.screen.data(), frame.palette);
  }
  const flowtest::IndexedImage image = flowtest::ReadIndexedPng(path);
  if (image.pixels != frame.screen)
    std::abort();
  const std::vector<flowtest::Colour> colours = ColoursOf(frame.palette);
  if (image.palette != std::vector<std::array<uint8_t, 3>>(colours.begin(), colours.end()))
    std::abort();
}

void RoundTripGif(const std::string& path, const std::vector<Frame>& frames) {
  {
    host::outputs::GifRecorder gif(host::outputs::FindOutputPlace(path, path));
    // Frames come a tenth of a second apart, and Finish gives the last one its tenth too.
    for (std::size_t k = 0; k < frames.size(); ++k)
      gif.AddFrame(frames[k].screen.data(), frames[k].palette, host::outputs::Seconds(k / 10.0));
    gif.Finish(host::outputs::Seconds(frames.size() / 10.0));
  }
  // A frame the same as the one before only makes that one last longer.
  std::vector<const Frame*> distinct;
  for (const Frame& frame : frames) {
    // Only the last frame kept is compared, so A, B, A stays three frames while A, A, B becomes
    // two. The pointers rely on the caller's vector staying unchanged.
    if (distinct.empty() || frame.screen != distinct.back()->screen ||
        frame.palette != distinct.back()->palette) {
      distinct.push_back(&frame);
    }
  }
  const flowtest::DecodedGif decoded = flowtest::ReadGif(path);
  if (decoded.frames.size() != distinct.size())
    std::abort();
  for (std::size_t k = 0; k < distinct.size(); ++k) {
    // Compares the colours shown rather than the indices, so the GIF may number its colours
    // differently.
    if (decoded.frames[k].picture !=
        flowtest::Shown(distinct[k]->screen, ColoursOf(distinct[k]->palette))) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  // One directory serves the whole process, and each input reuses the same two paths.
  static const std::string dir = flowtest::MakeTempDir();
  const std::vector<Frame> frames = FramesOf(data, size);
  // The last frame carries all the changes made before it.
  RoundTripPng(dir + "/screen.png", frames.back());
  RoundTripGif(dir + "/run.gif", frames);
  return 0;
}
