// FLOW_VIDEO=window: the Screen in an SDL window, the keys from its keyboard.
#pragma once

#include <memory>

#include "backend.h"
#include "settings.h"

namespace pc {

// Throws BackendUnavailable, with SDL's reason, when no window can be opened here.
std::unique_ptr<Backend> OpenWindowBackend(const Settings& settings, const char* program_name);

}  // namespace pc
