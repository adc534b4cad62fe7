#include "platform/outputs/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/private/signal_close.h"

namespace host::outputs {

namespace {

constexpr int64_t CsPerTick = 100 / GifTicksPerSecond;  // the GIF's delay unit is 1/100 s
// The GIF's delay field is 16 bits of 1/100 s; the longest whole number of ticks in it.
constexpr int64_t MaxDelayCs = 65535 / CsPerTick * CsPerTick;
constexpr int DacBitsPerPrimary = 6;  // what the VGA DAC can produce

}  // namespace

// The DAC as a GIF colour table of 8-bit levels, each colour once: the DAC often holds a colour
// in several entries, and one entry for each makes the table shorter, so that every pixel takes
// fewer bits, and the pixels repeat more, so that they compress better.
class GifColourTable {
 public:
  explicit GifColourTable(const base::DacPalette& palette) {
    int count = 0;
    const base::Rgb8Palette levels = base::DacColours(palette);
    for (int i = 0; i < base::DacEntries; ++i) {
      const GifColorType colour{levels[i].red, levels[i].green, levels[i].blue};
      const auto same = [&](const GifColorType& c) {
        return c.Red == colour.Red && c.Green == colour.Green && c.Blue == colour.Blue;
      };
      const auto found = std::find_if(colours_.begin(), colours_.begin() + count, same);
      if (found == colours_.begin() + count)
        colours_[count++] = colour;
      entry_of_[i] = static_cast<uint8_t>(found - colours_.begin());
    }
    // A table has a power of two entries; those beyond the colours are free for transparency.
    int bits = 1;
    while ((1 << bits) < count)
      ++bits;
    map_ = {1 << bits, bits, false, colours_.data()};
  }
  GifColourTable(const GifColourTable&) = delete;
  GifColourTable& operator=(const GifColourTable&) = delete;

  const ColorMapObject* map() const { return &map_; }
  // The Screen's pixels as entries of this table.
  void Translate(const uint8_t* screen, uint8_t* entries) const {
    for (int i = 0; i < base::ScreenBytes; ++i)
      entries[i] = entry_of_[screen[i]];
  }

 private:
  std::array<GifColorType, base::DacEntries> colours_{};
  std::array<uint8_t, base::DacEntries> entry_of_;
  ColorMapObject map_{};
};

namespace {

struct Rect {
  int left, top, width, height;
};

constexpr Rect WholeScreen{0, 0, base::ScreenWidth, base::ScreenHeight};
// An image that changes nothing, for a frame that only needs a delay of its own.
constexpr Rect OnePixel{0, 0, 1, 1};

// The smallest rectangle holding every pixel where the two screens differ; none if they do not.
std::optional<Rect> ChangedRect(const uint8_t* before, const uint8_t* after) {
  const auto row_equal = [&](int y) {
    return std::memcmp(before + y * base::ScreenWidth, after + y * base::ScreenWidth,
                       base::ScreenWidth) == 0;
  };
  int top = 0;
  while (top < base::ScreenHeight && row_equal(top))
    ++top;
  if (top == base::ScreenHeight)
    return std::nullopt;
  int bottom = base::ScreenHeight - 1;
  while (row_equal(bottom))
    --bottom;
  int left = base::ScreenWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* a = before + y * base::ScreenWidth;
    const uint8_t* b = after + y * base::ScreenWidth;
    for (int x = 0; x < left; ++x) {
      if (a[x] != b[x])
        left = x;
    }
    for (int x = base::ScreenWidth - 1; x > right; --x) {
      if (a[x] != b[x])
        right = x;
    }
  }
  return Rect{left, top, right - left + 1, bottom - top + 1};
}

// The application extension that makes viewers play the animation again and again.
bool PutLoopForever(GifFileType* gif) {
  static constexpr char Application[] = "NETSCAPE2.0";
  static constexpr GifByteType LoopForever[] = {1, 0, 0};  // sub-block 1: loop count 0
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof Application - 1, Application) != GIF_ERROR &&
         EGifPutExtensionBlock(gif, sizeof LoopForever, LoopForever) != GIF_ERROR &&
         EGifPutExtensionTrailer(gif) != GIF_ERROR;
}

// What one image stores: a rectangle of the canvas, its pixels row by row, and the index that
// leaves the canvas as it is, if any.
struct Image {
  Rect rect;
  const uint8_t* pixels;
  int transparent = NO_TRANSPARENT_COLOR;
};

// An index that no pixel changing within `rect` takes, or none when each is taken.
int FreeIndex(const uint8_t* before, const uint8_t* after, const Rect& rect) {
  std::array<bool, base::DacEntries> taken{};
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const int at = y * base::ScreenWidth + x;
      if (before[at] != after[at])
        taken[after[at]] = true;
    }
  }
  const auto free = std::find(taken.begin(), taken.end(), false);
  return free == taken.end() ? NO_TRANSPARENT_COLOR : static_cast<int>(free - taken.begin());
}

// Shorter stretches of unchanged pixels compress better as they are, within the strings of
// the pixels around them, than as the transparent index.
constexpr int MinTransparentRun = 4;

// The pixels of `rect` that change from `before` to `after` as they are; stretches of unchanged
// ones as the transparent index, when there is one.
Image ChangedImage(const uint8_t* before, const uint8_t* after, const Rect& rect,
                   std::vector<uint8_t>& pixels) {
  const int transparent = FreeIndex(before, after, rect);
  pixels.resize(static_cast<std::size_t>(rect.width) * rect.height);
  uint8_t* out = pixels.data();
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const uint8_t* was = before + y * base::ScreenWidth + rect.left;
    const uint8_t* is = after + y * base::ScreenWidth + rect.left;
    out = std::copy_n(is, rect.width, out);
    if (transparent == NO_TRANSPARENT_COLOR)
      continue;
    uint8_t* row = out - rect.width;
    for (int x = 0; x < rect.width;) {
      int end = x;
      while (end < rect.width && was[end] == is[end])
        ++end;
      if (end - x >= MinTransparentRun)
        std::fill(row + x, row + end, static_cast<uint8_t>(transparent));
      x = std::max(end, x + 1);
    }
  }
  return {rect, pixels.data(), transparent};
}

std::string OutOfMemory(PixelBlock block) {
  return MemoryRanOut(MappedMegabytes(),
                      "a GIF recording holds a few " + PictureSize(block) + " frames at a time");
}

// `image`, whose rectangle and pixels are the Screen's, with each pixel as a `block`.
Image InBlocks(const Image& image, PixelBlock block, std::vector<uint8_t>& pixels) {
  if (block.width == 1 && block.height == 1)
    return image;
  const Rect& rect = image.rect;
  const Rect scaled{rect.left * block.width, rect.top * block.height, rect.width * block.width,
                    rect.height * block.height};
  pixels.resize(static_cast<std::size_t>(scaled.width) * scaled.height);
  FillBlocks(image.pixels, rect.width, rect.height, block, pixels.data(), scaled.width);
  return {scaled, pixels.data(), image.transparent};
}

// One image, drawn over the canvas and left on it for the next, after its delay.
bool PutImage(GifFileType* gif, const Image& image, int delay_cs,
              const ColorMapObject* local_colours) {
  const GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, image.transparent};
  GifByteType extension[4];
  const size_t extension_bytes = EGifGCBToExtension(&control, extension);
  if (local_colours == nullptr && gif->Image.ColorMap != nullptr) {
    // giflib keeps a copy of the last image's local table and would drop it unfreed when an
    // image without one follows.
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  const Rect& rect = image.rect;
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_bytes), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, local_colours) ==
          GIF_ERROR) {
    return false;
  }
  // giflib reads the pixels without changing them, though it asks for them writable.
  GifPixelType* pixels = const_cast<GifPixelType*>(image.pixels);
  return EGifPutLine(gif, pixels, rect.width * rect.height) != GIF_ERROR;
}

std::string Reason(int gif_error, int saved_errno, PixelBlock block) {
  if (gif_error == E_GIF_ERR_NOT_ENOUGH_MEM)
    return OutOfMemory(block);
  const bool system_error =
      gif_error == E_GIF_ERR_OPEN_FAILED || gif_error == E_GIF_ERR_WRITE_FAILED ||
      gif_error == E_GIF_ERR_DISK_IS_FULL || gif_error == E_GIF_ERR_CLOSE_FAILED;
  if (system_error && saved_errno != 0)
    return std::strerror(saved_errno);
  const char* text = GifErrorString(gif_error);
  return text != nullptr ? text : "giflib error " + std::to_string(gif_error);
}

}  // namespace

GifRecorder::GifRecorder(OutputPlace place, settings::RecordSize size)
    : file_(std::move(place)),
      block_(BlockAt(size)),
      pending_(base::ScreenBytes),
      entries_(base::ScreenBytes),
      written_(base::ScreenBytes) {
  int error = 0;
  gif_ = EGifOpen(this, Output, &error);
  if (gif_ == nullptr)
    throw std::runtime_error(file_.Error(Reason(error, write_errno_, block_)));
  EGifSetGifVersion(gif_, true);  // delays and looping need GIF89a
  // The trailer, one byte, ends a GIF after any of its images.
  ArmSignalClose(file_, ";");
}

GifRecorder::~GifRecorder() {
  DisarmSignalClose();
  if (gif_ != nullptr)
    EGifCloseFile(gif_, nullptr);
}

int GifRecorder::Output(GifFileType* gif, const uint8_t* bytes, int size) {
  auto* recorder = static_cast<GifRecorder*>(gif->UserData);
  if (!recorder->file_.Write(bytes, static_cast<std::size_t>(size))) {
    recorder->write_errno_ = errno;
    return 0;
  }
  recorder->bytes_written_ += static_cast<uint64_t>(size);
  return size;
}

void GifRecorder::AddFrame(const uint8_t* screen, const base::DacPalette& palette,
                           Seconds shown_at) {
  if (error_ || gif_ == nullptr)
    return;
  // The same picture again: the one shown simply stays longer.
  if (timeline_.has_pending() && palette == pending_palette_ &&
      std::equal(pending_.begin(), pending_.end(), screen)) {
    return;
  }
  if (const std::optional<int64_t> ticks = timeline_.Start(shown_at))
    WritePending(*ticks);
  std::copy(screen, screen + base::ScreenBytes, pending_.begin());
  pending_palette_ = palette;
}

void GifRecorder::Finish(Seconds end) {
  if (gif_ == nullptr)
    return;
  // A last picture shown at no tick gives way, so that the GIF lasts as long as the run.
  const int64_t last_ticks = timeline_.has_pending() ? timeline_.LastLength(end) : 0;
  if (!error_ && last_ticks > 0)
    WritePending(last_ticks);
  DisarmSignalClose();
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (result == GIF_ERROR && !error_)
    error_ = file_.Error(Reason(error, write_errno_, block_));
  if (error_)
    throw std::runtime_error(*error_);
  file_.Commit();
}

void GifRecorder::WritePending(int64_t ticks) {
  try {
    WriteImages(ticks);
  } catch (const std::bad_alloc&) {
    if (!error_)
      error_ = file_.Error(OutOfMemory(block_));
  }
}

void GifRecorder::WriteImages(int64_t ticks) {
  const bool same_palette = has_written_ && pending_palette_ == written_palette_;
  if (!same_palette)
    table_ = std::make_unique<GifColourTable>(pending_palette_);
  if (!has_written_) {
    if (!Check(EGifPutScreenDesc(gif_, base::ScreenWidth * block_.width,
                                 base::ScreenHeight * block_.height, DacBitsPerPrimary, 0,
                                 table_->map()) != GIF_ERROR &&
               PutLoopForever(gif_))) {
      return;
    }
    global_palette_ = pending_palette_;
  }
  const ColorMapObject* local_colours =
      pending_palette_ != global_palette_ ? table_->map() : nullptr;
  table_->Translate(pending_.data(), entries_.data());
  Image image{WholeScreen, entries_.data()};
  // A new palette recolours every pixel, so only a frame under the same palette can be partial.
  if (same_palette) {
    const Rect changed = ChangedRect(written_.data(), entries_.data()).value_or(OnePixel);
    image = ChangedImage(written_.data(), entries_.data(), changed, image_);
  }
  image = InBlocks(image, block_, blocks_);
  int64_t remaining_cs = ticks * CsPerTick;
  while (remaining_cs > 0 && !error_) {
    const int64_t chunk_cs = std::min(remaining_cs, MaxDelayCs);
    Check(PutImage(gif_, image, static_cast<int>(chunk_cs), local_colours));
    remaining_cs -= chunk_cs;
    // A delay longer than one image holds goes on in images that change nothing: the top left
    // pixel, the same at any size.
    image = {OnePixel, entries_.data()};
  }
  written_.swap(entries_);
  written_palette_ = pending_palette_;
  has_written_ = true;
  if (!error_)
    MarkCompleteForSignalClose(bytes_written_);
}

bool GifRecorder::Check(bool written) {
  if (written)
    return true;
  if (!error_)
    error_ = file_.Error(Reason(gif_->Error, write_errno_, block_));
  return false;
}

}  // namespace host::outputs
