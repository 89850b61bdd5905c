// The route line meshes: the five widths of the route line and their caps, built from
// the manifest's route line when a route is found and emptied when it is released.
// Both fill hooks that their callers declare (guidance/route_buffers_hook.h for the
// route search, guidance/navstop.h for the manifest and stopping).
//
// Both run on the route search or guidance thread and go through the route buffers'
// hand-over (view/layer_setup.h): the new content is written into the back pair under
// the route writer lock and flipped in under render_mutex, so a frame draws either the
// old route or the new one, never a half-written one and never both.
#pragma once

#include <cstdint>

#include "view/style.h"

extern "C" {

// Half-widths (metres) of the five route line meshes; every cap uses sprite 108.
extern const float navigationWidths[ROUTE_WIDTHS];
enum { NAVIGATION_CAP_SPRITE = 108 };

// Replaces the drawn route with the manifest's route line at the five widths (nothing
// when no manifest is held) and resets `activeNavigationIndex` to 0.
void setNavigationVertices_NEW(void);

// Empties the drawn route (the buffers keep their memory).
void clearNavigationVertices(void);

}  // extern "C"
