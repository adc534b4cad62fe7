#include "platform/outputs/library_versions.h"

#include <nlohmann/json.hpp>

#include "platform/base/module.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

std::string OutputLibraryVersions() {
  return base::ModuleVersion<PngModule>("png") + ", " + base::ModuleVersion<GifModule>("gif") +
         ", " + base::ModuleVersion<WebpModule>("webp") + ", nlohmann-json " +
         std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_PATCH) + ", " +
         base::ModuleVersion<VideoModule>("video");
}

}  // namespace host::outputs
