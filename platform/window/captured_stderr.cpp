/*
 * Swaps descriptor 2 for an in-memory file while the object lives and puts the real one back at
 * its end; saved_ and capture_ are both open or both -1.
 */
#include "platform/window/private/captured_stderr.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace host::window {

namespace {

constexpr std::size_t LineMax = 200;

}  // namespace

CapturedStderr::CapturedStderr() {
  // Text already buffered is for the real standard error, so it leaves before the switch.
  std::fflush(stderr);
  capture_ = memfd_create("flow-stderr", MFD_CLOEXEC);
  saved_ = capture_ >= 0 ? dup(STDERR_FILENO) : -1;
  if (saved_ < 0 || dup2(capture_, STDERR_FILENO) < 0) {
    if (capture_ >= 0)
      close(capture_);
    if (saved_ >= 0)
      close(saved_);
    capture_ = saved_ = -1;  // nothing held: the libraries write where they would
  }
}

CapturedStderr::~CapturedStderr() {
  if (saved_ < 0)
    return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
  close(capture_);
}

std::string CapturedStderr::FirstLine() const {
  if (capture_ < 0)
    return {};
  std::fflush(stderr);
  std::array<char, LineMax> bytes;
  // pread leaves alone the file offset that descriptor 2 shares, so later writes still append.
  const ssize_t n = pread(capture_, bytes.data(), bytes.size(), 0);
  std::string line;
  for (ssize_t i = 0; i < n && bytes[i] != '\n'; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 0x20 && byte != 0x7F)
      line += bytes[i];
  }
  return line;
}

}  // namespace host::window
