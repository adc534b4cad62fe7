// Any bytes typed in a terminal, in any pieces, at any pace: each input names a PC key (or is
// Ctrl+C's stop), and nothing stays held once the wait for the rest of a sequence has passed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal_keys.h"

namespace {

using Clock = host::terminal::TerminalKeyDecoder::Clock;

// A terminal tells no releases, so each key pressed is let go in the same inputs: none is left
// held, to repeat or to change what the next key means (Shift for a step of ten frames).
void Check(const std::vector<host::terminal::TerminalInput>& inputs) {
  std::vector<const base::PcKey*> held;
  for (const host::terminal::TerminalInput& input : inputs) {
    if (input.key == nullptr)
      continue;
    if (base::FindKey(input.key->name) != input.key)
      std::abort();
    if (input.action == base::KeyAction::Press)
      held.push_back(input.key);
    else if (input.action != base::KeyAction::Release || std::erase(held, input.key) != 1)
      std::abort();
  }
  if (!held.empty())
    std::abort();
}

}  // namespace

// Each piece is one byte that tells its length (1..16) and how long after the last it came
// (0..255 ms), then its bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  host::terminal::TerminalKeyDecoder decoder;
  Clock::time_point now{};
  std::size_t at = 0;
  while (at < size) {
    const uint8_t header = data[at++];
    const std::size_t length = std::min<std::size_t>(header % 16 + 1, size - at);
    now += std::chrono::milliseconds(header);
    Check(decoder.Decode(std::string_view(reinterpret_cast<const char*>(data + at), length), now));
    at += length;
    if (const auto deadline = decoder.Deadline();
        deadline && *deadline > now + host::terminal::TerminalKeyDecoder::EscapeWait) {
      std::abort();
    }
  }
  now += host::terminal::TerminalKeyDecoder::EscapeWait + std::chrono::milliseconds(1);
  Check(decoder.Decode({}, now));
  if (decoder.Deadline())
    std::abort();
  return 0;
}
