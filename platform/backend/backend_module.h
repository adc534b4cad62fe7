// What a back end's module gives the program: how to open it and what its libraries are.
#pragma once

#include <string>

#include "platform/backend/backend.h"

namespace host::backend {

struct BackendModule {
  BackendOpener open;
  std::string (*version)();
};

}  // namespace host::backend
