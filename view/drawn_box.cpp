#include "view/drawn_box.h"

// Weak: the scene controller and the camera define these where they live; then their
// definitions take over and these drop out.
__attribute__((weak)) vector4 currentDrawnBox = {0.0f, 0.0f, 0.0f, 0.0f};
__attribute__((weak)) float cameraHeight = 0.0f;
