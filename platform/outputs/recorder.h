// A file that a recording is written into: one writer for each format (recording_formats.h).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/palette.h"
#include "platform/settings/settings.h"

namespace host::outputs {

using Seconds = std::chrono::duration<double>;

// How many pixels of a recording, across and down, each Screen pixel becomes.
struct PixelBlock {
  int width = 1;
  int height = 1;
};

// A format's block at `size`, where its native pictures use `native`: at 1600x1200, 5 by 6
// square pixels, so that the 320x200 Screen fills 4:3 with every row as tall as the others.
constexpr PixelBlock BlockAt(settings::RecordSize size, PixelBlock native = {}) {
  return size == settings::RecordSize::Blocks5x6 ? PixelBlock{5, 6} : native;
}

// Each of the `width` x `height` values of `source` as a block of copies in `target`, whose rows
// are `target_stride` values apart.
template <typename T>
void FillBlocks(const T* source, int width, int height, PixelBlock block, T* target,
                std::ptrdiff_t target_stride) {
  for (int y = 0; y < height; ++y) {
    T* row = target + y * block.height * target_stride;
    for (int x = 0; x < width; ++x)
      std::fill_n(row + x * block.width, block.width, source[y * width + x]);
    for (int copy = 1; copy < block.height; ++copy)
      std::copy_n(row, width * block.width, row + copy * target_stride);
  }
}

// The memory the process has mapped, which is what a limit on it (ulimit -v) counts. Read
// without allocating, as there may be nothing left to allocate: a recorder reads it when an
// allocation fails, lets its encoder go, and only then words the reason.
double MappedMegabytes();

// The reason a recording gives when an allocation failed: that memory ran out, with
// `mapped_megabytes` in use, and `held`, what the recording keeps in memory ("a GIF recording
// holds ...").
std::string MemoryRanOut(double mapped_megabytes, std::string_view held);

// "1600x1200": the size of a recording's pictures with each Screen pixel a `block`.
std::string PictureSize(PixelBlock block);

class Recorder {
 public:
  virtual ~Recorder() = default;

  // The Screen as shown from `shown_at` (since the recording began) until the next frame.
  // Times must not decrease. A write that fails stops the recording; Finish reports it.
  virtual void AddFrame(const uint8_t* screen, const base::DacPalette& palette,
                        Seconds shown_at) = 0;
  virtual bool has_frames() const = 0;
  // What the file holds so far, for a progress line; none for a format written only at the end.
  virtual std::optional<uint64_t> bytes_written() const = 0;
  // Ends the last frame at `end` and closes the file, which needs at least one frame; throws
  // std::runtime_error naming the file and the reason when any of it could not be written.
  virtual void Finish(Seconds end) = 0;
};

}  // namespace host::outputs
