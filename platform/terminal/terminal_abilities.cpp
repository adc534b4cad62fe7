#include "platform/terminal/terminal_abilities.h"

#include <string_view>

namespace pc {

namespace {

std::string_view Variable(char** environment, std::string_view name) {
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return text.substr(name.size() + 1);
  }
  return {};
}

}  // namespace

TerminalAbilities DetectTerminal(char** environment) {
  TermInfoPtr info(chafa_term_db_detect(chafa_term_db_get_default(), environment));
  const std::string_view colorterm = Variable(environment, "COLORTERM");
  const bool says_true_colour = colorterm == "truecolor" || colorterm == "24bit";

  ChafaCanvasMode colours = CHAFA_CANVAS_MODE_INDEXED_16;
  if (says_true_colour &&
      chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    colours = CHAFA_CANVAS_MODE_TRUECOLOR;
  else if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    colours = CHAFA_CANVAS_MODE_INDEXED_240;  // the first 16 follow the user's colour theme

  ChafaPixelMode graphics = CHAFA_PIXEL_MODE_SYMBOLS;
  if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    graphics = CHAFA_PIXEL_MODE_KITTY;
  else if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_BEGIN_SIXELS))
    graphics = CHAFA_PIXEL_MODE_SIXELS;

  // The Linux console's font has the half blocks but none of the finer block elements.
  const bool console = Variable(environment, "TERM").starts_with("linux");
  const auto symbols = static_cast<ChafaSymbolTags>(
      CHAFA_SYMBOL_TAG_SPACE | (console ? CHAFA_SYMBOL_TAG_HALF : CHAFA_SYMBOL_TAG_BLOCK));
  return {std::move(info), colours, graphics, symbols};
}

}  // namespace pc
