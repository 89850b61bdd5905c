// The route search on hand-made graphs: options, turn bans, one-way and restricted
// roads, refused routes, targets at the start, ties, unreachable targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/route_reference.h"
#include "mapdata/graph.h"
#include "routing/containers.h"
#include "routing/geocode.h"
#include "routing/navigation.h"
#include "routing/restrictions.h"
#include "tests/common/testkit.h"
#include "tests/routing/route_fixture.h"

using routefix::at;
using routefix::graph;
using routefix::route;
using routefix::run;

namespace {

// Start road s0 -> s1 (300 m north to the search's first node s1 at the origin) and
// target road t0 -> t1 (300 m north from (1000, 0)); the start point lies beside the
// start road, the target point beside the target road.
struct ends {
  int32_t s0, s1, t0, t1;
  int32_t startRoad, targetRoad;
};

ends add_ends(graph& g, int32_t cls = 3) {
  ends e{};
  e.s0 = g.node(0, -300);
  e.s1 = g.node(0, 0);
  e.t0 = g.node(1000, 0);
  e.t1 = g.node(1000, 300);
  e.startRoad = g.road(e.s0, e.s1, cls);
  e.targetRoad = g.road(e.t0, e.t1, cls);
  return e;
}

const point kStart = at(5, -150);
const point kTarget = at(1005, 150);

}  // namespace

TEST(RouteSearch, FastestWeighsRoadClassesShortestCountsMetres) {
  graph g;
  ends e = add_ends(g);
  const int32_t minor = g.road(e.s1, e.t0, 7);                // 1000 m of class 7
  const int32_t major = g.road(e.s1, e.t0, 0, {{500, 490}});  // 1400 m of class 0
  g.load("fastest");

  struct row {
    uint8_t fastest;
    int32_t road;
    int32_t cost;
  } rows[] = {{1, major, 1120}, {0, minor, 1000}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.fastest);
    route out = run(kStart, kTarget, r.fastest);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.callbacks, 1);
    EXPECT_EQ(out.nodes, (std::vector<int32_t>{e.s1, e.t0}));
    EXPECT_EQ(out.roads[0], g.position(e.startRoad));
    EXPECT_EQ(out.roads[1], g.position(r.road));
    EXPECT_EQ(out.cost, r.cost);
    EXPECT_EQ(global_is_fastest_route, r.fastest);
  }
}

TEST(RouteSearch, TollAndFerryOptions) {
  graph g;
  ends e = add_ends(g);
  const int32_t ferry = g.road(e.s1, e.t0, 3);                 // 1000 m, toll and ferry
  const int32_t toll = g.road(e.s1, e.t0, 3, {{500, 229}});    // 1100 m, toll
  const int32_t free = g.road(e.s1, e.t0, 3, {{500, -559}});   // 1500 m
  g.r(ferry).access = 3;
  g.r(toll).access = 1;
  g.load("tollferry");

  struct row {
    uint8_t noToll, noFerry;
    int32_t road;
  } rows[] = {{0, 0, ferry}, {0, 1, toll}, {1, 0, free}, {1, 1, free}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "noToll " << int(r.noToll) << " noFerry " << int(r.noFerry));
    route out = run(kStart, kTarget, 0, r.noToll, r.noFerry);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.callbacks, 1);
    ASSERT_EQ(out.roads.size(), 2u);
    EXPECT_EQ(out.roads[1], g.position(r.road));
    EXPECT_EQ(global_is_tollroad_disabled, r.noToll);
    EXPECT_EQ(global_is_ferry_disabled, r.noFerry);
  }
}

// A chain m0 (= s1) .. m5 (= t0) of 200 m links along y = 0 with a bypass node b_i below
// each link, the bypasses growing dearer from west to east, so that a ban at any
// place has one cheapest way around.
struct chain {
  graph g;
  ends e;
  int32_t m[6];
  int32_t b[5];
};

void make_chain(chain& c) {
  c.e = add_ends(c.g);
  c.m[0] = c.e.s1;
  for (int i = 1; i < 5; ++i) c.m[i] = c.g.node(200 * i, 0);
  c.m[5] = c.e.t0;
  for (int i = 0; i < 5; ++i) {
    c.g.road(c.m[i], c.m[i + 1], 3);
    c.b[i] = c.g.node(100 + 200 * i, -(100 + 30 * i));
    c.g.road(c.m[i], c.b[i], 3);
    c.g.road(c.b[i], c.m[i + 1], 3);
  }
}

TEST(RouteSearch, TurnBansAreRespectedWhereverAPathCompletesThem) {
  struct row {
    const char* name;
    std::vector<std::vector<int>> bans;  // node names: 'm'+i as i, bypass i as 10+i, -1 the start road's s0, -2 t1
    std::vector<int> expected;           // same naming
  } rows[] = {
      {"no ban", {}, {0, 1, 2, 3, 4, 5}},
      {"three-node ban in the middle", {{2, 3, 4}}, {0, 1, 2, 12, 3, 4, 5}},
      {"three-node ban near the start", {{0, 1, 2}}, {0, 10, 1, 2, 3, 4, 5}},
      {"ban through the start road", {{-1, 0, 1}}, {0, 10, 1, 2, 3, 4, 5}},
      {"ban on the link reaching the target", {{3, 4, 5}}, {0, 1, 2, 3, 13, 4, 5}},
      {"ban on the turn onto the target road", {{4, 5, -2}}, {0, 1, 2, 3, 4, 14, 5}},
      {"four-node ban", {{1, 2, 3, 4}}, {0, 1, 11, 2, 3, 4, 5}},
      {"four-node ban on the link reaching the target", {{2, 3, 4, 5}}, {0, 1, 2, 12, 3, 4, 5}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    chain c;
    make_chain(c);
    auto id = [&](int n) {
      if (n == -1) return c.e.s0;
      if (n == -2) return c.e.t1;
      return n >= 10 ? c.b[n - 10] : c.m[n];
    };
    for (const auto& ban : r.bans) {
      std::vector<int32_t> nodes;
      for (int n : ban) nodes.push_back(id(n));
      c.g.ban(nodes);
    }
    c.g.load("bans");
    route out = run(kStart, kTarget);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.callbacks, 1);
    std::vector<int32_t> expected;
    for (int n : r.expected) expected.push_back(id(n));
    EXPECT_EQ(out.nodes, expected);
    // The reference of the quality measurements agrees.
    const routeref::result ref = routeref::dijkstra(readnav_v2(global_navigation_report.startRoad),
                                                    readnav_v2(global_navigation_report.targetRoad), kStart, kTarget);
    EXPECT_EQ(ref.nodes, expected);
    EXPECT_EQ(ref.cost, out.cost);
  }
}

TEST(RouteSearch, OneWayRoadsAreDrivenOnlyForward) {
  for (bool forward : {true, false}) {
    SCOPED_TRACE(forward);
    graph g;
    ends e = add_ends(g);
    const int32_t direct = forward ? g.road(e.s1, e.t0, 3) : g.road(e.t0, e.s1, 3);  // 1000 m
    g.r(direct).linkBackward = false;
    g.r(direct).direction = 2;
    const int32_t around = g.road(e.s1, e.t0, 3, {{500, 500}});  // 1414 m
    g.load("oneway");
    route out = run(kStart, kTarget);
    ASSERT_TRUE(out.found);
    ASSERT_EQ(out.roads.size(), 2u);
    EXPECT_EQ(out.roads[1], g.position(forward ? direct : around));
  }
}

TEST(RouteSearch, RestrictedRoadsOnlyWhenAnEndIsRestricted) {
  struct row {
    const char* name;
    bool startRestricted, targetRestricted, shortcut;
  } rows[] = {{"neither end", false, false, false},
              {"restricted start road", true, false, true},
              {"restricted target road", false, true, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    graph g;
    ends e = add_ends(g);
    g.r(e.startRoad).restricted = r.startRestricted;
    g.r(e.targetRoad).restricted = r.targetRestricted;
    const int32_t shortcut = g.road(e.s1, e.t0, 3);
    g.r(shortcut).access = 2;
    const int32_t around = g.road(e.s1, e.t0, 3, {{500, 500}});
    g.load("restricted");
    route out = run(kStart, kTarget);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.roads[1], g.position(r.shortcut ? shortcut : around));
    EXPECT_EQ(global_is_restricted_road_disabled, r.shortcut ? 0 : 1);
  }
}

TEST(RouteSearch, CrossProvinceRouteIsRefusedWithoutCallback) {
  testkit::capture_log();
  graph g;
  ends e = add_ends(g);
  g.road(e.s1, e.t0, 3);
  const int32_t q0 = g.node(20000, 0), q1 = g.node(20000, 300);
  const int32_t other = g.road(q0, q1, 3);
  g.r(other).unit = routefix::VILLAGE_B;
  g.load("provinces");

  route first = run(kStart, kTarget, 1, 1, 0);
  ASSERT_TRUE(first.found);
  const int32_t foundBefore = FoundPaths.count;
  const int32_t targetBefore = targetFeaturePointer;

  route refused = run(kStart, at(20005, 150), 0, 0, 1);
  EXPECT_EQ(refused.callbacks, 0);
  EXPECT_TRUE(testkit::log_contains("Iller Arasi Navigasyon Bu Versiyonda Desteklenmemektedir"));
  EXPECT_EQ(global_navigation_report.refused, 1);
  // Nothing of the previous search changed.
  EXPECT_EQ(global_is_fastest_route, 1);
  EXPECT_EQ(global_is_tollroad_disabled, 1);
  EXPECT_EQ(global_is_ferry_disabled, 0);
  EXPECT_EQ(FoundPaths.count, foundBefore);
  EXPECT_EQ(targetFeaturePointer, targetBefore);
  EXPECT_FLOAT_EQ(global_target_position.x, kTarget.x);
}

TEST(RouteSearch, TargetAtTheStartNeedsNoDetour) {
  graph g;
  const int32_t s0 = g.node(0, -600), s1 = g.node(0, 0), q = g.node(0, 400), w = g.node(600, 0);
  const int32_t startRoad = g.road(s0, s1, 3);
  g.road(s1, q, 3);  // the road just past the start road's to-node
  g.road(s1, w, 3);
  g.road(w, q, 3);
  g.road(s0, w, 3, {{600, -600}});
  g.load("startroad");

  // Ahead on the start road, and on the road that begins at its to-node: a route of
  // the start step alone, found in the first iteration, nothing driven back.
  for (point target : {at(5, -100), at(5, 200)}) {
    route out = run(at(5, -500), target);
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.callbacks, 1);
    EXPECT_EQ(out.nodes, (std::vector<int32_t>{s1}));
    EXPECT_EQ(out.roads, (std::vector<int32_t>{g.position(startRoad)}));
    EXPECT_EQ(out.cost, 0);
    EXPECT_EQ(global_navigation_report.iterations, 1);
  }
  // Behind on the start road the vehicle has to turn: the cheapest way back is the
  // start road itself, to its from-node.
  route behind = run(at(5, -100), at(5, -500));
  ASSERT_TRUE(behind.found);
  EXPECT_EQ(behind.nodes, (std::vector<int32_t>{s1, s0}));
}

TEST(RouteSearch, BannedTurnOntoTheRoadPastTheStartIsNotTaken) {
  // The target road begins at the start road's to-node, but turning onto it from the
  // start road is banned: the one-step route would break the ban, so the route goes
  // round through w.
  graph g;
  const int32_t s0 = g.node(0, -600), s1 = g.node(0, 0), q = g.node(0, 400), w = g.node(300, 350);
  g.road(s0, s1, 3);
  g.road(s1, q, 3);
  g.road(s1, w, 3);
  g.road(w, q, 3);
  g.ban({s0, s1, q});
  g.load("startban");
  const point start = at(5, -500), target = at(5, 200);
  route out = run(start, target);
  ASSERT_TRUE(out.found);
  EXPECT_EQ(out.callbacks, 1);
  EXPECT_EQ(out.nodes, (std::vector<int32_t>{s1, w, q}));
  const routeref::result ref = routeref::dijkstra(readnav_v2(global_navigation_report.startRoad),
                                                  readnav_v2(global_navigation_report.targetRoad), start, target);
  EXPECT_EQ(ref.nodes, out.nodes);
  EXPECT_EQ(ref.cost, out.cost);
}

TEST(RouteSearch, ParallelEqualLinksKeepOneOfTheTiedPaths) {
  graph g;
  ends e = add_ends(g);
  const int32_t x = g.node(500, 0);
  const int32_t upper = g.road(e.s1, x, 3, {{250, 100}});
  const int32_t lower = g.road(e.s1, x, 3, {{250, -100}});
  g.road(x, e.t0, 3);
  g.load("parallel");
  route out = run(kStart, kTarget);
  ASSERT_TRUE(out.found);
  EXPECT_EQ(out.nodes, (std::vector<int32_t>{e.s1, x, e.t0}));
  // The earlier of the two tied paths (the first link at s1) lives on.
  const linkset links = getLink(e.s1);
  int32_t first = -1;
  for (int32_t j = 0; j < links.count && first < 0; ++j)
    if (links.featurePointer[j] == g.position(upper) || links.featurePointer[j] == g.position(lower))
      first = links.featurePointer[j];
  EXPECT_EQ(out.roads[1], first);
}

TEST(RouteSearch, UnreachableTargetEndsWithoutRouteAndCallsBack) {
  graph g;
  ends e = add_ends(g);
  // A grid of streets around the start, none of them leading to the target.
  int32_t grid[4][4];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) grid[i][j] = (i == 0 && j == 0) ? e.s1 : g.node(-200 * i, 200 * j);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      if (i + 1 < 4) g.road(grid[i][j], grid[i + 1][j], 5);
      if (j + 1 < 4) g.road(grid[i][j], grid[i][j + 1], 5);
    }
  g.load("unreachable");
  route out = run(kStart, kTarget);
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.callbacks, 1);
  EXPECT_EQ(FoundPaths.count, 0);
  // The beam runs dry long before the iteration limit.
  EXPECT_LT(global_navigation_report.iterations, 100);
}

TEST(RouteSearch, TargetRoadDirectionCodes) {
  // The target road runs from t0 (south) to t1; the route reaches t1 more cheaply.
  struct row {
    int32_t direction;
    bool forward, backward;  // links of the target road
    bool nearEnd;            // arrival at t1
  } rows[] = {{1, true, true, true}, {3, true, false, false}, {2, false, true, true}, {0, true, true, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.direction);
    graph g;
    const int32_t s0 = g.node(0, -300), s1 = g.node(0, 0);
    const int32_t t0 = g.node(1000, -600), t1 = g.node(1000, 0);
    g.road(s0, s1, 3);
    const int32_t target = g.road(t0, t1, 3);
    g.r(target).direction = r.direction;
    g.r(target).linkForward = r.forward;
    g.r(target).linkBackward = r.backward;
    g.road(s1, t1, 3);                 // 1000 m to the to-node
    g.road(s1, t0, 3, {{500, -900}});  // about 1610 m to the from-node
    g.load("direction");
    route out = run(kStart, at(1005, -300));
    ASSERT_TRUE(out.found);
    EXPECT_EQ(out.callbacks, 1);
    EXPECT_EQ(out.nodes.back(), r.nearEnd ? t1 : t0);
    // Codes other than 1 and 3 are reached too, without running out the iterations.
    EXPECT_LT(global_navigation_report.iterations, 10);
  }
}

TEST(RouteSearch, RoadWithoutRoutableNeighbourEndsWithoutRoute) {
  // The only road near either end may not be a route end (flow value 4), and no
  // other road exists: no route, and the completion callback still runs.
  graph g;
  const int32_t a = g.node(0, 0), b = g.node(0, 300);
  const int32_t only = g.road(a, b, 3);
  g.r(only).direction = 4;
  g.load("noend");
  route out = run(at(5, 100), at(5, 200));
  EXPECT_FALSE(out.found);
  EXPECT_EQ(out.callbacks, 1);
  EXPECT_EQ(global_navigation_report.startRoad, -1);
}

TEST(RouteSearch, StopsSixtyIterationsAfterTheFirstArrivalOrAtTheLimit) {
  struct row {
    const char* name;
    int32_t chain;    // metres of a dead-end chain of 1 m class-0 links, free with the fastest option
    bool direct;      // a direct road to the target
    bool found;
    int32_t iterations;
  } rows[] = {
      // Found in iteration 0 by a path of 1 step; open paths stay cheaper for ever, so
      // the search ends when the iteration index passes 1 + 60.
      {"sixty iterations after the first arrival", 300, true, true, 63},
      // No arrival, and the chain outlives the iteration limit.
      {"iteration limit", 2200, false, false, NAVIGATION_MAX_ITERATIONS},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    graph g;
    ends e = add_ends(g);
    if (r.direct) g.road(e.s1, e.t0, 3);
    int32_t previous = e.s1;
    for (int32_t k = 1; k <= r.chain; ++k) {
      const int32_t n = g.node(-k, 0);
      g.road(previous, n, 0);
      previous = n;
    }
    g.load("limit");
    route out = run(kStart, kTarget, 1);
    EXPECT_EQ(out.found, r.found);
    EXPECT_EQ(out.callbacks, 1);
    EXPECT_EQ(global_navigation_report.iterations, r.iterations);
  }
}
