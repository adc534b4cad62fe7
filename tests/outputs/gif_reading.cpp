/*
 * Decodes a GIF with giflib and plays its images onto one canvas, so that a test can compare whole
 * pictures and timings with what it recorded. ReadGif carries the canvas and a running start time
 * from image to image, and a frame's picture is a copy of the canvas as it then stands. Colours
 * are resolved while decoding, so the queries on DecodedGif need only the finished list of frames.
 * A colour index outside its table throws instead of being read.
 */
#include "gif_reading.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace flowtest {

namespace {

struct GifCloser {
  void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

std::vector<Colour> ColoursOf(const ColorMapObject* map) {
  std::vector<Colour> colours;
  if (map == nullptr)
    return colours;
  for (int i = 0; i < map->ColorCount; ++i) {
    colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  }
  return colours;
}

// A loop count takes two blocks in a row: the 11-byte name, then a 1 followed by the count in two
// bytes, where 0 means for ever. Stopping at i + 1 < count keeps the second block within the
// array.
bool IsLoopForever(const ExtensionBlock* blocks, int count) {
  for (int i = 0; i + 1 < count; ++i) {
    if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
        std::memcmp(blocks[i].Bytes, "NETSCAPE2.0", 11) == 0) {
      const ExtensionBlock& data = blocks[i + 1];
      return data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
    }
  }
  return false;
}

}  // namespace

std::vector<Colour> Shown(const std::vector<uint8_t>& indices, const std::vector<Colour>& palette) {
  std::vector<Colour> picture;
  picture.reserve(indices.size());
  for (const uint8_t index : indices)
    picture.push_back(palette.at(index));
  return picture;
}

int DecodedGif::TotalDelayCs() const {
  int total = 0;
  for (const GifFrame& frame : frames)
    total += frame.delay_cs;
  return total;
}

// Intervals are half open: a frame that starts at 10 and lasts 10 answers for 10 to 19, and 20
// belongs to the next. A frame with no delay is never found.
const GifFrame& DecodedGif::FrameAt(int time_cs) const {
  for (const GifFrame& frame : frames) {
    if (time_cs >= frame.start_cs && time_cs < frame.start_cs + frame.delay_cs)
      return frame;
  }
  throw std::out_of_range("no frame at " + std::to_string(time_cs) + " hundredths");
}

// Compares neighbours only, so pictures A, B, A count 3. Frames whose pictures ReadGif was told
// not to keep are empty and equal to each other.
int DecodedGif::DistinctPictures() const {
  int count = 0;
  for (std::size_t i = 0; i < frames.size(); ++i)
    count += i == 0 || frames[i].picture != frames[i - 1].picture;
  return count;
}

DecodedGif ReadGif(const std::string& path, const KeepPicture& keep) {
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpenFileName(path.c_str(), &error));
  if (!gif)
    throw std::runtime_error("cannot open " + path + ": " + GifErrorString(error));
  if (DGifSlurp(gif.get()) == GIF_ERROR) {
    throw std::runtime_error("cannot decode " + path + ": " + GifErrorString(gif->Error));
  }
  DecodedGif decoded;
  decoded.width = gif->SWidth;
  decoded.height = gif->SHeight;
  const std::vector<Colour> global = ColoursOf(gif->SColorMap);
  const std::size_t pixels = static_cast<std::size_t>(decoded.width) * decoded.height;
  std::vector<Colour> picture(pixels, Colour{0, 0, 0});
  int start_cs = 0;
  for (int n = 0; n < gif->ImageCount; ++n) {
    const SavedImage& image = gif->SavedImages[n];
    if (n == 0)
      decoded.loops_forever = IsLoopForever(image.ExtensionBlocks, image.ExtensionBlockCount);
    const GifImageDesc& desc = image.ImageDesc;
    GifFrame frame;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.width = desc.Width;
    frame.height = desc.Height;
    frame.local_colours = desc.ColorMap != nullptr;
    frame.colours = frame.local_colours ? ColoursOf(desc.ColorMap) : global;
    GraphicsControlBlock control;
    if (DGifSavedExtensionToGCB(gif.get(), n, &control) == GIF_OK) {
      frame.delay_cs = control.DelayTime;
      frame.transparent = control.TransparentColor;
      // The canvas is never put back to an earlier state, so an image that asks for that would
      // make the pictures after it wrong.
      if (control.DisposalMode == DISPOSE_BACKGROUND || control.DisposalMode == DISPOSE_PREVIOUS)
        throw std::runtime_error("image " + std::to_string(n) + " of " + path + " is cleared away");
    }
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const uint8_t index = image.RasterBits[y * desc.Width + x];
        if (index == frame.transparent)
          continue;
        const std::size_t at =
            static_cast<std::size_t>(desc.Top + y) * decoded.width + desc.Left + x;
        picture[at] = frame.colours.at(index);
      }
    }
    frame.start_cs = start_cs;
    start_cs += frame.delay_cs;
    // Only the copy is left out: the canvas is drawn in any case, since later images build on it.
    if (!keep || keep(frame.start_cs, frame.delay_cs))
      frame.picture = picture;
    decoded.frames.push_back(std::move(frame));
  }
  return decoded;
}

}  // namespace flowtest
