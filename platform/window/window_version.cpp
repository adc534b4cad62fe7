#include <SDL.h>

#include "platform/window/private/window_backend.h"

namespace host::window {

// Reports the SDL library linked at run time, which may differ from the headers compiled against.
std::string WindowLibraryVersion() {
  SDL_version version;
  SDL_GetVersion(&version);
  return "SDL " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.patch);
}

}  // namespace host::window
