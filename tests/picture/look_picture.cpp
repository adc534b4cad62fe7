// One captured Screen drawn as the window draws it in a look, for the README's pictures: reads a
// capture (the indexed 320x200 PNG that F12 and FLOW_CAPTURE write), scales it to WIDTHxHEIGHT
// with the window's own scaler and writes an RGB PNG.
// Usage: look_picture CAPTURE.png sharp|pixels|crt WIDTHxHEIGHT PICTURE.png
#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "images.h"
#include "platform/picture/scaled_picture.h"

namespace {

host::backend::Look LookNamed(const std::string& name) {
  if (name == "sharp")
    return host::backend::Look::Sharp;
  if (name == "pixels")
    return host::backend::Look::Pixels;
  if (name == "crt")
    return host::backend::Look::Crt;
  throw std::runtime_error("the look must be sharp, pixels or crt, not \"" + name + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 5 || std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
    std::fprintf(stderr, "usage: look_picture CAPTURE.png sharp|pixels|crt WIDTHxHEIGHT OUT.png\n");
    return 2;
  }
  try {
    const flowtest::IndexedImage capture = flowtest::ReadIndexedPng(argv[1]);
    if (capture.width != base::ScreenWidth || capture.height != base::ScreenHeight)
      throw std::runtime_error(std::string(argv[1]) + " is not a 320x200 capture");
    base::ArgbPalette colours{};
    for (std::size_t i = 0; i < capture.palette.size() && i < colours.size(); ++i) {
      const auto& [red, green, blue] = capture.palette[i];
      colours[i] = 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
    }
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    host::picture::ScaledPicture picture(LookNamed(argv[2]));
    picture.Place({0, 0, width, height});
    picture.Draw(capture.pixels.data(), colours, host::picture::ScreenChanges{},
                 reinterpret_cast<uint8_t*>(pixels.data()), width * 4);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in this machine's little-endian bytes
    if (png_image_write_to_file(&image, argv[4], 0, pixels.data(), width * 4, nullptr) == 0)
      throw std::runtime_error(std::string("cannot write ") + argv[4] + ": " + image.message);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "look_picture: %s\n", error.what());
    return 1;
  }
  return 0;
}
