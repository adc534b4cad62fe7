// Bytes typed in a terminal in raw mode, as the presses and releases of the PC keys they stand
// for. A terminal reports no releases, so each key is pressed and released at once.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/keys.h"

namespace host::terminal {

struct TerminalInput {
  const base::PcKey* key;  // nullptr for a byte that asks the host for a signal instead of a key
  base::KeyAction action;
  int signal_number = 0;  // with no key: SIGINT for Ctrl+C (stop), SIGTSTP for Ctrl+Z (suspend)
};

class TerminalKeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an Esc byte waits for the rest of a sequence before it counts as the Esc key; long
  // enough for a sequence split across packets of a remote link.
  static constexpr std::chrono::milliseconds EscapeWait{100};

  // Decodes `bytes` read at `now` after any held from before; an unfinished sequence is held
  // until it completes or EscapeWait has passed.
  std::vector<TerminalInput> Decode(std::string_view bytes, Clock::time_point now);
  // When held bytes are due to be taken as typed, if any are held.
  std::optional<Clock::time_point> Deadline() const;

 private:
  std::string held_;
  Clock::time_point held_since_;
};

}  // namespace host::terminal
