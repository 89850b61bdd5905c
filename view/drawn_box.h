// The two view values the user-layer query reads at the end of a layer rebuild.
//
// They belong to the scene controller (`currentDrawnBox`) and the camera
// (`cameraHeight`); until those are built, view/drawn_box.cpp gives them weak
// definitions, which the owners' own definitions replace.
#pragma once

#include "core/values.h"

extern "C" {

// The box in metres the layer buffers were last built for.
extern vector4 currentDrawnBox;
// The camera height in metres, the last one the camera accepted.
extern float cameraHeight;

}  // extern "C"
