/*
 * Decides whether a captured picture equals its golden one and, when it does not, leaves evidence
 * to look at. Both PNGs are decoded to palette indices, and a single pass both counts the
 * mismatches and paints the difference picture. That picture reaches the disk only when a pixel
 * was wrong, beside a copy of the capture, in a folder named after the running test. Pictures of
 * unequal size fail before the pass and leave no files.
 */
#include "golden_frame.h"

#include <png.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "images.h"

namespace flowtest {

namespace {

using Rgb = std::array<uint8_t, 3>;

// Dimmed pixels have no channel above 63, so this colour cannot be mistaken for one that agrees.
constexpr Rgb Differs = {255, 0, 255};
constexpr int SameDimming = 4;  // the golden picture at a quarter of its light, where it agrees

// An index past the end of the palette reads as black, not out of bounds.
Rgb ColourAt(const IndexedImage& image, std::size_t pixel) {
  const uint8_t index = image.pixels[pixel];
  return index < image.palette.size() ? image.palette[index] : Rgb{};
}

void WriteRgbPng(const std::string& path, int width, int height, const std::vector<Rgb>& pixels) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file)
    throw std::runtime_error("cannot write " + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, which skips destructors: create no object that
  // needs one below this line. `file` is made before it, so the throw still closes it.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows lie end to end without padding, so `pixels` must hold width * height entries.
    png_write_row(png, pixels[static_cast<std::size_t>(y) * width].data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

// tests/evidence/SUITE.TEST/, emptied of what an earlier failure left.
std::filesystem::path EvidenceFolder() {
  // Null when no test is running, hence the fallback name.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name()
                                     : std::string("outside-a-test");
  // Parameterised tests have slashes in their names: "Each/Suite.Case/0" becomes
  // "Each_Suite.Case_0", one folder instead of nested ones.
  for (char& c : name) {
    if (c == '/')
      c = '_';
  }
  const std::filesystem::path folder = std::filesystem::path(FLOW_TEST_EVIDENCE_DIR) / name;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

::testing::AssertionResult MatchesGoldenFrame(const std::string& capture,
                                              const std::string& golden) {
  const IndexedImage actual = ReadIndexedPng(capture);
  const IndexedImage expected = ReadIndexedPng(golden);
  // The pass below uses one index for both pictures, so it needs equal sizes.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << capture << " is " << actual.width << "x" << actual.height << ", the golden " << golden
           << " " << expected.width << "x" << expected.height;
  }
  std::vector<Rgb> difference(actual.pixels.size());
  std::size_t wrong = 0;
  std::size_t first_wrong = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i) {
    const Rgb colour = ColourAt(expected, i);
    // The same colour under another index counts as a difference, and so does the same index with
    // another colour.
    if (actual.pixels[i] == expected.pixels[i] && ColourAt(actual, i) == colour) {
      difference[i] = {static_cast<uint8_t>(colour[0] / SameDimming),
                       static_cast<uint8_t>(colour[1] / SameDimming),
                       static_cast<uint8_t>(colour[2] / SameDimming)};
      continue;
    }
    difference[i] = Differs;
    // True for the first mismatch only. Pixels are row-major, so in a picture 320 wide index 645
    // is reported as 5,2.
    if (wrong++ == 0)
      first_wrong = i;
  }
  if (wrong == 0)
    return ::testing::AssertionSuccess();
  const std::filesystem::path folder = EvidenceFolder();
  const std::string stem = std::filesystem::path(golden).stem().string();
  const std::filesystem::path actual_copy = folder / (stem + "-actual.png");
  const std::filesystem::path difference_path = folder / (stem + "-difference.png");
  // Without overwriting, the copy would throw when an earlier run left a file of this name.
  std::filesystem::copy_file(capture, actual_copy,
                             std::filesystem::copy_options::overwrite_existing);
  WriteRgbPng(difference_path.string(), actual.width, actual.height, difference);
  return ::testing::AssertionFailure()
         << capture << " differs from the golden " << golden << " in " << wrong << " of "
         << actual.pixels.size() << " pixels, the first at " << first_wrong % actual.width << ","
         << first_wrong / actual.width << "; the actual picture is " << actual_copy.string()
         << ", the difference " << difference_path.string()
         << " (magenta where they differ); if the change is meant, the actual picture is the "
            "new golden one";
}

}  // namespace flowtest
