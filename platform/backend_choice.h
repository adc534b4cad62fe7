// Picks and opens the back end that FLOW_VIDEO asks for.
#pragma once

#include <memory>
#include <stdexcept>

#include "backend.h"
#include "settings.h"

namespace pc {

// No back end of the kind asked for can be opened here; what() is the one line to show.
class BackendUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name);

}  // namespace pc
