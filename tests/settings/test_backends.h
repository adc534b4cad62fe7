// The back ends the settings are read against in these tests, as a build's table has them.
#pragma once

#include "platform/settings/settings.h"

inline constexpr host::settings::BackendAbilities TestBackends[] = {
    {"window", true, true, true},
    {"terminal", true, true, false},
    {"headless", false, false, false},
};
