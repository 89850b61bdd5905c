#include "view/camera_move_hook.h"

// No camera yet: nothing to move.
extern "C" void changeCameraPosition(float /*x*/, float /*y*/) {}
