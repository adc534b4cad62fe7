// Picks and opens the back end that FLOW_VIDEO asks for.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/settings/settings.h"

namespace pc {

// The back end of a machine that no program has started (tests): shows nothing, reads no keys.
std::unique_ptr<Backend> OpenIdleBackend();
// The libraries of the back ends, for --version: "SDL 2.26.5, chafa 1.12.4".
std::string BackendLibraryVersions();

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name);

}  // namespace pc
