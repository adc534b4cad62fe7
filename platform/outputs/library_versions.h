// The libraries that write captures, recordings, reports and frame hashes, for --version.
#pragma once

#include <string>

namespace host::outputs {

std::string OutputLibraryVersions();  // "libpng 1.6.39, giflib 5.2.1, libwebp 1.2.4, ..."

}  // namespace host::outputs
