// The browser: the Screen on the page's canvas, the keys from the page, paced by its clock.
#pragma once

#include <memory>

#include "platform/backend/backend.h"
#include "platform/backend/view_options.h"

namespace pc {

std::unique_ptr<Backend> OpenWebBackend(const BackendOpening& opening);

}  // namespace pc
