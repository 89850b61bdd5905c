#include "view/layer_setup.h"

extern "C" void initializeGraphicLayers() {}

extern "C" void initializeStyle() {}
