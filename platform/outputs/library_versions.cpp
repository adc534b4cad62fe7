#include "platform/outputs/library_versions.h"

#include <nlohmann/json.hpp>

#include "platform/base/module.h"
#include "platform/outputs/output_modules.h"

namespace pc {

std::string OutputLibraryVersions() {
  return ModuleVersion<PngModule>("png") + ", " + ModuleVersion<GifModule>("gif") + ", " +
         ModuleVersion<WebpModule>("webp") + ", nlohmann-json " +
         std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_PATCH) + ", " + ModuleVersion<VideoModule>("video");
}

}  // namespace pc
