#include "guidance/route_buffers_hook.h"

// No route buffers yet: nothing to fill.
extern "C" void setNavigationVertices_NEW(void) {}
