#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <stdexcept>

#include "platform/base/palette.h"
#include "platform/base/screen.h"
#include "platform/outputs/output_file.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

namespace {

// A VGA monitor shows 320x200 at 4:3, so each pixel is 5 wide by 6 tall: 6 per unit across,
// 5 per unit down.
constexpr png_uint_32 PixelsPerUnitX = 6;
constexpr png_uint_32 PixelsPerUnitY = 5;

// What libpng is given in place of its own handlers, which print to standard error.
struct PngWrite {
  OutputFile& file;
  std::string reason;  // why the write stopped, once it has
  int error = 0;       // the errno, when the system refused
};

void WriteBytes(png_structp png, png_bytep bytes, png_size_t size) {
  auto* write = static_cast<PngWrite*>(png_get_io_ptr(png));
  if (!write->file.Write(bytes, size)) {
    write->error = errno;
    png_longjmp(png, 1);
  }
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE*.
void Flush(png_structp) {}

void Fail(png_structp png, png_const_charp message) {
  auto* write = static_cast<PngWrite*>(png_get_error_ptr(png));
  write->reason = message;
  // libpng requires that an error handler never return to it.
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace

void EncodeIndexedPng(OutputFile& file, const uint8_t* screen, const base::DacPalette& palette) {
  PngWrite write{file, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, Fail, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error(file.Error("out of memory"));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (write.error != 0)
      throw file.WriteFailed(write.error);
    throw std::runtime_error(file.Error(write.reason));
  }
  png_set_write_fn(png, &write, WriteBytes, Flush);
  png_set_IHDR(png, info, base::ScreenWidth, base::ScreenHeight, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const base::Rgb8Palette levels = base::DacColours(palette);
  png_color colours[base::DacEntries];
  for (int i = 0; i < base::DacEntries; ++i)
    colours[i] = {levels[i].red, levels[i].green, levels[i].blue};
  png_set_PLTE(png, info, colours, base::DacEntries);
  png_set_pHYs(png, info, PixelsPerUnitX, PixelsPerUnitY, PNG_RESOLUTION_UNKNOWN);
  png_write_info(png, info);
  for (int y = 0; y < base::ScreenHeight; ++y) {
    png_write_row(png, screen + y * base::ScreenWidth);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  file.Commit();
}

}  // namespace host::outputs
