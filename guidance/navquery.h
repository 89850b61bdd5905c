// The live guidance query: at each position fix it places the vehicle on the route,
// updates the navigation state the host polls, and answers what to announce now (a
// manoeuvre ahead, a manoeuvre at hand, a long straight, the arrival, a speed
// warning). It re-routes through the route search when the vehicle has left the
// route, and releases the route at arrival.
//
// The vehicle is located with the exact offsets along the route line that the
// manifest keeps, never with sums of truncated segment lengths; a vehicle past the
// end of the last segment is on the last segment.
#pragma once

#include <cstdint>

#include "core/gis.h"
#include "core/values.h"

extern "C" {

enum querykind {
  QUERY_AT_MANOEUVRE = 0,
  QUERY_AHEAD = 1,
  QUERY_LONG_STRAIGHT = 2,
  QUERY_NOTHING = 3,
};

struct queryresult {
  int32_t kind;           // querykind
  int32_t distanceCode;   // distance phrase code; 100 when no distance is said
  int32_t prefixCommand;  // 37 ahead, 49 long straight, -1 none
  intlist commands;       // shares the array it came from: copy before the next query
};

// Navigation state, in metres; each list and line holds its own copy.
extern geometry global_navstate_closest_line;
extern linesegment global_navstate_closest_line_segment;
extern point global_navstate_projected_point;
extern float global_navstate_distance_to_target;
extern int32_t global_navstate_current_speed_limit;
extern intlist global_navstate_current_alert;
extern float global_navstate_distance_to_current_alert;
extern intlist global_navstate_next_alert;
extern float global_navstate_distance_to_next_alert;
extern int32_t global_last_min_distance_to_target;

void queryManifestData_NEW(queryresult* result, float x, float y, float speed);

// 1 when `speed` (km/h, as given) is above the speed limit of the segment's own link
// and more than 50 s (guidance clock) passed since the last warning; stores the time.
int32_t isSpeedLimitExceeded(int32_t segmentIndex, float speed);

// The guidance clock: monotonic microseconds. Tests replace it; null restores the
// system's monotonic clock.
typedef int64_t (*guidanceclock)(void);
void setGuidanceClock(guidanceclock clock);
int64_t guidanceClockNow(void);

// The empty completion callback of a re-route.
void dummy3(void);

}  // extern "C"
