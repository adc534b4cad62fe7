#include "platform/terminal/terminal_abilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TerminalAbilities, TrueColourWhereColortermSaysSoAndTheBestSymbolsOrImages) {
  struct Case {
    std::vector<const char*> environment;
    ChafaCanvasMode colours;
    ChafaPixelMode graphics;
    ChafaSymbolTags symbols;
  };
  const auto blocks = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_BLOCK);
  const auto halves = static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_HALF);
  const Case cases[] = {
      {{"TERM=xterm-256color"}, CHAFA_CANVAS_MODE_INDEXED_240, CHAFA_PIXEL_MODE_SYMBOLS, blocks},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"},
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_PIXEL_MODE_SYMBOLS,
       blocks},
      {{"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0", "COLORTERM=24bit"},
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_PIXEL_MODE_SYMBOLS,
       blocks},
      {{"TERM=xterm-kitty", "COLORTERM=truecolor"},
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_PIXEL_MODE_KITTY,
       blocks},
      {{"TERM=mlterm"}, CHAFA_CANVAS_MODE_INDEXED_240, CHAFA_PIXEL_MODE_SIXELS, blocks},
      {{"TERM=linux"}, CHAFA_CANVAS_MODE_INDEXED_16, CHAFA_PIXEL_MODE_SYMBOLS, halves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.front());
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    const pc::TerminalAbilities terminal =
        pc::DetectTerminal(const_cast<char**>(environment.data()));
    EXPECT_EQ(terminal.colours, c.colours);
    EXPECT_EQ(terminal.graphics, c.graphics);
    EXPECT_EQ(terminal.symbols, c.symbols);
  }
}

}  // namespace
