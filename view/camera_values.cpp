// PLACEHOLDER: see view/camera_values.h (remove at merge; the camera defines these).
#include "view/camera_values.h"

float cameraHeight = 750;
vector4 currentBox = {0, 0, 0, 0};
