/*
 * Rebuilds or empties the drawn route meshes in one hand-over, with every begin paired with a
 * publish that releases the writer lock.
 */
#include "view/route_buffers.h"

#include "guidance/manifest.h"
#include "guidance/navstop.h"
#include "guidance/route_buffers_hook.h"
#include "view/layer_setup.h"
#include "view/mapgl.h"

extern "C" {

const float navigationWidths[ROUTE_WIDTHS] = {4, 15, 30, 100, 500};

void setNavigationVertices_NEW(void) {
  activeNavigationIndex = 0;
  // Starts from empty buffers: a route still drawn is replaced, never added to.
  routebuffers* b = navigation_buffers_begin();
  // Without a manifest the emptied pair is still published, which removes the previous route and
  // releases the lock.
  if (global_manifestCalculated_NEW) {
    for (int k = 0; k < ROUTE_WIDTHS; ++k)
      _mapgl_getRoundedLineVertices(global_Manifest_NEW.routeLine, &b->navigationRoundedLineVertices[k],
                                    &b->navigationRoundingCapVertices[k], navigationWidths[k], NAVIGATION_CAP_SPRITE);
  }
  navigation_buffers_publish();
}

void clearNavigationVertices(void) {
  navigation_buffers_begin();
  navigation_buffers_publish();
}

}  // extern "C"
