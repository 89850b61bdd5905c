// Hook of the layer rebuild into the host's user layers; host/custom_layers fills it.
#pragma once

extern "C" {

// The last step of every layer rebuild: queries each registered user layer whose zoom
// range holds the camera height for the rows that meet `currentDrawnBox`
// (view/scene_control.h). Does nothing before GL set-up has created the user layers.
void readCustomLayerData();

}  // extern "C"
