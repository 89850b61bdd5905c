// The frame's passes over the route and the host's own items: the route (pass 7), the
// overlay polygons (8) and polylines (9), the overlay markers (13) and the navigation
// markers (15). Called by the frame on the GL thread under render_mutex, with the
// frame's camera snapshot and matrices in place.
#pragma once

extern "C" {

void drawNavigation();
void drawCustomPolygonLayer();
void drawCustomPolylineLayer();
void drawCustomMarkerLayer();
void drawNavLayer();

}  // extern "C"
