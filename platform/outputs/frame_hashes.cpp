/*
 * Turns each polled Screen into a line of text, gathers lines in memory and writes them in pieces
 * until Finish writes the rest and commits the file, unless a write failed, which stops the list
 * and is thrown by Finish.
 */
#include "platform/outputs/frame_hashes.h"

#include <array>
#include <cerrno>
#include <stdexcept>

#include "platform/base/screen.h"
#include "platform/outputs/private/signal_close.h"

namespace host::outputs {

namespace {

// Written in pieces of about this size: few writes, little memory.
constexpr std::size_t FlushBytes = 64 * 1024;

}  // namespace

FrameHashes::FrameHashes(OutputPlace place)
    : sha256_hex_(LoadSha256Hex()), file_(std::move(place)) {
  ArmSignalClose(file_, {}, ClosedAtSignal::Hashes);
}

FrameHashes::~FrameHashes() {
  DisarmSignalClose(ClosedAtSignal::Hashes);
}

void FrameHashes::Poll(uint64_t frame, const uint8_t* screen) {
  if (error_)
    return;
  std::array<char, Sha256HexDigits> hex;
  sha256_hex_(screen, base::ScreenBytes, hex.data());
  pending_ += "frame " + std::to_string(frame) + " sha256 ";
  pending_.append(hex.data(), hex.size()) += '\n';
  if (pending_.size() >= FlushBytes)
    Flush();
}

void FrameHashes::Flush() {
  if (file_.Write(pending_.data(), pending_.size())) {
    bytes_written_ += pending_.size();
    // Poll adds whole lines only, so the length marked here ends at a line break and a close by
    // signal keeps no half line.
    MarkCompleteForSignalClose(bytes_written_, ClosedAtSignal::Hashes);
  } else {
    error_ = file_.WriteFailed(errno).what();
  }
  pending_.clear();
}

void FrameHashes::Finish() {
  if (!error_)
    Flush();
  // Comes before both the throw and the Commit, so neither happens with the signal close still
  // armed.
  DisarmSignalClose(ClosedAtSignal::Hashes);
  if (error_)
    throw std::runtime_error(*error_);
  file_.Commit();
}

}  // namespace host::outputs
