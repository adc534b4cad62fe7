// A module's file is loaded as it was checked: what its name leads to after the check is not.
#include "platform/modules/module_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/modules/module.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

TEST(ModuleFile, AFileSwappedInAfterTheCheckIsNotWhatIsLoaded) {
  const std::string folder = flowtest::MakeTempDir();
  const std::string module = folder + "/flow-png.so";
  fs::copy_file(std::string(FLOW_MODULE_DIR) + "/flow-png.so", module);
  host::modules::CheckedModule checked =
      host::modules::CheckModuleFile(module, "png", FLOW_BUILD_ID);
  // What loading the name again would refuse: no shared library at all.
  std::ofstream(folder + "/swapped") << "#!/bin/sh\n";
  fs::rename(folder + "/swapped", module);
  const void* entry = nullptr;
  EXPECT_NO_THROW(entry = host::modules::LoadCheckedModule(std::move(checked)));
  EXPECT_NE(entry, nullptr);
}

}  // namespace
