// PLACEHOLDER until the camera lands on this branch: the two camera values the tile
// request and the scene controller read. The camera (view/camera.h) owns and defines
// them; at merge, drop this header and its source and include view/camera.h instead.
#pragma once

#include "core/values.h"

extern "C" {

extern float cameraHeight;   // metres
extern vector4 currentBox;   // the visible box in metres

}  // extern "C"
