// Route buffers and stopping: stopNavigation releases everything a route holds (the
// manifest, the route buffers' contents and the loaded turn restrictions).
//
// The route buffers themselves (five line meshes and five cap meshes of the route
// line) belong to the map view's buffers; until they exist, emptying them is the
// no-op hook clearNavigationVertices.
#pragma once

#include <cstdint>

extern "C" {

// Releases the current route; does nothing when no manifest exists.
void stopNavigation(void);

// Hook: empties the five route line lists and cap buffers (memory kept). Does
// nothing until the route buffers are built.
void clearNavigationVertices(void);

}  // extern "C"
