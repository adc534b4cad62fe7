#include "platform/machine/backend_choice.h"

#include <optional>

#include "platform/backend/backend_table.h"
#include "platform/headless/headless_backend.h"

namespace pc {

std::unique_ptr<Backend> OpenIdleBackend() {
  return std::make_unique<HeadlessBackend>();
}

std::string BackendLibraryVersions() {
  std::string text;
  for (const BackendRow& row : Backends()) {
    if (row.version != nullptr)
      text += (text.empty() ? "" : ", ") + row.version();
  }
  return text;
}

std::unique_ptr<Backend> OpenBackend(const Settings& settings, const char* program_name) {
  if (settings.video != nullptr)
    return settings.video->open(settings.view, program_name);
  // Automatically: the first back end that opens, in the table's order; when none does, the
  // first one's reason is the line to show.
  std::optional<BackendUnavailable> first_failure;
  for (const BackendRow& row : Backends()) {
    if (!row.automatic)
      continue;
    try {
      return row.open(settings.view, program_name);
    } catch (const BackendUnavailable& failure) {
      if (!first_failure)
        first_failure = failure;
    }
  }
  throw *first_failure;
}

}  // namespace pc
