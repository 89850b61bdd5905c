#include "view/camera.h"

extern "C" void setCurrentBox() {}
