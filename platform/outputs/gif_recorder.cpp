#include "platform/outputs/gif_recorder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/pc/dac_levels.h"
#include "platform/pc/pc.h"

namespace pc {

namespace {

constexpr int64_t MaxDelayCs = 65535;   // the GIF's delay field is 16 bits of 1/100 s
constexpr int DacBitsPerPrimary = 6;    // what the VGA DAC can produce
constexpr int PaletteBitsPerPixel = 8;  // 256 entries

// The recording being written, as the handler of a second stop signal can use it: plain
// static storage, filled before it is armed.
struct SignalClose {
  std::atomic<bool> armed{false};
  int fd = -1;
  std::atomic<uint64_t> complete_bytes{0};  // the file up to the end of its last whole image
  char temporary[PATH_MAX] = {};
  char target[PATH_MAX] = {};
};
SignalClose signal_close;

void ArmSignalClose(const OutputFile& file) {
  if (file.temporary_path().size() >= PATH_MAX || file.target_path().size() >= PATH_MAX)
    return;  // such a recording is only ever closed normally
  signal_close.fd = file.fd();
  signal_close.complete_bytes.store(0);
  std::strcpy(signal_close.temporary, file.temporary_path().c_str());
  std::strcpy(signal_close.target, file.target_path().c_str());
  signal_close.armed.store(true);
}

// Rounded from the time since the start, so the rounding of one delay never adds up.
int64_t Centiseconds(Seconds since_start) {
  return std::llround(since_start.count() * 100);
}

// The DAC as a GIF colour table of 8-bit levels.
class ColourTable {
 public:
  explicit ColourTable(const DacPalette& palette) {
    for (int i = 0; i < DacEntries; ++i) {
      colours_[i] = {Dac6To8(palette[i].red), Dac6To8(palette[i].green), Dac6To8(palette[i].blue)};
    }
  }
  ColourTable(const ColourTable&) = delete;
  ColourTable& operator=(const ColourTable&) = delete;

  const ColorMapObject* map() const { return &map_; }

 private:
  std::array<GifColorType, DacEntries> colours_;
  ColorMapObject map_{DacEntries, PaletteBitsPerPixel, false, colours_.data()};
};

struct Rect {
  int left, top, width, height;
};

constexpr Rect WholeScreen{0, 0, ScreenWidth, ScreenHeight};
// An image that changes nothing, for a frame that only needs a delay of its own.
constexpr Rect OnePixel{0, 0, 1, 1};

// The smallest rectangle holding every pixel where the two screens differ; none if they do not.
std::optional<Rect> ChangedRect(const uint8_t* before, const uint8_t* after) {
  const auto row_equal = [&](int y) {
    return std::memcmp(before + y * ScreenWidth, after + y * ScreenWidth, ScreenWidth) == 0;
  };
  int top = 0;
  while (top < ScreenHeight && row_equal(top))
    ++top;
  if (top == ScreenHeight)
    return std::nullopt;
  int bottom = ScreenHeight - 1;
  while (row_equal(bottom))
    --bottom;
  int left = ScreenWidth, right = -1;
  for (int y = top; y <= bottom; ++y) {
    const uint8_t* a = before + y * ScreenWidth;
    const uint8_t* b = after + y * ScreenWidth;
    for (int x = 0; x < left; ++x) {
      if (a[x] != b[x])
        left = x;
    }
    for (int x = ScreenWidth - 1; x > right; --x) {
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

// One image: its delay, then the pixels of `rect` (left on the canvas for the next image).
bool PutImage(GifFileType* gif, uint8_t* screen, const Rect& rect, int delay_cs,
              const ColorMapObject* local_colours) {
  const GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay_cs, NO_TRANSPARENT_COLOR};
  GifByteType extension[4];
  const size_t extension_bytes = EGifGCBToExtension(&control, extension);
  if (local_colours == nullptr && gif->Image.ColorMap != nullptr) {
    // giflib keeps a copy of the last image's local table and would drop it unfreed when an
    // image without one follows.
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
  }
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_bytes), extension) ==
          GIF_ERROR ||
      EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, local_colours) ==
          GIF_ERROR) {
    return false;
  }
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    if (EGifPutLine(gif, screen + y * ScreenWidth + rect.left, rect.width) == GIF_ERROR) {
      return false;
    }
  }
  return true;
}

std::string Reason(int gif_error, int saved_errno) {
  const bool system_error =
      gif_error == E_GIF_ERR_OPEN_FAILED || gif_error == E_GIF_ERR_WRITE_FAILED ||
      gif_error == E_GIF_ERR_DISK_IS_FULL || gif_error == E_GIF_ERR_CLOSE_FAILED;
  if (system_error && saved_errno != 0)
    return std::strerror(saved_errno);
  const char* text = GifErrorString(gif_error);
  return text != nullptr ? text : "giflib error " + std::to_string(gif_error);
}

}  // namespace

GifRecorder::GifRecorder(std::string path)
    : file_(std::move(path)), pending_(ScreenBytes), written_(ScreenBytes) {
  int error = 0;
  gif_ = EGifOpen(this, Output, &error);
  if (gif_ == nullptr)
    throw std::runtime_error(file_.Error(Reason(error, write_errno_)));
  EGifSetGifVersion(gif_, true);  // delays and looping need GIF89a
  ArmSignalClose(file_);
}

GifRecorder::~GifRecorder() {
  signal_close.armed.store(false);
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

void GifRecorder::AddFrame(const uint8_t* screen, const DacPalette& palette, Seconds shown_at) {
  if (error_ || gif_ == nullptr)
    return;
  const int64_t start_cs = Centiseconds(shown_at);
  if (has_pending_) {
    // The same picture again: the one shown simply stays longer.
    if (palette == pending_palette_ && std::equal(pending_.begin(), pending_.end(), screen))
      return;
    // A frame that would last no time at all (viewers show a delay of 0 slowly) gives way to
    // the next one, which starts when it would have.
    if (start_cs > pending_start_cs_) {
      WritePending(start_cs - pending_start_cs_);
      pending_start_cs_ = start_cs;
    }
  } else {
    pending_start_cs_ = start_cs;
    has_pending_ = true;
  }
  std::copy(screen, screen + ScreenBytes, pending_.begin());
  pending_palette_ = palette;
}

void GifRecorder::Finish(Seconds end) {
  if (gif_ == nullptr)
    return;
  if (!error_ && has_pending_) {
    WritePending(std::max<int64_t>(Centiseconds(end) - pending_start_cs_, 1));
  }
  signal_close.armed.store(false);
  int error = 0;
  const int result = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  if (result == GIF_ERROR && !error_)
    error_ = file_.Error(Reason(error, write_errno_));
  if (error_)
    throw std::runtime_error(*error_);
  file_.Commit();
}

void GifRecorder::WritePending(int64_t delay_cs) {
  if (!has_written_) {
    const ColourTable global(pending_palette_);
    if (!Check(EGifPutScreenDesc(gif_, ScreenWidth, ScreenHeight, DacBitsPerPrimary, 0,
                                 global.map()) != GIF_ERROR &&
               PutLoopForever(gif_))) {
      return;
    }
    global_palette_ = pending_palette_;
  }
  std::optional<ColourTable> local_colours;
  if (pending_palette_ != global_palette_)
    local_colours.emplace(pending_palette_);
  Rect rect = WholeScreen;
  // A new palette recolours every pixel, so only a frame under the same palette can be partial.
  if (has_written_ && pending_palette_ == written_palette_) {
    rect = ChangedRect(written_.data(), pending_.data()).value_or(OnePixel);
  }
  int64_t remaining_cs = delay_cs;
  while (remaining_cs > 0 && !error_) {
    const int64_t chunk_cs = std::min(remaining_cs, MaxDelayCs);
    Check(PutImage(gif_, pending_.data(), rect, static_cast<int>(chunk_cs),
                   local_colours ? local_colours->map() : nullptr));
    remaining_cs -= chunk_cs;
    rect = OnePixel;  // a delay longer than one image holds goes on in images that change nothing
  }
  written_ = pending_;
  written_palette_ = pending_palette_;
  has_written_ = true;
  if (!error_)
    signal_close.complete_bytes.store(bytes_written_);
}

bool GifRecorder::Check(bool written) {
  if (written)
    return true;
  if (!error_)
    error_ = file_.Error(Reason(gif_->Error, write_errno_));
  return false;
}

void CloseRecordingAtSignal() {
  if (!signal_close.armed.exchange(false))
    return;
  const auto complete = static_cast<off_t>(signal_close.complete_bytes.load());
  static constexpr char Trailer = ';';
  if (complete > 0 && ftruncate(signal_close.fd, complete) == 0 &&
      pwrite(signal_close.fd, &Trailer, 1, complete) == 1 &&
      rename(signal_close.temporary, signal_close.target) == 0) {
    return;
  }
  unlink(signal_close.temporary);
}

Recording::Recording(std::string path, std::optional<double> frames_per_second)
    : gif_(std::move(path)), frames_per_second_(frames_per_second) {}

void Recording::Poll(uint64_t frame, bool shown, const uint8_t* screen, const DacPalette& palette) {
  if (frames_per_second_) {
    gif_.AddFrame(screen, palette, Seconds((frame - 1) / *frames_per_second_));
    return;
  }
  if (!shown)
    return;
  if (!start_)
    start_ = std::chrono::steady_clock::now();
  gif_.AddFrame(screen, palette, SinceStart());
}

void Recording::Finish(uint64_t frames, const uint8_t* screen, const DacPalette& palette) {
  if (!gif_.has_frames())
    gif_.AddFrame(screen, palette, Seconds(0));
  gif_.Finish(frames_per_second_ ? Seconds(frames / *frames_per_second_) : SinceStart());
}

Seconds Recording::SinceStart() const {
  if (!start_)
    return Seconds(0);
  return std::chrono::steady_clock::now() - *start_;
}

}  // namespace pc
