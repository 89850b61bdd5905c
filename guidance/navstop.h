// Route buffers and stopping: stopNavigation releases everything a route holds (the
// manifest, the route buffers' contents and the loaded turn restrictions).
//
// The route buffers themselves (five line meshes and five cap meshes of the route
// line) belong to the map view, which defines the hook clearNavigationVertices
// (view/route_buffers.cpp).
#pragma once

#include <cstdint>

extern "C" {

// Releases the current route; does nothing when no manifest exists.
void stopNavigation(void);

// Hook: empties the five route line lists and cap buffers (memory kept).
void clearNavigationVertices(void);

}  // extern "C"
