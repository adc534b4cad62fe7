// The Screen drawn in the terminal that started the program, and keys typed there.
#pragma once

#include <termios.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"
#include "platform/picture/screen_record.h"
#include "platform/terminal/terminal_abilities.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_study.h"

namespace host::terminal {

class TerminalBackend final : public backend::Backend {
 public:
  // Takes over the terminal on `fd`: raw modes, the alternate screen, no cursor.
  TerminalBackend(int fd, const termios& modes_found, TerminalAbilities abilities,
                  backend::Aspect aspect, backend::HostEvents& events);
  ~TerminalBackend() override;

  void Pump() override;
  bool ShowIfDue(const backend::ScreenState& state) override;
  void WaitUntil(const backend::ScreenState& state,
                 std::optional<base::Clock::time_point> deadline) override;
  uint64_t PicturesDrawn() const override { return pictures_shown_; }
  void Close() override;

 private:
  // Raw modes, the alternate screen, no cursor: at the start and on every resume.
  void TakeTerminal();
  // The terminal as it was found: at the end and before a suspend.
  void GiveBack();
  void Suspend();
  void Retake();
  TerminalSize MeasureSize() const;
  // Sends what it can of the output queued, without waiting; true when all of it is out.
  bool SendQueued();
  // What the last line says now, while Pause or study mode holds the program, so that a held run
  // is not taken for a stuck one; in study mode also the inspector's pixel.
  StatusLine Status(const backend::ScreenState& state);

  int fd_;
  backend::HostEvents& events_;
  termios modes_found_;
  TerminalAbilities abilities_;
  backend::Aspect aspect_;
  TerminalKeyDecoder decoder_;
  std::unique_ptr<TerminalPicture> picture_;  // for the terminal's size when last drawn
  std::string queued_;                        // drawn but not yet taken by the terminal
  picture::ScreenRecord record_;              // of the last picture drawn
  StudyCursor cursor_;
  bool studying_ = false;  // as the machine's last ShowIfDue said
  // What was drawn over the picture last: the last line and the cursor.
  StatusLine status_drawn_;
  std::optional<ScreenPixel> cursor_drawn_;
  base::Clock::time_point next_draw_{};  // no picture before this
  bool input_open_ = true;
  bool write_failed_ = false;  // the terminal took no more: gone, as a read of its end would say
  bool closed_ = false;
  uint64_t pictures_shown_ = 0;
};

// FLOW_VIDEO=terminal: the terminal on standard output, or BackendUnavailable.
std::unique_ptr<backend::Backend> OpenTerminalBackend(const backend::BackendOpening& opening);

std::string TerminalLibraryVersion();  // the chafa built against, for --version

}  // namespace host::terminal
