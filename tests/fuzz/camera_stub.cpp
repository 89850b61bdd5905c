// The guidance fuzz target routes without the map view: the route search's move of the
// camera to the route start and the route buffers' hooks do nothing here.
#include "guidance/navstop.h"
#include "guidance/route_buffers_hook.h"
#include "view/camera_move_hook.h"

extern "C" void changeCameraPosition(float, float) {}
extern "C" void setNavigationVertices_NEW(void) {}
extern "C" void clearNavigationVertices(void) {}
