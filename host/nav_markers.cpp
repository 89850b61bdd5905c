#include "host/nav_markers.h"

point global_nav_from_location = {0, 0};
point global_nav_to_location = {0, 0};
point global_nav_gps_location = {0, 0};
uint8_t global_nav_is_from_marker_added = 0;
uint8_t global_nav_is_to_marker_added = 0;
uint8_t global_nav_is_gps_marker_added = 0;
