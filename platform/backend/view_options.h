// How a person asked to see the Screen: what a back end is told when it opens.
#pragma once

#include <optional>

namespace pc {

enum class Aspect { FourThree, Square };

struct ViewOptions {
  std::optional<int> scale;  // whole window scale; none to fit the screen
  bool fullscreen = false;
  Aspect aspect = Aspect::FourThree;
  bool operator==(const ViewOptions&) const = default;
};

}  // namespace pc
