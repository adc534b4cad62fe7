// FLOW_HASHES: a line for each frame counted, "frame N sha256 HEX", the SHA-256 of the 64000
// Screen bytes at its poll, so that two runs, or a run and its captures, can be compared frame by
// frame. Written as the run goes, so that memory stays flat, and put into place at exit; a second
// stop signal puts the lines written so far into place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/outputs/output_file.h"
#include "platform/outputs/output_place.h"

namespace host::outputs {

// The SHA-256 of `size` bytes as the 64 hexadecimal digits (lower case) written into `hex`.
using Sha256Hex = void (*)(const uint8_t* bytes, std::size_t size, char* hex);
inline constexpr std::size_t Sha256HexDigits = 64;

// The hashes module's SHA-256. Throws std::runtime_error with the one line when there is none.
Sha256Hex LoadSha256Hex();

class FrameHashes {
 public:
  // Into `place`; throws std::runtime_error with the one line when the hashes module or the
  // file's temporary cannot be had.
  explicit FrameHashes(OutputPlace place);
  ~FrameHashes();
  FrameHashes(const FrameHashes&) = delete;
  FrameHashes& operator=(const FrameHashes&) = delete;

  // At the poll of frame `frame`. A write that fails stops the list; Finish reports it.
  void Poll(uint64_t frame, const uint8_t* screen);
  // Puts the list into place; throws std::runtime_error naming the file and the reason when any
  // of it could not be written.
  void Finish();

 private:
  void Flush();

  Sha256Hex sha256_hex_;  // had before the file is made, which a missing module leaves unmade
  OutputFile file_;
  std::string pending_;  // lines not yet written
  uint64_t bytes_written_ = 0;
  std::optional<std::string> error_;
};

}  // namespace host::outputs
