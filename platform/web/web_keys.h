// The page's keys: KeyboardEvent.code, the key's place on the keyboard, as the PC key there.
#pragma once

#include <string_view>

#include "platform/base/keys.h"

namespace host::web {

// nullptr for a key the PC keyboard does not have.
const base::PcKey* PcKeyForCode(std::string_view code);

}  // namespace host::web
