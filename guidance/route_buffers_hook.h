// Hook of the route search into the route buffers: after the manifest of a found
// route is built, the five route line meshes and their caps are filled from its
// route line. The route buffers fill it; until then it does nothing.
#pragma once

extern "C" {

void setNavigationVertices_NEW(void);

}  // extern "C"
