// The route search on the generated provinces: the two bookkeepings give identical
// searches, every route is legal and never cheaper than the optimum of the same
// model, and the worst pairs of the quality program (bench/route_quality, kept in
// worst_pairs.txt with their beam cost and optimum) do not get worse.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "bench/route_reference.h"
#include "core/gis.h"
#include "core/pointlist.h"
#include "guidance/manifest.h"
#include "mapdata/graph.h"
#include "mapdata/roads.h"
#include "routing/containers.h"
#include "routing/navigation.h"
#include "routing/navigation_startup.h"
#include "routing/restrictions.h"

#ifndef KARVON_MAPGEN
// The build may pass in the generator's path; this fallback keeps the file compiling when it does
// not.
#define KARVON_MAPGEN ""
#endif

namespace {

constexpr int kLargeBlocks = 500;

std::string sample_folder() { return routepairs::sample_folder(KARVON_BUILD_DIR, KARVON_MAPGEN); }

std::string large_folder() { return routepairs::province_folder(KARVON_BUILD_DIR, KARVON_MAPGEN, kLargeBlocks); }

// An empty folder name returns false before any map state is touched, and the tests turn that into
// a skip. The map must be loaded before initializeNavigation runs, and a province without nodes
// counts as not loaded.
bool load(const std::string& folder) {
  if (folder.empty()) return false;
  mapfiles::load_for_tests(folder.c_str());
  initializeNavigation();
  return numberOfNodes() > 0;
}

void noop() {}

struct options {
  uint8_t fastest, noToll, noFerry;
};
// Callers step through these rows with a running number modulo 4, so pair 6 uses row 2: fastest,
// without toll roads or ferries. Rows 1 and 3 ask for the shortest route.
const options kOptions[] = {{1, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}};

// What one search left behind.
struct outcome {
  navigation_report report;
  std::vector<std::vector<search_step>> found;
};

// Runs one search with the chosen bookkeeping and copies its results out of the globals. The flag
// goes back to 0 straight after the call, so tests that call navigate_v4 directly are not affected
// by an earlier comparison.
outcome search(const routepairs::pair& p, options o, uint8_t plain) {
  global_navigation_plain_bookkeeping = plain;
  navigate_v4(p.start.x, p.start.y, p.target.x, p.target.y, o.fastest, o.noToll, o.noFerry, noop);
  global_navigation_plain_bookkeeping = 0;
  outcome out;
  out.report = global_navigation_report;
  for (int32_t i = 0; i < FoundPaths.count; ++i) {
    const search_path& q = FoundPaths.paths[i];
    // The steps are copied by value, so an outcome stays usable after the next search has refilled
    // FoundPaths.
    out.found.emplace_back(q.steps, q.steps + q.stepCount);
  }
  return out;
}

// Coordinates are compared exactly, without a tolerance: both forms must carry out the same
// arithmetic, not just end up close.
bool same_steps(const std::vector<search_step>& a, const std::vector<search_step>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].featurePointer != b[k].featurePointer || a[k].node != b[k].node || a[k].cost != b[k].cost ||
        a[k].x != b[k].x || a[k].y != b[k].y)
      return false;
  return true;
}

// Iterations and peak path count are compared as well, so two forms that reach the same route by
// different work still fail.
void expect_same_search(const outcome& plain, const outcome& shared) {
  EXPECT_EQ(plain.report.found, shared.report.found);
  EXPECT_EQ(plain.report.iterations, shared.report.iterations);
  EXPECT_EQ(plain.report.peakPaths, shared.report.peakPaths);
  EXPECT_EQ(plain.report.bestCost, shared.report.bestCost);
  // This has to stop the function: the loop below indexes both lists by the size of the plain one.
  ASSERT_EQ(plain.found.size(), shared.found.size());
  for (size_t i = 0; i < plain.found.size(); ++i) EXPECT_TRUE(same_steps(plain.found[i], shared.found[i])) << "found path " << i;
}

// Searches each picked pair twice, once per bookkeeping. When the picker finds no pair, only the
// current distance is given up and the next one still runs, so the number compared can fall short
// of distances times perDistance. Callers check it through the out parameter.
void compare_forms(const std::vector<double>& distances, int perDistance, uint64_t seed, int* compared,
                   bool midRoad = false) {
  routepairs::picker picker;
  routepairs::rng r{seed};
  int n = 0;
  for (double d : distances) {
    for (int k = 0; k < perDistance; ++k) {
      routepairs::pair p;
      if (!picker.pick(r, d, &p, 400, midRoad)) break;
      // The count runs on across distances, so with 15 pairs per distance the second distance
      // begins at n = 15, which is row 3.
      const options o = kOptions[n % 4];
      SCOPED_TRACE(testing::Message() << "pair " << n << ": " << p.start.x << " " << p.start.y << " -> " << p.target.x
                                      << " " << p.target.y << " fastest " << int(o.fastest));
      // C++ does not fix which argument is evaluated first. Either order works, because each
      // search sets the flag itself and returns its own copy.
      expect_same_search(search(p, o, 1), search(p, o, 0));
      ++n;
    }
  }
  *compared = n;
}

// Direction codes of the roads: 2 one-way against the stored points, 3 one-way along
// them, any other two-way. Decided here from the codes, not by the search's helpers.
bool against_points(const navfeature& road) { return road.direction == 2; }

// A one-way road can only be entered at the end its traffic comes from: fromNode for code 3,
// toNode for code 2.
bool enters_target(int32_t node, const navfeature& target) {
  if (target.direction == 3) return node == target.fromNode;
  if (target.direction == 2) return node == target.toNode;
  return node == target.fromNode || node == target.toNode;
}

// The best found path is a legal drive: it leaves the start road in its driving
// direction, every step follows a link of its node that the options allow, it enters
// the target road at an end the road is driven from (or, without a step, the target
// lies ahead on the start road), no ban is completed (the start road's end behind the
// start before the first node, the target road after the last), and the costs add up.
void expect_legal(const search_path& p, const navfeature& start, const navfeature& target, point startPoint,
                  point targetPoint) {
  const bool backward = against_points(start);
  // The list begins with the start road's rear end, which is not a step of the path, so that a ban
  // beginning on the start road can be noticed.
  std::vector<int32_t> nodes{backward ? start.toNode : start.fromNode};
  for (int32_t k = 0; k < p.stepCount; ++k) nodes.push_back(p.steps[k].node);
  // Step 0 stands for the start road itself, so the path must hold at least one step. A two-way
  // start road is held to the same rule as code 3: it is left through toNode.
  EXPECT_EQ(p.steps[0].node, backward ? start.fromNode : start.toNode);
  EXPECT_EQ(p.steps[0].featurePointer, start.position);
  EXPECT_EQ(p.steps[0].cost, 0);
  for (int32_t k = 1; k < p.stepCount; ++k) {
    const linkset links = getLink(p.steps[k - 1].node);
    bool ok = false;
    for (int32_t j = 0; j < links.count && !ok; ++j) {
      if (links.node[j] != p.steps[k].node || links.featurePointer[j] != p.steps[k].featurePointer) continue;
      // The options are read from globals, not passed in, so call this right after the search it
      // checks.
      if (global_is_tollroad_disabled && links.isTollRoad[j]) continue;
      if (global_is_ferry_disabled && links.isFerryRoad[j]) continue;
      if (global_is_restricted_road_disabled && links.isRestrictedRoad[j]) continue;
      // Two nodes may be joined by several links, so the loop goes on until one also explains the
      // cost. After a step with cost 500, a 1000 m link of class 0 on a fastest route costs 800,
      // so the next step must hold 1300.
      ok = p.steps[k].cost ==
           p.steps[k - 1].cost + navigation_link_cost(links.length[j], links.frc[j], global_is_fastest_route);
    }
    EXPECT_TRUE(ok) << "step " << k;
  }
  // A single step on the target's own road means no link was followed, so only the order along the
  // road matters. With the start at 300 m and the target at 200 m from the stored beginning, the
  // drive is legal for code 2 only. Equal distances pass.
  if (p.stepCount == 1 && start.position == target.position) {
    geometry g = readGeometry_v2(start.position);
    const int32_t ds = _gis_snapped_distance_from_beginningv2(g, startPoint.x, startPoint.y);
    const int32_t dt = _gis_snapped_distance_from_beginningv2(g, targetPoint.x, targetPoint.y);
    _geometry_free(&g);
    EXPECT_TRUE(backward ? dt <= ds : dt >= ds) << "the target lies behind on the start road";
  } else {
    const int32_t last = nodes.back();
    EXPECT_TRUE(enters_target(last, target)) << "target road entered at node " << last;
    // The target road's far end completes the last turn. It is left out when the last step already
    // lies on the target road, since the list then covers that road.
    if (p.steps[p.stepCount - 1].featurePointer != target.position)
      nodes.push_back(last == target.fromNode ? target.toNode : target.fromNode);
  }
  // Each window ends at a different node and holds at most the last four. Five nodes give the
  // windows 0-2, 0-3 and 1-4. Fewer than three nodes form no turn, so nothing is checked.
  for (size_t end = 3; end <= nodes.size(); ++end) {
    const size_t from = end >= 4 ? end - 4 : 0;
    EXPECT_EQ(restriction_sequence_is_banned(nodes.data() + from, static_cast<int32_t>(end - from)), 0)
        << "ban completed at node " << nodes[end - 1];
  }
}

}  // namespace

TEST(ProvinceRoutes, BookkeepingsAgreeOnTheSampleProvince) {
  if (!load(sample_folder())) GTEST_SKIP() << "no sample province (mapgen missing)";
  int compared = 0;
  compare_forms({300, 800, 1500, 3000}, 15, 17, &compared);
  // Four distances of 15 make at most 60 pairs; the lower bound keeps the test from passing when
  // the picker delivered almost nothing.
  EXPECT_GE(compared, 40);
}

TEST(ProvinceRoutes, BookkeepingsAgreeOnTheLargeProvince) {
  if (!load(large_folder())) GTEST_SKIP() << "no large province (mapgen missing)";
  int compared = 0;
  compare_forms({1000, 3000, 6000}, 10, 23, &compared);
  EXPECT_GE(compared, 25);
}

TEST(ProvinceRoutes, BookkeepingsAgreeWithEndsInsideRoads) {
  if (!load(sample_folder())) GTEST_SKIP() << "no sample province (mapgen missing)";
  int compared = 0;
  compare_forms({300, 800, 1500, 3000}, 10, 29, &compared, true);
  EXPECT_GE(compared, 30);
}

// The parameter is passed to the picker as midRoad, and it also selects the seed.
class LegalRoutes : public testing::TestWithParam<bool> {};

TEST_P(LegalRoutes, RoutesAreLegalAndNeverBeatTheOptimum) {
  if (!load(sample_folder())) GTEST_SKIP() << "no sample province (mapgen missing)";
  const bool midRoad = GetParam();
  routepairs::picker picker;
  routepairs::rng r{midRoad ? 11u : 5u};
  int found = 0, equal = 0;
  for (int k = 0; k < 60; ++k) {
    routepairs::pair p;
    // The parity of k also decides the option row: the 700 pairs always run as fastest routes
    // (rows 0 and 2), the 2000 pairs as shortest ones (rows 1 and 3).
    ASSERT_TRUE(picker.pick(r, k % 2 ? 2000 : 700, &p, 400, midRoad));
    const options o = kOptions[k % 4];
    SCOPED_TRACE(testing::Message() << "pair " << k << ": " << p.start.x << " " << p.start.y << " -> " << p.target.x
                                    << " " << p.target.y);
    navigate_v4(p.start.x, p.start.y, p.target.x, p.target.y, o.fastest, o.noToll, o.noFerry, noop);
    ASSERT_GE(global_navigation_report.startRoad, 0);
    const navfeature start = readnav_v2(global_navigation_report.startRoad);
    const navfeature target = readnav_v2(global_navigation_report.targetRoad);
    // The reference gets the very roads the search chose, so a difference in cost cannot come from
    // a different choice of nearest road.
    const routeref::result ref = routeref::dijkstra(start, target, p.start, p.target);
    // A pair the beam cannot solve is not an error by itself; the count after the loop allows at
    // most ten of the 60.
    if (!global_navigation_report.found) {
      continue;
    }
    ++found;
    ASSERT_TRUE(ref.found) << "the beam found a route the reference does not know";
    EXPECT_GE(global_navigation_report.bestCost, ref.cost);
    equal += global_navigation_report.bestCost == ref.cost;
    expect_legal(FoundPaths.paths[indexOfBestFoundPath()], start, target, p.start, p.target);
  }
  EXPECT_GE(found, 50);
  EXPECT_GE(equal, found / 2);  // a beam, not optimal, but mostly right on a small town
}

INSTANTIATE_TEST_SUITE_P(ProvinceRoutes, LegalRoutes, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "EndsInsideRoads" : "EndsNearJunctions");
                         });

TEST(ProvinceRoutes, MenekseSokakIsDrivenOnlySouthward) {
  // Menekse Sokak (local x = -200, y -400..400) is stored south to north and driven
  // north to south (direction code 2). Points 3 m east of it.
  if (!load(sample_folder())) GTEST_SKIP() << "no sample province (mapgen missing)";
  // A float holds whole numbers of this size exactly, which lets the route line check below
  // compare x with ==.
  const float street = 3648504.0f - 200.0f;
  auto local = [](double lx, double ly) { return point{static_cast<float>(3648504 + lx), static_cast<float>(4851397 + ly)}; };
  struct row {
    const char* name;
    point start, target;
  } rows[] = {
      {"start and target 100 m apart, the target north of the start", local(-197, -350), local(-197, -250)},
      {"start and target 100 m apart, the target south of the start", local(-197, -250), local(-197, -350)},
      {"a target on it, the start on a street to the west", local(-597, -300), local(-197, -300)},
      {"a start on it, the target north on it", local(-197, -300), local(-197, 300)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    navigate_v4(r.start.x, r.start.y, r.target.x, r.target.y, 1, 0, 0, noop);
    ASSERT_TRUE(global_navigation_report.found);
    const navfeature start = readnav_v2(global_navigation_report.startRoad);
    const navfeature target = readnav_v2(global_navigation_report.targetRoad);
    EXPECT_EQ(target.direction, 2);
    expect_legal(FoundPaths.paths[indexOfBestFoundPath()], start, target, r.start, r.target);
    const routeref::result ref = routeref::dijkstra(start, target, r.start, r.target);
    ASSERT_TRUE(ref.found);
    EXPECT_GE(global_navigation_report.bestCost, ref.cost);
    // Along the street the route line only runs south.
    const geometry& line = global_Manifest_NEW.routeLine;
    ASSERT_GE(line.used, 2);
    for (int32_t i = 0; i + 1 < line.used; ++i) {
      if (line.array[i].x == street && line.array[i + 1].x == street) {
        // Equal y values are allowed, so a repeated point does not fail.
        EXPECT_LE(line.array[i + 1].y, line.array[i].y) << "route line point " << i;
      }
    }
  }
}

TEST(ProvinceRoutes, WorstPairsOfTheQualityProgramDoNotGetWorse) {
  std::ifstream in(std::string(KARVON_SOURCE_DIR) + "/tests/routing/worst_pairs.txt");
  // The list is checked before the province is loaded, so a missing list fails even where the
  // province would be skipped.
  ASSERT_TRUE(in.good());
  if (!load(large_folder())) GTEST_SKIP() << "no large province (mapgen missing)";
  std::string line;
  bool fastest = true;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      // Every line starting with # sets the mode for the rows below it: shortest if it contains
      // that word, otherwise fastest again.
      fastest = line.find("shortest") == std::string::npos;
      continue;
    }
    std::istringstream row(line);
    double band;
    float sx, sy, tx, ty;
    long long beam, optimum;
    ASSERT_TRUE(row >> band >> sx >> sy >> tx >> ty >> beam >> optimum) << line;
    SCOPED_TRACE(line);
    navigate_v4(sx, sy, tx, ty, fastest ? 1 : 0, 0, 0, noop);
    // A negative beam cost in the list does not require a route to be found.
    if (beam >= 0) {
      ASSERT_TRUE(global_navigation_report.found);
      EXPECT_LE(global_navigation_report.bestCost, beam);
    }
    // Without a route the optimum is compared with itself, so this check passes.
    EXPECT_GE(global_navigation_report.found ? global_navigation_report.bestCost : optimum, optimum);
    ++n;
  }
  EXPECT_GT(n, 0);
}
