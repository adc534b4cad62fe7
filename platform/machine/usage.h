// What --help and --version print.
#pragma once

#include <string>

#include "platform/pc/pc.h"

namespace pc {

std::string UsageText(const Program& program);
std::string VersionText(const Program& program);

}  // namespace pc
