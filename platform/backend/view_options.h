// How a person asked to see the Screen: what a back end is told when it opens.
#pragma once

#include <optional>
#include <string_view>

namespace host::backend {

enum class Aspect { FourThree, Square };
// Integer: the picture's height a whole multiple of the Screen's 200 rows, so every row is as tall
// as the next; fit: as large as the window allows.
enum class Scaling { Integer, Fit };
// How each pixel of the Screen is drawn. Pixels: nearest neighbour, exact at a whole scale.
// Sharp: whole-pixel rows; along a row each column as wide as the next, its edge pixels blended.
// Crt: as a VGA monitor showed mode 13h, two scanlines a row where they have room (CrtScanlines),
// else one; as sharp under 200 pixels high.
enum class Look { Sharp, Pixels, Crt };
// Each look's word, as the settings and the page name it.
struct LookName {
  std::string_view word;
  Look look;
};
inline constexpr LookName LookNames[] = {
    {"sharp", Look::Sharp}, {"pixels", Look::Pixels}, {"crt", Look::Crt}};
constexpr std::string_view LookWord(Look look) {
  for (const LookName& name : LookNames) {
    if (name.look == look)
      return name.word;
  }
  return {};
}
// The colours a terminal is drawn in; auto: as its environment tells.
enum class TerminalColours { Auto, TrueColour, Indexed256, Indexed16 };

struct ViewOptions {
  std::optional<int> scale;  // whole window scale; none to fit the screen
  bool fullscreen = false;
  Aspect aspect = Aspect::FourThree;
  Scaling scaling = Scaling::Integer;
  Look look = Look::Sharp;
  // Screensaver mode: drawn into an X window another program made, taking no keys there. The root
  // window is XSCREENSAVER_WINDOW's when that is set.
  bool root = false;
  std::optional<unsigned long> window_id;
  bool IntoOtherWindow() const { return root || window_id.has_value(); }
  TerminalColours colours = TerminalColours::Auto;
  bool operator==(const ViewOptions&) const = default;
};

}  // namespace host::backend
