// The guidance fuzz target routes without the map view: the route search's move of the
// camera to the route start does nothing here.
#include "view/camera_move_hook.h"

extern "C" void changeCameraPosition(float, float) {}
