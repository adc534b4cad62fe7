// FLOW_RECORD=*.gif: an animated GIF of the run.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/palette.h"
#include "platform/outputs/frame_timeline.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/recorder.h"

struct GifFileType;

namespace host::outputs {

class GifColourTable;

inline constexpr int GifTicksPerSecond = 50;

// The GIF file itself. Each frame lasts until the next one that differs from it; the colour
// table holds the DAC's colours, and a frame carries its own table only when the DAC differs from
// the first frame's. After the first frame only the rectangle that changed is stored, and within
// it the pixels that did not change are transparent. At 1600x1200 each Screen pixel is a block
// of 5 by 6 pixels of the same entry.
class GifRecorder final : public Recorder {
 public:
  // Creates the file (under a temporary name until Finish); throws std::runtime_error naming it
  // and the reason when it cannot.
  explicit GifRecorder(OutputPlace place, settings::RecordSize size = settings::RecordSize::Native);
  ~GifRecorder() override;
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  void AddFrame(const uint8_t* screen, const base::DacPalette& palette, Seconds shown_at) override;
  bool has_frames() const override { return timeline_.has_pending(); }
  std::optional<uint64_t> bytes_written() const override { return bytes_written_; }
  void Finish(Seconds end) override;

 private:
  static int Output(GifFileType* gif, const uint8_t* bytes, int size);
  // Writes the pending frame to last `ticks`; an allocation that fails stops the recording.
  void WritePending(int64_t ticks);
  void WriteImages(int64_t ticks);
  // False, and the first failure kept for Finish, when giflib could not write.
  bool Check(bool written);

  OutputFile file_;
  PixelBlock block_;
  uint64_t bytes_written_ = 0;
  int write_errno_ = 0;  // why the system refused the last write
  GifFileType* gif_ = nullptr;
  std::optional<std::string> error_;
  base::DacPalette global_palette_{};  // the first frame's

  std::vector<uint8_t> pending_;  // the frame being shown, not yet written: its delay is open
  base::DacPalette pending_palette_{};
  // Viewers take a delay under 2 hundredths of a second for 10, so a GIF shows at most 50
  // pictures a second: at each tick, the Screen shown then.
  FrameTimeline timeline_{GifTicksPerSecond, TickOf::Next};

  std::unique_ptr<GifColourTable> table_;  // of the last palette written, written_palette_
  std::vector<uint8_t> entries_;           // the pending frame as entries of its table
  std::vector<uint8_t> written_;  // the picture the GIF shows after its last image, as entries
  std::vector<uint8_t> image_;    // the pixels of the next image
  std::vector<uint8_t> blocks_;   // and as blocks, when a Screen pixel is more than one
  base::DacPalette written_palette_{};
  bool has_written_ = false;  // and with it the screen descriptor and the global colour table
};

}  // namespace host::outputs
