/*
 * Builds one comma-separated line of library versions. The png, gif, webp, video and hashes
 * entries come from modules::ModuleVersion, while nlohmann-json is header-only, so its number is
 * fixed by the macros this was compiled with.
 */
#include "platform/outputs/library_versions.h"

#include <nlohmann/json.hpp>

#include "platform/modules/module.h"
#include "platform/outputs/private/output_modules.h"

namespace host::outputs {

std::string OutputLibraryVersions() {
  return modules::ModuleVersion<PngModule>("png") + ", " +
         modules::ModuleVersion<GifModule>("gif") + ", " +
         modules::ModuleVersion<WebpModule>("webp") + ", nlohmann-json " +
         std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_PATCH) + ", " +
         modules::ModuleVersion<VideoModule>("video") + ", " +
         modules::ModuleVersion<HashesModule>("hashes");
}

}  // namespace host::outputs
