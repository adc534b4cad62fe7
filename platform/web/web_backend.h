// The browser: the Screen on the page's canvas, the keys from the page, paced by its clock.
#pragma once

#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"

namespace host::web {

std::unique_ptr<backend::Backend> OpenWebBackend(const backend::BackendOpening& opening);

}  // namespace host::web
