// The page's address: its query's parameters as settings, named as the address writes them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/settings/settings.h"

namespace host::settings {

// The programs the page can load, by its `program` parameter; the first when none is given.
inline constexpr std::string_view PagePrograms[] = {"flow32", "flow16"};

// `query` as the address holds it, without its "?": name=value pairs separated by "&", values
// percent-encoded UTF-8 ("+" stays "+", as key scripts use it). `program` is the program the page
// loaded, which the `program` parameter names. Only the settings that mean something on the page
// are taken, each at most once, named by its page parameter (speed, keys...); keys=@FILE is
// refused, the page having no files. Throws a SettingError with the one line to show.
std::vector<NamedValue> PageQueryValues(std::string_view query, std::string_view program);

}  // namespace host::settings
