// FLOW_VIDEO=window: the Screen in an SDL window, the keys from its keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace pc {

// Throws BackendUnavailable, with SDL's reason, when no window can be opened here.
std::unique_ptr<Backend> OpenWindowBackend(const BackendOpening& opening);

std::string WindowLibraryVersion();  // the SDL in use, for --version

}  // namespace pc
