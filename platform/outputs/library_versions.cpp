#include "platform/outputs/library_versions.h"

extern "C" {
#include <libavutil/avutil.h>
}
#include <gif_lib.h>
#include <png.h>

#include <nlohmann/json.hpp>

namespace pc {

std::string OutputLibraryVersions() {
  return std::string("libpng ") + png_get_libpng_ver(nullptr) + ", giflib " +
         std::to_string(GIFLIB_MAJOR) + "." + std::to_string(GIFLIB_MINOR) + "." +
         std::to_string(GIFLIB_RELEASE) + ", nlohmann-json " +
         std::to_string(NLOHMANN_JSON_VERSION_MAJOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_MINOR) + "." +
         std::to_string(NLOHMANN_JSON_VERSION_PATCH) + ", FFmpeg " + av_version_info();
}

}  // namespace pc
