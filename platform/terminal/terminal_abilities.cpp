/*
 * Settles whether a terminal can show the picture, and in which colour mode, from environment text
 * and databases alone, without querying the terminal itself. DetectTerminal puts TERM through
 * terminfo first and throws on a missing ability; only a terminal that passes reaches chafa's
 * database, which supplies the sequences and limits the automatic colour mode. Asking for
 * particular colours waives the colour check, but not the one for cursor addressing.
 */
#include "platform/terminal/terminal_abilities.h"

#include <term.h>

#include <string>
#include <string_view>

#include "platform/backend/backend.h"
#include "platform/base/quoted.h"

namespace host::terminal {

namespace {

std::string_view Variable(char** environment, std::string_view name) {
  for (char** entry = environment; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The '=' must follow at once, so looking for TERM skips TERMINFO=/x. The result points into
    // the environment's own text, and an empty value looks the same as an unset one.
    if (text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=')
      return text.substr(name.size() + 1);
  }
  return {};
}

// What the terminal's description says it lacks; a terminal that has no description here (a
// newer terminal over a remote link, say) lacks nothing as far as is known.
struct Lacks {
  bool cursor_addressing = false, colours = false;
};

Lacks LacksOf(const std::string& term) {
  if (term.empty())
    return {true, true};
  int found = 0;
  TERMINAL* before = cur_term;
  // With `found` passed, setupterm reports a failure here instead of printing a message and
  // exiting the process.
  if (setupterm(term.c_str(), -1, &found) != 0 || found != 1)  // 0: OK
    return {};
  const auto has = [](const char* capability) {
    char* text = tigetstr(capability);
    return text != nullptr && text != reinterpret_cast<char*>(-1);
  };
  // tigetnum gives a negative number for an absent capability, so that counts as too few colours
  // as well.
  const Lacks lacks{!has("cup"), tigetnum("colors") < 8};
  // set_curterm puts the earlier terminal back and returns the one just loaded, which is then
  // freed.
  del_curterm(set_curterm(before));
  return lacks;
}

}  // namespace

TerminalAbilities DetectTerminal(char** environment, const backend::ViewOptions& view,
                                 std::string_view video_named_by) {
  const backend::TerminalColours asked = view.colours;
  const std::string chosen_by(video_named_by);
  const std::string term(Variable(environment, "TERM"));
  Lacks lacks = LacksOf(term);
  if (asked != backend::TerminalColours::Auto)
    lacks.colours = false;
  const std::string named =
      term.empty() ? "a terminal with no TERM" : "TERM=" + base::Escaped(term);
  if (lacks.cursor_addressing || lacks.colours) {
    throw backend::BackendUnavailable(
        named + (lacks.cursor_addressing ? " cannot place the cursor" : " has no colours") +
        ", which " + chosen_by + "=terminal needs; " + chosen_by +
        "=window shows it in a window, " + chosen_by + "=headless runs without a display");
  }

  TermInfoPtr info(chafa_term_db_detect(chafa_term_db_get_default(), environment));
  const std::string_view colorterm = Variable(environment, "COLORTERM");
  const bool says_true_colour = colorterm == "truecolor" || colorterm == "24bit";

  ChafaCanvasMode colours = CHAFA_CANVAS_MODE_INDEXED_16;
  // COLORTERM=truecolor without a direct colour sequence falls through to the 256-colour test.
  if (says_true_colour &&
      chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT))
    colours = CHAFA_CANVAS_MODE_TRUECOLOR;
  else if (chafa_term_info_have_seq(info.get(), CHAFA_TERM_SEQ_SET_COLOR_FGBG_256))
    colours = CHAFA_CANVAS_MODE_INDEXED_240;  // the first 16 follow the user's colour theme

  if (asked != backend::TerminalColours::Auto) {
    colours = asked == backend::TerminalColours::TrueColour   ? CHAFA_CANVAS_MODE_TRUECOLOR
              : asked == backend::TerminalColours::Indexed256 ? CHAFA_CANVAS_MODE_INDEXED_240
                                                              : CHAFA_CANVAS_MODE_INDEXED_16;
    TermInfoPtr fallback(chafa_term_db_get_fallback_info(chafa_term_db_get_default()));
    chafa_term_info_supplement(info.get(), fallback.get());
  }
  return {std::move(info), colours};
}

}  // namespace host::terminal
