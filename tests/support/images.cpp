/*
 * Loads files into memory for checking, throwing when one cannot be opened or decoded. The PNG
 * reader goes through libpng in its required order: header, palette and resolution, then the rows
 * one by one.
 */
#include "images.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace flowtest {

IndexedImage ReadIndexedPng(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file)
    throw std::runtime_error("cannot open " + path);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so the structs are freed before the throw; the
  // unique_ptr closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("cannot decode " + path);
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  IndexedImage image;
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // Checked before any row is read: one byte per pixel is what makes a buffer of width * height
  // bytes large enough.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_bit_depth(png, info) != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + " is not an 8-bit indexed PNG");
  }
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i) {
    image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  }
  int unit = 0;
  // Without a pHYs chunk both resolutions stay 0.
  png_get_pHYs(png, info, &image.pixels_per_unit_x, &image.pixels_per_unit_y, &unit);
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, image.pixels.data() + static_cast<std::size_t>(y) * image.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

nlohmann::json ReadJson(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot open " + path);
  return nlohmann::json::parse(in);
}

}  // namespace flowtest
