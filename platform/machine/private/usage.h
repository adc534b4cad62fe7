// What --help and --version print.
#pragma once

#include <string>

#include "platform/pc/pc.h"

namespace host::machine {

std::string UsageText(const pc::Program& program);
std::string VersionText(const pc::Program& program);

}  // namespace host::machine
