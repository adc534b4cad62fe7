// The protocols' code as wayland-scanner writes it, C that is C++ as well: each after its header,
// which gives its interfaces the C linkage that libwayland and the header's users expect (and
// their visibility, so the code's own hidden one after it is ignored).
#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
// clang-format off
#include "fractional-scale-v1.c"
#include "viewporter.c"
// clang-format on
#pragma GCC diagnostic pop
