// A headless run's progress, on a standard error that is a terminal: once the run has lasted a
// few seconds, one line that says how far it is (the frame, of the key script's last; frames a
// second; what the recording holds so far), rewritten in place and cut to the terminal's width,
// read again when the terminal is resized; at the end that line gives way to one that names each
// file written. Where standard error is no terminal, nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/clock.h"

namespace host::outputs {

class Progress {
 public:
  // Says nothing.
  Progress() = default;
  // `last_frame`: the key script's last entry, the frame the run is expected to end at.
  // `terminal`: where the lines go, standard error but in a test.
  Progress(std::string program, std::optional<uint64_t> last_frame,
           std::optional<std::string> recording, int terminal);

  // At every keyboard poll, with the bytes the recording holds so far, when it can tell.
  void Poll(uint64_t frame, std::optional<uint64_t> recorded_bytes);
  // Clears the line, so that another can be said.
  void Clear();
  // The run is over: the line, if shown, gives way to one naming `files`.
  void End(const std::vector<std::string>& files);
  // For the handler of a second stop signal: clears the line, if shown. Async-signal-safe.
  static void ClearAtSignal();

 private:
  void Say(const std::string& text) const;

  int terminal_ = -1;   // none: says nothing
  bool shown_ = false;  // the line is on the terminal now
  bool said_ = false;   // it was at some time
  std::string program_;
  std::optional<uint64_t> last_frame_;
  std::optional<std::string> recording_;  // escaped, as shown
  std::size_t columns_ = 0;               // the terminal's width
  base::Clock::time_point next_update_{};
  base::Clock::time_point last_update_{};
  uint64_t last_update_frame_ = 0;
};

}  // namespace host::outputs
