/*
 * Ends a route in one sweep; the manifest flag is tested and cleared first, so repeating the call
 * does nothing.
 */
#include "guidance/navstop.h"

#include "guidance/manifest.h"
#include "guidance/navquery.h"
#include "routing/restrictions.h"

extern "C" {

void stopNavigation(void) {
  if (!global_manifestCalculated_NEW) return;
  global_manifestCalculated_NEW = 0;
  global_last_min_distance_to_target = -1;
  releaseManifest();
  global_Manifest_NEW.lastSpeedWarningClock = -1;
  clearNavigationVertices();
  link_table_clear();
}

}  // extern "C"
