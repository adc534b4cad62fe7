// What a back end's module gives the program: how to open it and what its libraries are.
#pragma once

#include <memory>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"

namespace pc {

struct BackendModule {
  std::unique_ptr<Backend> (*open)(const ViewOptions& view, const char* program_name);
  std::string (*version)();
};

}  // namespace pc
