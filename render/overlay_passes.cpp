#include "render/overlay_passes.h"

// Nothing is drawn over the map until the route and overlay passes are built.
extern "C" void drawNavigation() {}
extern "C" void drawCustomPolygonLayer() {}
extern "C" void drawCustomPolylineLayer() {}
extern "C" void drawCustomMarkerLayer() {}
extern "C" void drawNavLayer() {}
