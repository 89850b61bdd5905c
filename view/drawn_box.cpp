#include "view/drawn_box.h"

// Weak: the scene controller and the camera defines it where it lives; then that
// definition takes over and this one drops out.
__attribute__((weak)) vector4 currentDrawnBox = {0.0f, 0.0f, 0.0f, 0.0f};
