// Hook of the route search into the map view: move the camera to a route's start.
// The camera (view/camera) fills it; until then it does nothing.
#pragma once

extern "C" {

// Moves the look-at point, and the camera with it, to (x, y) in metres.
void changeCameraPosition(float x, float y);

}  // extern "C"
