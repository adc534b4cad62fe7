// Screensaver mode: the Screen drawn into an X window another program made (XScreenSaver's, the
// root window, or one named by its number), filled by the scaling and look settings and followed
// as it changes size. No keys or pointer come from there: the screensaver takes the input, and
// ends the run with SIGTERM.
#pragma once

#include <memory>

#include "platform/backend/backend.h"

namespace host::window {

// Throws BackendUnavailable, with the reason, when that window cannot be drawn into.
std::unique_ptr<backend::Backend> OpenForeignWindowBackend(const backend::BackendOpening& opening);

}  // namespace host::window
