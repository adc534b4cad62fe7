// The effects' own colours in a terminal of 256 or 16 colours, dithered on the palette's path.
#include "platform/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "images.h"
#include "platform/base/palette.h"
#include "platform/terminal/terminal_cells.h"
#include "run_program.h"

namespace {

using host::terminal::PenDither;
using host::terminal::Rgb8;

std::string Named(Rgb8 c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The effects' palette as the programs load it (both the same), in 8-bit levels.
base::Rgb8Palette EffectColours() {
  base::DacPalette dac{};
  for (int i = 0; i < base::DacEntries; ++i) {
    const int h = i / 2;
    const auto level = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 63)); };
    dac[i] = {level(h), level(h - 32), level(h - 48)};
  }
  return base::DacColours(dac);
}

TEST(TerminalColours, Ciede2000GivesThePublishedDifferences) {
  // Pairs from Sharma, Wu and Dalal's test data, across hue, chroma and lightness.
  struct Pair {
    host::terminal::Lab one, other;
    double difference;
  };
  for (const Pair& pair : std::vector<Pair>{
           {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
           {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0},
           {{50, 0, 0}, {50, -1, 2}, 2.3669},
           {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
           {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
           {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
           {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
           {{90.8027, -2.0831, 1.441}, {91.1528, -1.6435, 0.0447}, 1.4441},
           {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
           {{2.0776, 0.0795, -1.135}, {0.9033, -0.0636, -0.5514}, 0.9082},
       }) {
    EXPECT_NEAR(host::terminal::Ciede2000(pair.one, pair.other), pair.difference, 1e-4);
    EXPECT_NEAR(host::terminal::Ciede2000(pair.other, pair.one), pair.difference, 1e-4);
  }
}

// The pen of every place of a 4x4 pattern.
std::vector<uint8_t> PatternPens(const PenDither& dither, Rgb8 colour) {
  std::vector<uint8_t> pens;
  for (int place = 0; place < 16; ++place)
    pens.push_back(dither.Pen(colour, place % 4, place / 4));
  return pens;
}

TEST(TerminalColours, EachOfTheEffectsColoursIsMixedFromPensOnItsPathToItsLevels) {
  const base::Rgb8Palette colours = EffectColours();
  const host::terminal::PalettePath path(colours);
  for (const PenDither::Pens pens : {PenDither::Pens::Cube256, PenDither::Pens::Basic16}) {
    PenDither dither(pens);
    dither.Follow(colours);
    for (const Rgb8 colour : colours) {
      SCOPED_TRACE(Named(colour) + (pens == PenDither::Pens::Cube256 ? " in 256" : " in 16"));
      std::array<double, 3> mean{};
      for (const uint8_t pen : PatternPens(dither, colour)) {
        const Rgb8 shown = dither.Shown(pen);
        mean[0] += shown.red / 16.0;
        mean[1] += shown.green / 16.0;
        mean[2] += shown.blue / 16.0;
        if (pens == PenDither::Pens::Cube256) {
          EXPECT_GE(pen, 16);   // not the first 16, which follow the user's theme
          EXPECT_LT(pen, 232);  // never the grey ramp
        }
        EXPECT_LE(path.DistanceTo(shown), host::terminal::PenPathDistance) << Named(shown);
      }
      if (pens == PenDither::Pens::Cube256) {
        // The pens lie near enough along the path for the mean of each level to follow it, but
        // for blue: the cube has no pen with a little blue beside the path's oranges.
        EXPECT_NEAR(mean[0], colour.red, 10);
        EXPECT_NEAR(mean[1], colour.green, 10);
        EXPECT_NEAR(mean[2], colour.blue, 20);
      } else {
        // Black, red and white only: about the colour's light, the hue not at all.
        const auto luma = [](double r, double g, double b) {
          return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        EXPECT_NEAR(luma(mean[0], mean[1], mean[2]), luma(colour.red, colour.green, colour.blue),
                    30);
      }
    }
  }
  // A cube colour on the path is its own pen.
  PenDither cube(PenDither::Pens::Cube256);
  cube.Follow(colours);
  for (const Rgb8 colour :
       {Rgb8{0, 0, 0}, Rgb8{135, 0, 0}, Rgb8{255, 175, 95}, Rgb8{255, 255, 255}}) {
    for (const uint8_t pen : PatternPens(cube, colour))
      EXPECT_EQ(cube.Shown(pen), colour) << Named(colour);
  }
}

// Every half cell of a picture of each program's frames, at a few terminal sizes (the edges'
// halves mixing black with the picture among them), lies on the palette's path in 256 and in 16
// colours: no olive, no grey between black and white, no pen further than PenPathDistance.
TEST(TerminalColours, EveryHalfCellOfTheEffectsFramesIsOnThePalettesPath) {
  struct Frames {
    const char* program;
    const char* keys;
    std::vector<int> frames;
  };
  for (const Frames& run :
       {Frames{FLOW32_PATH, "300:Esc", {64, 150, 300}}, Frames{FLOW16_PATH, "250:Esc", {250}}}) {
    const std::string folder = flowtest::MakeTempDir();
    std::string frames;
    for (const int frame : run.frames)
      frames += (frames.empty() ? "" : ",") + std::to_string(frame);
    const flowtest::RunResult result = flowtest::RunProgram(
        run.program,
        {{"FLOW_KEYS", run.keys}, {"FLOW_CAPTURE", folder}, {"FLOW_CAPTURE_FRAMES", frames}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string name =
        std::string(run.program).substr(std::string(run.program).rfind('/') + 1);
    for (const int frame : run.frames) {
      const flowtest::IndexedImage image =
          flowtest::ReadIndexedPng(folder + "/" + name + "-" + std::to_string(frame) + ".png");
      base::Rgb8Palette colours{};
      for (std::size_t i = 0; i < std::min<std::size_t>(image.palette.size(), 256); ++i)
        colours[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
      const host::terminal::PalettePath path(colours);
      std::vector<uint8_t> rgb;
      for (const uint8_t index : image.pixels)
        rgb.insert(rgb.end(), {colours[index].red, colours[index].green, colours[index].blue});
      for (const PenDither::Pens pens : {PenDither::Pens::Cube256, PenDither::Pens::Basic16}) {
        PenDither dither(pens);
        dither.Follow(colours);
        std::map<uint8_t, double> distance;  // of each pen shown, from the path
        const auto off = [&](uint8_t pen) {
          if (!distance.contains(pen))
            distance[pen] = path.DistanceTo(dither.Shown(pen));
          return distance[pen] > host::terminal::PenPathDistance;
        };
        for (const auto& [columns, rows] : {std::pair{80, 30}, {133, 50}, {211, 79}, {37, 14}}) {
          host::terminal::TerminalCells cells(columns, rows);
          cells.Update(rgb.data());
          int off_path = 0;
          std::string first;
          for (int y = 0; y < 2 * rows; ++y) {
            for (int x = 0; x < columns; ++x) {
              const uint8_t pen = dither.Pen(cells.Half(x, y), x, y);
              const Rgb8 shown = dither.Shown(pen);
              const bool olive = shown.red > 0 && shown.green >= shown.red && shown.blue == 0;
              const bool grey = shown.red == shown.green && shown.green == shown.blue &&
                                shown.red != 0 && shown.red != 255;
              if (olive || grey || off(pen)) {
                if (off_path++ == 0)
                  first = Named(shown) + " for " + Named(cells.Half(x, y)) + " at " +
                          std::to_string(x) + "," + std::to_string(y);
              }
            }
          }
          EXPECT_EQ(off_path, 0) << name << " frame " << frame << " at " << columns << "x" << rows
                                 << (pens == PenDither::Pens::Cube256 ? " in 256" : " in 16")
                                 << ": first " << first;
        }
      }
    }
  }
}

}  // namespace
