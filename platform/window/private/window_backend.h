// FLOW_VIDEO=window: the Screen in an SDL window, the keys from its keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"

namespace host::window {

// Throws BackendUnavailable, with SDL's reason, when no window can be opened here.
std::unique_ptr<backend::Backend> OpenWindowBackend(const backend::BackendOpening& opening);

std::string WindowLibraryVersion();  // the SDL in use, for --version

}  // namespace host::window
