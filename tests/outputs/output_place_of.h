// Places for the writers under test, found as a run's plan finds them.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/outputs/output_place.h"
#include "run_program.h"

namespace flowtest {

inline host::outputs::OutputPlace PlaceOf(const std::string& path) {
  return host::outputs::FindOutputPlace(path, path);
}

// The place of `name` in a folder that is gone by the time the file is made.
inline host::outputs::OutputPlace PlaceInRemovedFolder(const std::string& name) {
  const std::string folder = MakeTempDir();
  host::outputs::OutputPlace place = PlaceOf(folder + "/" + name);
  rmdir(folder.c_str());
  return place;
}

}  // namespace flowtest
