// Hook of the route search into the route buffers: after the manifest of a found
// route is built, the five route line meshes and their caps are filled from its
// route line. The map view's route buffers define it (view/route_buffers.cpp).
#pragma once

extern "C" {

void setNavigationVertices_NEW(void);

}  // extern "C"
