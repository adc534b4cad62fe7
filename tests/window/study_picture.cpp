// Study mode as the window draws it, for the README's pictures: runs a program to a frame on a
// board of its own, and draws that frame with the window's study view into a surface of the size
// asked for, as the window would with the pointer over a Screen pixel, an overlay and a split.
// Usage: study_picture flow32|flow16 FRAME WIDTHxHEIGHT OUT.png [inspect=X,Y]
//          [overlay=heights|counts|changed|sparks] [split=PERCENT] [other=sharp|pixels|crt]
#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow16/flow16.h"
#include "flow32/flow32.h"
#include "platform/base/palette.h"
#include "platform/window/study_view.h"
#include "platform/window/window_layout.h"
#include "tests/machine/poll_board.h"

namespace {

using host::picture::PixelRect;
using host::picture::PixelSize;

// Turns the command line into one PNG by way of a picture held in memory. main checks the
// arguments and gathers the options, some straight into the scene and some to be worked out at the
// wanted frame. The callback given to the board lets earlier polls pass, then completes the scene
// from the board's Screen and palette and has the study view draw into the MemorySurface. Once the
// run is over, WritePng saves those pixels. A failure reported by exception, from a bad option to
// an unwritable file, ends as one line on stderr and code 1; wrong usage gives code 2.
class MemorySurface final : public host::picture::PictureSurface {
 public:
  // The width is widened before the multiplication, so that the product is not computed in int.
  // The pixels start at zero.
  explicit MemorySurface(PixelSize size)
      : size_(size), pixels_(static_cast<std::size_t>(size.width) * size.height) {}
  uint8_t* Lock() override { return reinterpret_cast<uint8_t*>(pixels_.data()); }
  // In bytes, four a pixel with no padding between rows. WritePng passes the same number on as the
  // PNG's row stride, so the two must stay in step.
  int pitch() const override { return size_.width * 4; }
  PixelSize size() const override { return size_; }
  // There is nothing to show: the drawn pixels stay in pixels_ and are read from there after the
  // run.
  void Present(std::span<const PixelRect>) override {}
  const std::vector<uint32_t>& pixels() const { return pixels_; }

 private:
  PixelSize size_;
  std::vector<uint32_t> pixels_;
};

pc::Overlay OverlayNamed(const std::string& name) {
  if (name == "heights")
    return pc::Overlay::Heights;
  if (name == "counts")
    return pc::Overlay::NeighbourCount;
  if (name == "changed")
    return pc::Overlay::Changed;
  if (name == "sparks")
    return pc::Overlay::Sparks;
  throw std::runtime_error("the overlay must be heights, counts, changed or sparks, not \"" + name +
                           "\"");
}

// The words accepted come from the backend's table, but the message lists them by hand, so a new
// look needs its word added there.
host::backend::Look LookNamed(const std::string& name) {
  for (const host::backend::LookName& look : host::backend::LookNames) {
    if (look.word == name)
      return look.look;
  }
  throw std::runtime_error("the look must be sharp, pixels or crt, not \"" + name + "\"");
}

void WritePng(const MemorySurface& surface, const char* path) {
  png_image image;
  // libpng's simplified API wants the structure zeroed, with its version set, before the call; on
  // failure it returns 0 and leaves the reason in image.message.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.size().width);
  image.height = static_cast<png_uint_32>(surface.size().height);
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in this machine's little-endian bytes
  if (png_image_write_to_file(&image, path, 0, surface.pixels().data(), surface.pitch(), nullptr) ==
      0)
    throw std::runtime_error(std::string("cannot write ") + path + ": " + image.message);
}

}  // namespace

int main(int argc, char** argv) {
  int width = 0, height = 0;
  // argc is tested first, so argv[3] is read only when it is there.
  if (argc < 5 || std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 1 || height < 1) {
    std::fprintf(stderr,
                 "usage: study_picture flow32|flow16 FRAME WIDTHxHEIGHT OUT.png [inspect=X,Y] "
                 "[overlay=NAME] [split=PERCENT] [other=LOOK]\n");
    return 2;
  }
  try {
    const std::string name = argv[1];
    // This has to come before the choice below, which takes every name but flow32 for flow16.
    if (name != "flow32" && name != "flow16")
      throw std::runtime_error("the program must be flow32 or flow16, not \"" + name + "\"");
    const pc::Program& program = name == "flow32" ? flow32::Flow32Program : flow16::Flow16Program;
    const uint64_t frame = std::stoull(argv[2]);
    std::optional<PixelSize> inspected;
    std::optional<pc::Overlay> overlay;
    host::window::StudyScene scene;
    for (int i = 5; i < argc; ++i) {
      const std::string option = argv[i];
      // Without a '=' find gives npos, and npos + 1 wraps to 0, so the value is the whole option;
      // no prefix below matches it, and it ends as an unknown option.
      const std::string value = option.substr(option.find('=') + 1);
      if (option.starts_with("inspect=")) {
        int x = 0, y = 0;
        if (std::sscanf(value.c_str(), "%d,%d", &x, &y) != 2)
          throw std::runtime_error("inspect= takes X,Y, not \"" + value + "\"");
        inspected = PixelSize{x, y};
      } else if (option.starts_with("overlay=")) {
        overlay = OverlayNamed(value);
      } else if (option.starts_with("split=")) {
        // A percentage to a fraction: split=25 gives 0.25.
        scene.divider = std::stod(value) / 100;
      } else if (option.starts_with("other=")) {
        scene.other_look = LookNamed(value);
      } else {
        throw std::runtime_error("unknown option \"" + option + "\"");
      }
    }
    const PixelSize size{width, height};
    // The same rectangle places the pointer and is handed to Draw, so both agree on where each
    // Screen pixel lies.
    const PixelRect rect = host::window::PictureRect(host::backend::Aspect::FourThree,
                                                     host::backend::Scaling::Fit, size);
    host::window::StudyView view(host::backend::Look::Sharp, name.c_str());
    MemorySurface surface(size);
    flowtest::PollBoard board;
    board.Run(program, [&](uint64_t poll) {
      // True lets the run go on to the next poll; the false after drawing ends it.
      if (poll < frame)
        return true;
      const pc::Devices& devices = board.devices();
      if (overlay) {
        host::backend::OverlayMap map{.which = *overlay,
                                      .grid = program.grid,
                                      .cells = std::vector<uint8_t>(program.grid.count())};
        // The program gets only a bare pointer, so the map must already have a byte for each cell
        // of the grid. A false result means that this program has no such overlay.
        if (!program.overlay(*overlay, map.cells.data()))
          throw std::runtime_error(name + " has no such overlay");
        scene.overlay = std::move(map);
      }
      // The pointer is placed in integers at (2x + 1) / 2 Screen pixels: with a picture 640 wide
      // for 320 columns, x = 6 gives 13 * 640 / 640 = 13 past the left edge, inside the two
      // columns 12 and 13 of that pixel.
      if (inspected) {
        const auto [x, y] = *inspected;
        const uint8_t value = devices.video.screen()[y * base::ScreenWidth + x];
        scene.inspection = host::backend::PixelInspection{.frame = poll,
                                                          .x = x,
                                                          .y = y,
                                                          .value = value,
                                                          .colour = devices.dac.palette()[value],
                                                          .cell = program.inspect(x, y),
                                                          .grid = program.grid};
        // The pointer at the middle of the pixel.
        scene.pointer = {rect.x + (2 * x + 1) * rect.width / (2 * base::ScreenWidth),
                         rect.y + (2 * y + 1) * rect.height / (2 * base::ScreenHeight)};
      }
      // The state below keeps a pointer to this, so it has to outlive the call to Draw.
      const host::backend::StudyStatus status{.frame = poll};
      const host::backend::ScreenState state{.screen = devices.video.screen(),
                                             .palette = devices.dac.palette(),
                                             .palette_generation = 1,
                                             .video_mode = base::GraphicsMode13h,
                                             .frame = poll,
                                             .paused = true,
                                             .study = &status};
      view.Draw(state, scene, rect, surface);
      return false;
    });
    WritePng(surface, argv[4]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "study_picture: %s\n", error.what());
    return 1;
  }
  return 0;
}
