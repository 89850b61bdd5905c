// libFuzzer target for the live guidance query on a route of the sample province
// (Atatürk Bulvarı north of Kuğulu Meydanı to Oran Caddesi: a roundabout, bridges,
// tunnels and turns lie between). The route is computed once; every input begins
// with it fresh (announcements not yet made) and drives a run of position fixes: 13
// bytes a fix, a kind byte, two words placing it and a word for the speed.
// Positions lie on the route, beside it, at its vertices or anywhere (any float bits,
// not-a-number included); speeds are any float or a plausible one. Whatever the fixes
// say, every answer is well formed and the navigation state stays readable; a fix far
// off the route re-routes, and the next input gets the route back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/values.h"
#include "guidance/manifest.h"
#include "guidance/navquery.h"
#include "guidance/navstop.h"
#include "mapdata/mapfiles.h"
#include "routing/navigation.h"

namespace {

// The sample's local origin (Kizilay square) and the two ends, metres.
constexpr float kCentreX = 3648504.0f;
constexpr float kCentreY = 4851397.0f;
constexpr point kStart = {kCentreX, kCentreY - 1100.0f};
constexpr point kTarget = {kCentreX + 600.0f, kCentreY - 4800.0f};

std::vector<point> routeLine;  // the route as first computed
int64_t clockNow = 0;          // the guidance clock: each fix says how much time passed
double routeLength = 0;
int32_t segmentCount = 0;

uint32_t word(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

float bits_to_float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void noCallback() {}

void computeRoute() {
  stopNavigation();
  navigate_v4(kStart.x, kStart.y, kTarget.x, kTarget.y, 1, 0, 0, noCallback);
}

bool sameRoute() {
  const manifest& m = global_Manifest_NEW;
  return global_manifestCalculated_NEW && m.count == segmentCount && m.routeLength == routeLength &&
         m.routeLine.used == static_cast<int32_t>(routeLine.size()) && m.segments && m.vertexOffsets;
}

// The route as right after it was computed: what the previous input announced (or
// whether it re-routed or arrived) does not carry over.
void freshRoute() {
  if (!sameRoute()) computeRoute();
  if (!sameRoute()) {
    std::fprintf(stderr, "guidance fuzz: the route came out different when computed again\n");
    std::abort();
  }
  manifest& m = global_Manifest_NEW;
  for (int32_t s = 0; s < m.count; s++) {
    m.segments[s].announcedAhead = 0;
    m.segments[s].announcedAtManoeuvre = 0;
    m.segments[s].announcedLongStraight = 0;
  }
  m.lastSpeedWarningClock = -1;
  global_last_min_distance_to_target = -1;
  clockNow = 0;
}

int64_t fuzzClock() { return clockNow; }

// The point at fraction t of the route line's vertices (by index, not by length),
// moved `side` metres to the left of the piece it lies on.
point alongRoute(uint32_t where, float side) {
  const size_t pieces = routeLine.size() - 1;
  const double t = static_cast<double>(where) / 4294967296.0 * static_cast<double>(pieces);
  const size_t i = static_cast<size_t>(t) < pieces ? static_cast<size_t>(t) : pieces - 1;
  const double f = t - static_cast<double>(i);
  const point a = routeLine[i], b = routeLine[i + 1];
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  double x = a.x + f * dx, y = a.y + f * dy;
  if (len > 0) {
    x += -dy / len * side;
    y += dx / len * side;
  }
  return point{static_cast<float>(x), static_cast<float>(y)};
}

void checkState(const queryresult& r) {
  if (r.kind < QUERY_AT_MANOEUVRE || r.kind > QUERY_NOTHING) std::abort();
  if (r.commands.used < 0 || (r.commands.used > 0 && r.commands.array == nullptr)) std::abort();
  for (int32_t k = 0; k < r.commands.used; k++) (void)r.commands.array[k];
  const geometry& line = global_navstate_closest_line;
  if (line.used < 0 || (line.used > 0 && line.array == nullptr)) std::abort();
  for (int32_t k = 0; k < line.used; k++) (void)line.array[k];
  for (const intlist* alert : {&global_navstate_current_alert, &global_navstate_next_alert}) {
    if (alert->used < 0 || (alert->used > 0 && alert->array == nullptr)) std::abort();
    for (int32_t k = 0; k < alert->used; k++) (void)alert->array[k];
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("KARVON_SAMPLE_DIR");
  if (!folder || !*folder) folder = KARVON_FUZZ_SAMPLE_DIR;
  mapfiles::load_for_tests(folder);
  setGuidanceClock(fuzzClock);
  global_backgroundMode = 1;  // a background host: the search does not move the camera
  computeRoute();
  const manifest& m = global_Manifest_NEW;
  if (!global_manifestCalculated_NEW || m.routeLine.used < 2) {
    std::fprintf(stderr, "guidance fuzz: no route on the sample province in %s (built with the project)\n", folder);
    std::abort();
  }
  routeLine.assign(m.routeLine.array, m.routeLine.array + m.routeLine.used);
  routeLength = m.routeLength;
  segmentCount = m.count;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  freshRoute();
  for (size_t at = 0; at + 13 <= size; at += 13) {
    const uint8_t* fix = data + at;
    const uint32_t a = word(fix + 1), b = word(fix + 5), c = word(fix + 9);
    point p;
    switch (fix[0] & 3) {
      case 0: p = alongRoute(a, static_cast<float>(static_cast<int16_t>(b)) / 64.0f); break;  // beside it, +-512 m
      case 1: p = routeLine[a % routeLine.size()]; break;                                    // a vertex, doubles too
      case 2: p = point{bits_to_float(a), bits_to_float(b)}; break;                          // anything
      default: p = point{kCentreX + static_cast<int32_t>(a) / 256.0f, kCentreY + static_cast<int32_t>(b) / 256.0f};
    }
    const float speed = fix[0] & 4 ? bits_to_float(c) : static_cast<float>(c % 2400) / 10.0f;
    clockNow += int64_t{fix[0] >> 3} * 1000000;  // 0 to 31 s
    queryresult r;
    queryManifestData_NEW(&r, p.x, p.y, speed);
    checkState(r);
  }
  return 0;
}
