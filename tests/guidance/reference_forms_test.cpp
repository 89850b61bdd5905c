// The fast forms of the route request give what the reference forms give, bit for
// bit: the shared step bookkeeping against the plain one (every path copies its
// steps), and the junction roads of the roads-by-node index against the eight box
// queries. On the sample province and on the large generated province, for a few
// hundred pairs: the search (iterations, paths found, their steps and costs), the
// manifest (segments, link sets, route line, offsets, command lists) and the guidance
// answers and navigation state at every fix of a drive along the route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "guidance/manifest.h"
#include "guidance/navquery.h"
#include "guidance/navstop.h"
#include "mapdata/graph.h"
#include "mapdata/roadnodes.h"
#include "routing/containers.h"
#include "routing/navigation.h"
#include "routing/navigation_startup.h"

#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 6;  // the sanitized build runs a sixth of the pairs
#else
constexpr int kScale = 1;
#endif

std::string sample_folder() { return routepairs::sample_folder(KARVON_BUILD_DIR, KARVON_MAPGEN); }

std::string large_folder() { return routepairs::province_folder(KARVON_BUILD_DIR, KARVON_MAPGEN, 500); }

bool load(const std::string& folder) {
  if (folder.empty()) return false;
  mapfiles::load_for_tests(folder.c_str());
  initializeNavigation();
  return numberOfNodes() > 0;
}

void noop() {}

std::vector<int32_t> listOf(const intlist& l) { return l.array ? std::vector<int32_t>(l.array, l.array + l.used) : std::vector<int32_t>{}; }
std::vector<point> pointsOf(const geometry& g) { return g.array ? std::vector<point>(g.array, g.array + g.used) : std::vector<point>{}; }

struct segmentcopy {
  manifestsegment s;  // lists and line of the record cleared; copied below
  std::vector<int32_t> command, alert;
  std::vector<point> line;
};

struct answer {
  int32_t kind, distanceCode, prefixCommand;
  std::vector<int32_t> commands, currentAlert, nextAlert;
  float distanceToTarget, distanceToAlert, distanceToNextAlert;
  int32_t speedLimit, segments;
  point projected;
};

// Everything one route request left, and what the guidance said along the route.
struct outcome {
  navigation_report report{};
  std::vector<std::vector<search_step>> found;
  int32_t segments = 0, totalLength = 0;
  double routeLength = 0;
  std::vector<segmentcopy> manifest;
  std::vector<point> routeLine;
  std::vector<double> offsets;
  std::vector<answer> drive;
};

void record_manifest(outcome* o) {
  const manifest& m = global_Manifest_NEW;
  o->segments = m.count;
  o->totalLength = m.totalLength;
  o->routeLength = m.routeLength;
  o->routeLine = pointsOf(m.routeLine);
  if (m.vertexOffsets) o->offsets.assign(m.vertexOffsets, m.vertexOffsets + m.routeLine.used);
  for (int32_t i = 0; i < m.count; ++i) {
    segmentcopy c;
    c.s = m.segments[i];
    c.command = listOf(c.s.command);
    c.alert = listOf(c.s.alertCommand);
    c.line = pointsOf(c.s.line);
    c.s.command = intlist{nullptr, 0, 0};
    c.s.alertCommand = intlist{nullptr, 0, 0};
    c.s.line = geometry{nullptr, 0, 0};
    o->manifest.push_back(c);
  }
}

// Fixes every 20 m along the route line, up to its end (where the route is released).
void drive(outcome* o) {
  const std::vector<point> line = o->routeLine;
  double along = 0, next = 0;
  for (size_t i = 0; i + 1 < line.size() && global_manifestCalculated_NEW; ++i) {
    const point a = line[i], b = line[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    while (len > 0 && next < along + len && global_manifestCalculated_NEW) {
      const double t = (next - along) / len;
      // 4 m beside the line, as a real fix would be.
      const float x = static_cast<float>(a.x + (b.x - a.x) * t + 4.0 * (b.y - a.y) / len);
      const float y = static_cast<float>(a.y + (b.y - a.y) * t - 4.0 * (b.x - a.x) / len);
      queryresult q{};
      queryManifestData_NEW(&q, x, y, 50.0f);
      o->drive.push_back(answer{q.kind, q.distanceCode, q.prefixCommand, listOf(q.commands),
                                listOf(global_navstate_current_alert), listOf(global_navstate_next_alert),
                                global_navstate_distance_to_target, global_navstate_distance_to_current_alert,
                                global_navstate_distance_to_next_alert, global_navstate_current_speed_limit,
                                global_Manifest_NEW.count, global_navstate_projected_point});
      next += 20.0;
    }
    along += len;
  }
}

int64_t fakeClock() {
  static int64_t t = 0;
  return t += 1000000;  // a second a fix
}

outcome request(const routepairs::pair& p, int k, bool plain) {
  global_navigation_plain_bookkeeping = plain;
  global_manifest_plain_links = plain;
  stopNavigation();
  setGuidanceClock(fakeClock);
  const uint8_t fastest = k % 3 != 2, noToll = k % 5 == 4;
  navigate_v4(p.start.x, p.start.y, p.target.x, p.target.y, fastest, noToll, 0, noop);
  outcome o;
  o.report = global_navigation_report;
  for (int32_t i = 0; i < FoundPaths.count; ++i)
    o.found.emplace_back(FoundPaths.paths[i].steps, FoundPaths.paths[i].steps + FoundPaths.paths[i].stepCount);
  if (global_navigation_report.found) {
    record_manifest(&o);
    drive(&o);
  }
  stopNavigation();
  setGuidanceClock(nullptr);
  global_navigation_plain_bookkeeping = 0;
  global_manifest_plain_links = 0;
  return o;
}

bool same_point(point a, point b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same(const outcome& a, const outcome& b) {
  EXPECT_EQ(a.report.found, b.report.found);
  EXPECT_EQ(a.report.iterations, b.report.iterations);
  EXPECT_EQ(a.report.peakPaths, b.report.peakPaths);
  EXPECT_EQ(a.report.bestCost, b.report.bestCost);
  ASSERT_EQ(a.found.size(), b.found.size());
  for (size_t i = 0; i < a.found.size(); ++i) {
    ASSERT_EQ(a.found[i].size(), b.found[i].size()) << "found path " << i;
    EXPECT_EQ(0, std::memcmp(a.found[i].data(), b.found[i].data(), a.found[i].size() * sizeof(search_step)))
        << "found path " << i;
  }
  EXPECT_EQ(a.segments, b.segments);
  EXPECT_EQ(a.totalLength, b.totalLength);
  EXPECT_EQ(a.routeLength, b.routeLength);
  ASSERT_EQ(a.routeLine.size(), b.routeLine.size());
  for (size_t i = 0; i < a.routeLine.size(); ++i) EXPECT_TRUE(same_point(a.routeLine[i], b.routeLine[i])) << "point " << i;
  EXPECT_EQ(a.offsets, b.offsets);
  ASSERT_EQ(a.manifest.size(), b.manifest.size());
  for (size_t i = 0; i < a.manifest.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "segment " << i);
    const segmentcopy &x = a.manifest[i], &y = b.manifest[i];
    EXPECT_EQ(0, std::memcmp(&x.s, &y.s, sizeof x.s));  // every field and the whole link set
    EXPECT_EQ(x.command, y.command);
    EXPECT_EQ(x.alert, y.alert);
    ASSERT_EQ(x.line.size(), y.line.size());
    for (size_t v = 0; v < x.line.size(); ++v) EXPECT_TRUE(same_point(x.line[v], y.line[v])) << "vertex " << v;
  }
  ASSERT_EQ(a.drive.size(), b.drive.size());
  for (size_t i = 0; i < a.drive.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "fix " << i);
    const answer &x = a.drive[i], &y = b.drive[i];
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.distanceCode, y.distanceCode);
    EXPECT_EQ(x.prefixCommand, y.prefixCommand);
    EXPECT_EQ(x.commands, y.commands);
    EXPECT_EQ(x.currentAlert, y.currentAlert);
    EXPECT_EQ(x.nextAlert, y.nextAlert);
    EXPECT_EQ(x.distanceToTarget, y.distanceToTarget);
    EXPECT_EQ(x.distanceToAlert, y.distanceToAlert);
    EXPECT_EQ(x.distanceToNextAlert, y.distanceToNextAlert);
    EXPECT_EQ(x.speedLimit, y.speedLimit);
    EXPECT_EQ(x.segments, y.segments);
    EXPECT_TRUE(same_point(x.projected, y.projected));
  }
}

// Runs `perBand` pairs at each distance, half of them with ends inside roads.
void compare(const std::vector<double>& bands, int perBand, uint64_t seed, int* routes) {
  routepairs::picker picker;
  routepairs::rng r{seed};
  int k = 0;
  *routes = 0;
  for (double d : bands) {
    for (int n = 0; n < perBand; ++n, ++k) {
      routepairs::pair p;
      if (!picker.pick(r, d, &p, 400, n % 2 == 1)) break;
      SCOPED_TRACE(testing::Message() << "pair " << k << ": " << p.start.x << " " << p.start.y << " -> "
                                      << p.target.x << " " << p.target.y);
      const outcome plain = request(p, k, true);
      const outcome fast = request(p, k, false);
      expect_same(plain, fast);
      *routes += fast.report.found;
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(ReferenceForms, AgreeOnTheSampleProvince) {
  if (!load(sample_folder())) GTEST_SKIP() << "no sample province (mapgen missing)";
  ASSERT_EQ(roadnodes_statistics().usable, 1);
  int routes = 0;
  compare({200, 600, 1200, 2500, 4000}, 60 / kScale, 41, &routes);
  EXPECT_GE(routes, 200 / kScale);
}

TEST(ReferenceForms, AgreeOnTheLargeProvince) {
  if (!load(large_folder())) GTEST_SKIP() << "no large province (mapgen missing)";
  ASSERT_EQ(roadnodes_statistics().usable, 1);
  int routes = 0;
  compare({500, 1500, 3000, 6000}, 50 / kScale, 43, &routes);
  EXPECT_GE(routes, 150 / kScale);
}

}  // namespace
