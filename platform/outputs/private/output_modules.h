// The outputs with large libraries of their own, each a module loaded when a run first writes one:
// PNG captures (libpng), GIF recordings (giflib), WebP recordings (libwebp), videos (FFmpeg) and
// frame hashes (nettle).
// What each module gives the program, and the writers the modules are made of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/base/palette.h"
#include "platform/outputs/frame_hashes.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/recorder.h"
#include "platform/outputs/video_recorder.h"

namespace host::outputs {

struct PngModule {
  void (*write)(OutputFile& file, const uint8_t* screen, const base::DacPalette& palette);
  std::string (*version)();
};

struct GifModule {
  std::unique_ptr<Recorder> (*open)(OutputPlace place, settings::RecordSize size);
  std::string (*version)();
};

struct WebpModule {
  std::unique_ptr<Recorder> (*open)(OutputPlace place, settings::RecordSize size);
  std::string (*version)();
};

struct VideoModule {
  std::unique_ptr<Recorder> (*open)(OutputPlace place, VideoFormat format,
                                    settings::RecordSize size);
  std::string (*version)();
};

struct HashesModule {
  Sha256Hex sha256_hex;
  std::string (*version)();
};

// The PNG module's writer, which WriteIndexedPng reaches through it.
void EncodeIndexedPng(OutputFile& file, const uint8_t* screen, const base::DacPalette& palette);

}  // namespace host::outputs
