/*
 * Checks how a terminal's colour mode is chosen from environment variables and from the colours
 * the user asks for, and when a terminal is refused. Each test walks a table of made-up
 * environments and passes them through Detect, so the environment the tests themselves run in is
 * not what is handed over. Results are compared as Chafa canvas modes and, for colours asked for,
 * as the control sequences held in the terminal's description.
 */
#include "platform/terminal/terminal_abilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/backend.h"

namespace {

host::terminal::TerminalAbilities Detect(
    std::vector<const char*> environment,
    host::backend::TerminalColours colours = host::backend::TerminalColours::Auto) {
  // The array ends with a null pointer, as environ does. The vector is a copy, so the caller's
  // table keeps its entries and their count.
  environment.push_back(nullptr);
  host::backend::ViewOptions view;
  view.colours = colours;
  return host::terminal::DetectTerminal(const_cast<char**>(environment.data()), view, "FLOW_VIDEO");
}

TEST(TerminalAbilities, TrueColourWhereColortermSaysSo) {
  struct Case {
    std::vector<const char*> environment;
    ChafaCanvasMode colours;
  };
  const Case cases[] = {
      {{"TERM=xterm-256color"}, CHAFA_CANVAS_MODE_INDEXED_240},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"}, CHAFA_CANVAS_MODE_TRUECOLOR},
      {{"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0", "COLORTERM=24bit"},
       CHAFA_CANVAS_MODE_TRUECOLOR},
      {{"TERM=xterm-kitty", "COLORTERM=truecolor"}, CHAFA_CANVAS_MODE_TRUECOLOR},
      {{"TERM=foot"}, CHAFA_CANVAS_MODE_INDEXED_240},
      {{"TERM=linux"}, CHAFA_CANVAS_MODE_INDEXED_16},
      // Unknown to the terminal descriptions here: taken to have what xterm has.
      {{"TERM=no-such-terminal"}, CHAFA_CANVAS_MODE_INDEXED_240},
  };
  for (const Case& c : cases) {
    // TERM comes first in each case, and only the tmux case has more than two entries, which is
    // what the size test relies on.
    SCOPED_TRACE(c.environment.front() + std::string(c.environment.size() > 2 ? " in tmux" : ""));
    EXPECT_EQ(Detect(c.environment).colours, c.colours);
  }
}

// The request wins in both directions: xterm-256color with COLORTERM=truecolor drops to 16 colours
// when Indexed16 is asked for, and plain xterm-256color rises to true colour.
TEST(TerminalAbilities, ColoursAskedForBeatTheTerminalsWordAndHaveTheirSequences) {
  struct Case {
    std::vector<const char*> environment;
    host::backend::TerminalColours asked;
    ChafaCanvasMode colours;
    ChafaTermSeq sequence;
  };
  const Case cases[] = {
      {{"TERM=xterm-256color"},
       host::backend::TerminalColours::TrueColour,
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT},
      {{"TERM=xterm"},
       host::backend::TerminalColours::Indexed256,
       CHAFA_CANVAS_MODE_INDEXED_240,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_256},
      {{"TERM=xterm-kitty"},
       host::backend::TerminalColours::Indexed16,
       CHAFA_CANVAS_MODE_INDEXED_16,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_16},
      {{"TERM=mlterm"},
       host::backend::TerminalColours::TrueColour,
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT},
      {{"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0"},
       host::backend::TerminalColours::TrueColour,
       CHAFA_CANVAS_MODE_TRUECOLOR,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"},
       host::backend::TerminalColours::Indexed256,
       CHAFA_CANVAS_MODE_INDEXED_240,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_256},
      {{"TERM=linux"},
       host::backend::TerminalColours::Indexed256,
       CHAFA_CANVAS_MODE_INDEXED_240,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_256},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"},
       host::backend::TerminalColours::Indexed16,
       CHAFA_CANVAS_MODE_INDEXED_16,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_16},
      // No colours as far as its description knows, but the person says it has some.
      {{"TERM=vt100"},
       host::backend::TerminalColours::Indexed16,
       CHAFA_CANVAS_MODE_INDEXED_16,
       CHAFA_TERM_SEQ_SET_COLOR_FGBG_16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.environment.front()) + " asked for mode " +
                 std::to_string(static_cast<int>(c.colours)));
    const host::terminal::TerminalAbilities terminal = Detect(c.environment, c.asked);
    EXPECT_EQ(terminal.colours, c.colours);
    // The mode alone is not enough: the description must also hold the sequence that sets
    // foreground and background in that mode, even where the request goes beyond what the terminal
    // claims.
    EXPECT_TRUE(chafa_term_info_have_seq(terminal.term_info.get(), c.sequence));
  }
}

// An unset TERM and one set to nothing get the same wording. The vt100 refused here under Auto is
// accepted in the test above, where 16 colours are asked for, so its lack of colours is final only
// when nobody overrides it.
TEST(TerminalAbilities, ATerminalThatCannotShowAPictureIsRefusedInOneLine) {
  struct Case {
    std::vector<const char*> environment;
    const char* lack;
  };
  const Case cases[] = {
      {{"TERM=dumb"}, "TERM=dumb cannot place the cursor"},
      {{"TERM="}, "with no TERM cannot place the cursor"},
      {{"HOME=/"}, "with no TERM cannot place the cursor"},
      {{"TERM=vt100"}, "TERM=vt100 has no colours"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.front());
    try {
      Detect(c.environment);
      // Reached only when Detect returns normally; an exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "not refused";
    } catch (const host::backend::BackendUnavailable& e) {
      const std::string line = e.what();
      // Besides the reason, the message must offer both other values of the variable whose name
      // Detect passes in, and hold no line break.
      EXPECT_NE(line.find(c.lack), std::string::npos) << line;
      EXPECT_NE(line.find("FLOW_VIDEO=headless"), std::string::npos) << line;
      EXPECT_NE(line.find("FLOW_VIDEO=window"), std::string::npos) << line;
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
  }
}

}  // namespace
