// What the terminal that shows the Screen can draw, as its environment tells.
#pragma once

#include <chafa.h>

#include <memory>
#include <string_view>

#include "platform/backend/view_options.h"

namespace host::terminal {

struct TermInfoRelease {
  void operator()(ChafaTermInfo* info) const { chafa_term_info_unref(info); }
};
using TermInfoPtr = std::unique_ptr<ChafaTermInfo, TermInfoRelease>;

struct TerminalAbilities {
  TermInfoPtr term_info;  // the terminal's control sequences
  ChafaCanvasMode colours;
};

// From TERM and the variables terminals set: the terminal's description (terminfo) for what it
// lacks, chafa's terminal database for what it has; true colour only where COLORTERM says so,
// since many terminals that claim xterm's name have 256 colours only. The view's colours other
// than auto are taken as the person's word over the terminal's, with xterm's sequences for them
// where its description has none. Throws
// BackendUnavailable for a terminal that cannot show a picture: one with no cursor addressing
// (TERM=dumb), or with no colours unless some are asked for; its line names the back end's setting
// by `video_named_by`, the name it was given by.
TerminalAbilities DetectTerminal(char** environment, const backend::ViewOptions& view,
                                 std::string_view video_named_by);

}  // namespace host::terminal
