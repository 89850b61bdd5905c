#include "guidance/navquery.h"

#include <cmath>
#include <ctime>

#include "core/geomath.h"
#include "core/gis.h"
#include "core/list.h"
#include "core/pointlist.h"
#include "guidance/manifest.h"
#include "guidance/navstop.h"
#include "guidance/turncommands.h"
#include "platform/android_log.h"
#include "routing/navigation.h"

extern "C" {

geometry global_navstate_closest_line = {nullptr, 0, 0};
linesegment global_navstate_closest_line_segment = {0, 0, 0, 0, 0, 0, 0, 0};
point global_navstate_projected_point = {0, 0};
float global_navstate_distance_to_target = 0;
int32_t global_navstate_current_speed_limit = 0;
intlist global_navstate_current_alert = {nullptr, 0, 0};
float global_navstate_distance_to_current_alert = 0;
intlist global_navstate_next_alert = {nullptr, 0, 0};
float global_navstate_distance_to_next_alert = 0;
int32_t global_last_min_distance_to_target = -1;

}  // extern "C"

namespace {

constexpr float kMinimumWindowSpeed = 30.0f;  // km/h
constexpr double kOffRouteDistance = 150.0;   // metres from the current segment
constexpr double kBackwardDistance = 130.0;   // growth of the remaining length
constexpr double kLongStraight = 2000.0;      // metres
constexpr int64_t kSpeedWarningInterval = 50000000;  // microseconds: 50 s

int64_t systemMonotonicMicros() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

guidanceclock currentClock = systemMonotonicMicros;

// Where the position projects on the route line, measured exactly from its start.
struct routeposition {
  double along;  // metres from the route start
  int32_t segment;
};

routeposition locate(const manifest& m, float x, float y) {
  const geometry& line = m.routeLine;
  double best = 9999999.0;
  int32_t index = 0;
  point q = line.used > 0 ? line.array[0] : point{x, y};
  // The nearest piece by the same rule as the core's: strictly nearer replaces, so
  // ties keep the lower index and zero-length pieces (junction doubles) never win.
  for (int32_t i = 0; i + 1 < line.used; i++) {
    const point a = line.array[i];
    const point b = line.array[i + 1];
    const double d = _line_to_point_distance_2d(a.x, a.y, b.x, b.y, x, y);
    if (d < best) {
      best = d;
      index = i;
      q = _gis_projected_point_on_line(a.x, a.y, b.x, b.y, x, y);
    }
  }
  routeposition r;
  r.along = line.used > 0 ? m.vertexOffsets[index] + _vector_distance(line.array[index], q) : 0.0;
  // The first segment whose exact end lies beyond the position; past the end of the
  // route, the last segment.
  r.segment = m.count - 1;
  for (int32_t s = 0; s < m.count; s++) {
    if (m.segments[s].startOffset + m.segments[s].exactLength > r.along) {
      r.segment = s;
      break;
    }
  }
  return r;
}

// A new search from the vehicle to the stored target with the stored options.
void reroute(float x, float y) {
  navigate_v4(x, y, global_target_position.x, global_target_position.y, global_is_fastest_route,
              global_is_tollroad_disabled, global_is_ferry_disabled, dummy3);
}

double segmentEnd(const manifestsegment& s) { return s.startOffset + s.exactLength; }

// The first segment from `from` on whose list `commands` is not empty; the last
// segment when there is none.
int32_t firstSegmentWith(const manifest& m, int32_t from, intlist manifestsegment::*commands) {
  for (int32_t s = from; s < m.count; s++)
    if ((m.segments[s].*commands).used > 0) return s;
  return m.count - 1;
}

void copyList(intlist* dst, const intlist& src) {
  if (!dst->array) _intlist_new(dst);
  _intlist_clr(dst);
  _intlist_merge(dst, &src);
}

float toFloat(double v) { return static_cast<float>(v); }

void answer(queryresult* r, int32_t kind, int32_t code, int32_t prefix, intlist commands) {
  r->kind = kind;
  r->distanceCode = code;
  r->prefixCommand = prefix;
  r->commands = commands;
}

void answerDefault(queryresult* r) { answer(r, QUERY_NOTHING, DISTANCE_NONE, MC_NO_COMMAND, readyCommandEmpty); }

// The current and next alerts of the navigation state, from the alert segment b at
// distance g.
void updateAlerts(const manifest& m, int32_t b, double g) {
  const int32_t last = m.count - 1;
  global_navstate_distance_to_current_alert = toFloat(g);
  if (g > kLongStraight)
    copyList(&global_navstate_current_alert, readyCommandDuzGidin);
  else if (b == last)
    copyList(&global_navstate_current_alert, readyCommandHedefinizeUlasacaksiniz);
  else
    copyList(&global_navstate_current_alert, m.segments[b].alertCommand);

  if (b == last) {
    copyList(&global_navstate_next_alert, readyCommandEmpty);
    global_navstate_distance_to_next_alert = 0;
    return;
  }
  const double fromJunction = segmentEnd(m.segments[b]);
  for (int32_t s = b + 1; s <= last; s++) {
    if (s < last && m.segments[s].alertCommand.used > 0) {
      copyList(&global_navstate_next_alert, m.segments[s].alertCommand);
      global_navstate_distance_to_next_alert = toFloat(segmentEnd(m.segments[s]) - fromJunction);
      return;
    }
    if (s == last) {
      // Nothing else to say before the target: the arrival is the next alert.
      copyList(&global_navstate_next_alert, readyCommandHedefinizeUlasacaksiniz);
      global_navstate_distance_to_next_alert = toFloat(m.routeLength - fromJunction);
      return;
    }
  }
}

}  // namespace

extern "C" {

void dummy3(void) {}

void setGuidanceClock(guidanceclock clock) { currentClock = clock ? clock : systemMonotonicMicros; }

int64_t guidanceClockNow(void) { return currentClock(); }

int32_t isSpeedLimitExceeded(int32_t segmentIndex, float speed) {
  manifest& m = global_Manifest_NEW;
  if (!m.segments || segmentIndex < 0 || segmentIndex >= m.count) return 0;
  const int32_t limit = segmentSpeedLimit(&m.segments[segmentIndex]);
  if (limit <= 0 || !(speed > static_cast<float>(limit))) return 0;
  const int64_t now = guidanceClockNow();
  if (m.lastSpeedWarningClock >= 0 && now - m.lastSpeedWarningClock <= kSpeedWarningInterval) return 0;
  m.lastSpeedWarningClock = now;
  return 1;
}

void queryManifestData_NEW(queryresult* result, float x, float y, float speed) {
  if (!result) return;
  makeReadyCommands();
  answerDefault(result);
  // The raised speed only sets the announcement windows; the speed limit is compared
  // with the speed as measured.
  // An infinite speed gets the widest windows, as a huge finite one does; not a number
  // counts as the minimum.
  const float windowSpeed = speed >= kMinimumWindowSpeed ? speed : kMinimumWindowSpeed;
  if (!global_manifestCalculated_NEW) return;
  manifest& m = global_Manifest_NEW;
  if (!m.segments || m.count < 1 || m.routeLine.used < 1 || !m.vertexOffsets) return;
  if (!std::isfinite(x) || !std::isfinite(y)) {
    LOGI("guidance query: position is not a number\n");
    return;
  }

  const routeposition pos = locate(m, x, y);
  const int32_t c = pos.segment;
  const double d = pos.along;
  manifestsegment& cur = m.segments[c];

  // Navigation state, from the current segment.
  if (!global_navstate_closest_line.array) _geometry_new(&global_navstate_closest_line);
  _geometry_clr(&global_navstate_closest_line);
  for (int32_t v = 0; v < cur.line.used; v++)
    _geometry_add(&global_navstate_closest_line, cur.line.array[v].x, cur.line.array[v].y);
  global_navstate_closest_line_segment = _gis_closest_line_segment(cur.line, x, y);
  global_navstate_projected_point = _gis_projected_point_on_polyline(cur.line, x, y);
  const double off = std::trunc(_gis_point_to_geometry_distancev2(cur.line, x, y));

  const double remaining = m.routeLength - d;
  if (global_last_min_distance_to_target == -1)
    global_last_min_distance_to_target = geomath::truncate_to_int32(remaining, "remaining length");
  global_navstate_distance_to_target = toFloat(remaining);
  global_navstate_current_speed_limit = segmentSpeedLimit(&cur);

  // The next manoeuvre, and the next alert.
  const int32_t last = m.count - 1;
  const int32_t a = firstSegmentWith(m, c, &manifestsegment::command);
  const double f = segmentEnd(m.segments[a]) - d;
  const int32_t b = firstSegmentWith(m, c, &manifestsegment::alertCommand);
  const double g = segmentEnd(m.segments[b]) - d;

  if (off > kOffRouteDistance || remaining - global_last_min_distance_to_target > kBackwardDistance) {
    stopNavigation();
    LOGI("realculating..NEW \n");
    reroute(x, y);
    answerDefault(result);
    return;
  }
  if (remaining < global_last_min_distance_to_target)
    global_last_min_distance_to_target = geomath::truncate_to_int32(remaining, "remaining length");

  // Saturating: a speed from the host can be any finite float.
  const int32_t nearWindow = geomath::truncate_to_int32(windowSpeed * 2.5f, "near window");
  const int32_t farWindow = geomath::truncate_to_int32(windowSpeed * 10.0f, "far window");

  updateAlerts(m, b, g);

  manifestsegment& target = m.segments[a];
  if (f > nearWindow && f < farWindow && !target.announcedAhead) {
    target.announcedAhead = 1;
    const int32_t code = getDistanceCommand(geomath::truncate_to_int32(f, "distance to manoeuvre"));
    answer(result, QUERY_AHEAD, code, code == DISTANCE_NONE ? MC_NO_COMMAND : MC_SONRA,
           a == last ? readyCommandHedefinizeUlasacaksiniz : target.command);
    return;
  }
  if (f < nearWindow && !target.announcedAtManoeuvre) {
    target.announcedAtManoeuvre = 1;
    if (a == last) {
      answer(result, QUERY_AT_MANOEUVRE, DISTANCE_NONE, MC_NO_COMMAND, readyCommandHedefinizeUlastiniz);
      stopNavigation();
      return;
    }
    answer(result, QUERY_AT_MANOEUVRE, DISTANCE_NONE, MC_NO_COMMAND, target.command);
    return;
  }
  if ((f >= farWindow || f == nearWindow) && f > kLongStraight && !target.announcedLongStraight) {
    target.announcedLongStraight = 1;
    answer(result, QUERY_LONG_STRAIGHT,
           getDistanceCommand(geomath::truncate_to_int32(f, "distance to manoeuvre")), MC_BOYUNCA,
           readyCommandDuzGidin);
    return;
  }
  intlist commands = readyCommandEmpty;
  if (isSpeedLimitExceeded(c, speed)) commands = readyCommandHizLimiti;
  answer(result, QUERY_NOTHING, DISTANCE_NONE, MC_NO_COMMAND, commands);
}

}  // extern "C"
