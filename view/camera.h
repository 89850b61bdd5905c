// The camera's visible box.
#pragma once

extern "C" {

// Recomputes the visible box from the camera and runs the scene controller. Does
// nothing until the camera is built.
void setCurrentBox();

}  // extern "C"
