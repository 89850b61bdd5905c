// The three navigation markers as picking reads them: the route's start (sprite 125),
// its destination (126) and the vehicle's GPS position (106), each at most once.
// Positions are Web Mercator metres; a flag is 1 while its marker is shown (a removed
// marker keeps its position but is not shown). All zero at load.
//
// Written by the navigation-marker entry points and read by picking, both holding
// overlay_mutex (view/layer_setup.h).
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

extern point global_nav_from_location;
extern point global_nav_to_location;
extern point global_nav_gps_location;
extern uint8_t global_nav_is_from_marker_added;
extern uint8_t global_nav_is_to_marker_added;
extern uint8_t global_nav_is_gps_marker_added;

}  // extern "C"
