// What the terminal that shows the Screen can draw, as its environment tells.
#pragma once

#include <chafa.h>

#include <memory>

namespace pc {

struct TermInfoRelease {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
using TermInfoPtr = std::unique_ptr<ChafaTermInfo, TermInfoRelease>;

struct TerminalAbilities {
  TermInfoPtr term_info;  // the terminal's control sequences
  ChafaCanvasMode colours;
  ChafaPixelMode graphics;  // an image protocol, or character cells
  ChafaSymbolTags symbols;  // the characters its font is sure to have
};

// From TERM and the variables terminals set (chafa's terminal database); true colour only where
// COLORTERM says so, since many terminals that claim xterm's name have 256 colours only.
TerminalAbilities DetectTerminal(char** environment);

}  // namespace pc
