// FLOW_RECORD: an animated GIF of the run, written frame by frame so memory stays flat.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/outputs/output_file.h"
#include "platform/pc/dac.h"

struct GifFileType;

namespace pc {

using Seconds = std::chrono::duration<double>;

// The GIF file itself. Each frame lasts until the next one that differs from it; the colour
// table is the DAC's, and a frame carries its own table only when the DAC differs from the
// first frame's. After the first frame only the rectangle that changed is stored.
class GifRecorder {
 public:
  // Creates the file (under a temporary name until Finish); throws std::runtime_error naming it
  // and the reason when it cannot.
  explicit GifRecorder(std::string path);
  ~GifRecorder();
  GifRecorder(const GifRecorder&) = delete;
  GifRecorder& operator=(const GifRecorder&) = delete;

  // The Screen as shown from `shown_at` (since the recording began) until the next frame.
  // Times must not decrease. A write that fails stops the recording; Finish reports it.
  void AddFrame(const uint8_t* screen, const DacPalette& palette, Seconds shown_at);
  bool has_frames() const { return has_pending_; }
  // Ends the last frame at `end` and closes the file, which needs at least one frame to be a
  // GIF; throws std::runtime_error naming the file and the reason when any of it could not be
  // written.
  void Finish(Seconds end);

 private:
  static int Output(GifFileType* gif, const uint8_t* bytes, int size);
  void WritePending(int64_t delay_cs);
  // False, and the first failure kept for Finish, when giflib could not write.
  bool Check(bool written);

  OutputFile file_;
  uint64_t bytes_written_ = 0;
  int write_errno_ = 0;  // why the system refused the last write
  GifFileType* gif_ = nullptr;
  std::optional<std::string> error_;
  DacPalette global_palette_{};  // the first frame's

  std::vector<uint8_t> pending_;  // the frame being shown, not yet written: its delay is open
  DacPalette pending_palette_{};
  int64_t pending_start_cs_ = 0;
  bool has_pending_ = false;

  std::vector<uint8_t> written_;  // the picture the GIF shows after its last image
  DacPalette written_palette_{};
  bool has_written_ = false;  // and with it the screen descriptor and the global colour table
};

// For the handler of a second stop signal, which ends the process at once: ends the recording
// being written after its last complete image and renames it into place, so the frames so far
// are a valid GIF; removes it when it has none. Async-signal-safe; does nothing when no
// recording is being written.
void CloseRecordingAtSignal();

// A headless recording at FLOW_SPEED=max is timed as one frame per refresh of the 70 Hz mode.
inline constexpr double HeadlessRecordingSpeed = 70;

// Which frames of a run a recording holds and when each was shown.
class Recording {
 public:
  // With `frames_per_second` every frame counted is recorded at that rate (headless); without,
  // only the frames a display showed, timed by the wall clock.
  Recording(std::string path, std::optional<double> frames_per_second);

  // At every keyboard poll; `shown` when the back end put this frame on the display.
  void Poll(uint64_t frame, bool shown, const uint8_t* screen, const DacPalette& palette);
  // At exit, after `frames` polls, with the Screen as it stands: the one frame of a run that
  // recorded none. Throws std::runtime_error as GifRecorder::Finish does.
  void Finish(uint64_t frames, const uint8_t* screen, const DacPalette& palette);

 private:
  Seconds SinceStart() const;

  GifRecorder gif_;
  std::optional<double> frames_per_second_;
  std::optional<std::chrono::steady_clock::time_point> start_;
};

}  // namespace pc
