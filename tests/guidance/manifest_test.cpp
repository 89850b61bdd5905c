// The manifest: segments in driving order, the snapped first and last segments, the
// route line with its doubled junction points, and the link sets at the nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "core/pointlist.h"
#include "mapdata/roads.h"
#include "routing/containers.h"
#include "routing/navigation.h"
#include "tests/guidance/junction_fixture.h"

using namespace guidetest;

namespace {

bool samePoint(point a, point b) { return a.x == b.x && a.y == b.y; }

// The links at a node as (road, target node) pairs.
std::set<std::pair<int32_t, int32_t>> linkPairs(const linkset& l) {
  std::set<std::pair<int32_t, int32_t>> s;
  for (int32_t j = 0; j < l.count; j++) s.insert({l.featurePointer[j], l.node[j]});
  return s;
}

// A - J - B - C eastward with a left turn at B; the route starts halfway along A-J
// and ends halfway along B-C.
struct threeRoads {
  graph g;
  int32_t a, j, b, c;
  int32_t aj, jb, bc;
};

threeRoads makeThreeRoads() {
  threeRoads t;
  t.a = t.g.node(kX0, kY0);
  t.j = t.g.nodeAt(t.a, 0, 400);
  t.b = t.g.nodeAt(t.j, 0, 300);
  t.c = t.g.nodeAt(t.b, 90, 500);
  t.aj = t.g.road(t.a, t.j);
  t.jb = t.g.road(t.j, t.b, roadopts{3, -1, 0, 27, true, true, {{kX0 + 550, kY0 + 7}}});
  t.bc = t.g.road(t.b, t.c);
  return t;
}

TEST(Manifest, SegmentsInDrivingOrderWithDoubledJunctions) {
  threeRoads t = makeThreeRoads();
  t.g.load("three");
  const point s = between(t.g, t.a, t.j, 0.25);  // 100 m in
  const point e = between(t.g, t.b, t.c, 0.5);   // 250 m up
  ASSERT_TRUE(t.g.build(t.g.path(t.aj, t.j, {{t.jb, t.b}}), t.aj, s, t.bc, e));
  const manifest& m = global_Manifest_NEW;
  ASSERT_EQ(m.count, 3);
  ASSERT_GE(m.capacity, m.count);
  EXPECT_EQ(global_manifestCalculated_NEW, 1);

  EXPECT_EQ(seg(0).featurePointer, t.g.pos(t.aj));
  EXPECT_EQ(seg(1).featurePointer, t.g.pos(t.jb));
  EXPECT_EQ(seg(2).featurePointer, t.g.pos(t.bc));
  EXPECT_EQ(seg(0).beginNode, -1);
  EXPECT_EQ(seg(0).endNode, t.j);
  EXPECT_EQ(seg(1).beginNode, t.j);
  EXPECT_EQ(seg(1).endNode, t.b);
  EXPECT_EQ(seg(2).beginNode, t.b);
  EXPECT_EQ(seg(2).endNode, -1);

  // The first segment starts at the start's projection, the last ends at the target's.
  EXPECT_TRUE(samePoint(seg(0).line.array[0], s));
  EXPECT_TRUE(samePoint(seg(0).line.array[seg(0).line.used - 1], P(t.g, t.j)));
  EXPECT_TRUE(samePoint(seg(2).line.array[0], P(t.g, t.b)));
  EXPECT_TRUE(samePoint(seg(2).line.array[seg(2).line.used - 1], e));
  EXPECT_EQ(seg(0).length, 300);
  EXPECT_EQ(seg(2).length, 250);
  // The middle road keeps its inner vertex; its length is truncated.
  EXPECT_EQ(seg(1).line.used, 3);
  EXPECT_EQ(seg(1).length, static_cast<int32_t>(_geometry_get_length(seg(1).line)));
  EXPECT_EQ(m.totalLength, seg(0).length + seg(1).length + seg(2).length);

  // The route line: every segment's points in order; each junction point twice.
  ASSERT_EQ(m.routeLine.used, seg(0).line.used + seg(1).line.used + seg(2).line.used);
  int32_t at = 0;
  for (int32_t i = 0; i < m.count; i++)
    for (int32_t v = 0; v < seg(i).line.used; v++) EXPECT_TRUE(samePoint(m.routeLine.array[at++], seg(i).line.array[v]));
  EXPECT_TRUE(samePoint(m.routeLine.array[seg(0).line.used - 1], m.routeLine.array[seg(0).line.used]));
  // Exact measures agree with the geometry.
  EXPECT_NEAR(m.routeLength, _geometry_get_length(m.routeLine), 1e-6);
  EXPECT_NEAR(seg(2).startOffset, seg(0).exactLength + seg(1).exactLength, 1e-9);

  // Links: the first segment holds only its own road's link.
  EXPECT_EQ(seg(0).links.count, 1);
  EXPECT_EQ(seg(0).links.featurePointer[0], t.g.pos(t.aj));
  EXPECT_EQ(seg(0).ownLinkIndex, 0);
  EXPECT_EQ(seg(0).incomingLinkIndex, -1);
  // At J: A-J and J-B, each once, with own and incoming indices.
  EXPECT_EQ(seg(1).links.count, 2);
  EXPECT_EQ(seg(1).links.featurePointer[seg(1).ownLinkIndex], t.g.pos(t.jb));
  EXPECT_EQ(seg(1).links.featurePointer[seg(1).incomingLinkIndex], t.g.pos(t.aj));
  // The left turn at B lands on the segment that ends there.
  EXPECT_EQ(codes(seg(1).command), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

TEST(Manifest, PathBackOverTheStartRoadStartsAtStepOne) {
  // The search leaves the start road through its to-node; this path comes straight
  // back over it and turns at the from-node.
  graph g;
  const int32_t a = g.node(kX0, kY0);
  const int32_t b = g.nodeAt(a, 0, 400);
  const int32_t w = g.nodeAt(a, 90, 300);
  const int32_t ab = g.road(a, b);
  const int32_t aw = g.road(a, w);
  g.load("back");
  const point s = between(g, a, b, 0.75);
  const point e = between(g, a, w, 0.5);
  ASSERT_TRUE(g.build(g.path(ab, b, {{ab, a}}), ab, s, aw, e));
  ASSERT_EQ(global_Manifest_NEW.count, 2);
  EXPECT_EQ(seg(0).featurePointer, g.pos(ab));
  EXPECT_EQ(seg(0).endNode, a);
  EXPECT_EQ(seg(0).length, 300);
  EXPECT_TRUE(samePoint(seg(0).line.array[0], s));
  EXPECT_TRUE(samePoint(seg(0).line.array[seg(0).line.used - 1], P(g, a)));
  EXPECT_EQ(seg(1).beginNode, a);
  EXPECT_TRUE(samePoint(seg(1).line.array[0], P(g, a)));
  EXPECT_EQ(seg(1).length, 150);
  // Driving west then turning north: a right turn.
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_SAGA_DONUN}));
}

TEST(Manifest, PathBackOverAnotherRoadDrivesTheStartRoadFirst) {
  // The path leaves the start road at b and comes back to its from-node a over a
  // second road between the same two nodes: both roads are driven.
  graph g;
  const int32_t a = g.node(kX0, kY0);
  const int32_t b = g.nodeAt(a, 0, 400);
  const int32_t w = g.nodeAt(a, 90, 300);
  const int32_t ab = g.road(a, b);
  roadopts bend;
  bend.via = {{kX0 + 200, kY0 - 150}};
  const int32_t ba = g.road(b, a, bend);
  const int32_t aw = g.road(a, w);
  g.load("back-other");
  const point s = between(g, a, b, 0.75);
  const point e = between(g, a, w, 0.5);
  ASSERT_TRUE(g.build(g.path(ab, b, {{ba, a}}), ab, s, aw, e));
  ASSERT_EQ(global_Manifest_NEW.count, 3);
  EXPECT_EQ(seg(0).featurePointer, g.pos(ab));
  EXPECT_TRUE(samePoint(seg(0).line.array[0], s));
  EXPECT_TRUE(samePoint(seg(0).line.array[seg(0).line.used - 1], P(g, b)));
  EXPECT_EQ(seg(0).length, 100);
  EXPECT_EQ(seg(1).featurePointer, g.pos(ba));
  EXPECT_EQ(seg(1).beginNode, b);
  EXPECT_EQ(seg(1).endNode, a);
  EXPECT_EQ(seg(2).featurePointer, g.pos(aw));
}

TEST(Manifest, TargetAheadOnTheStartRoadIsOnePiece) {
  graph g;
  const int32_t a = g.node(kX0, kY0);
  const int32_t b = g.nodeAt(a, 0, 1000);
  const int32_t ab = g.road(a, b);
  g.load("sameroad");
  const point s = between(g, a, b, 0.2);
  const point e = between(g, a, b, 0.7);
  // The route search hands over the one-step path of the start road.
  ASSERT_TRUE(g.build(g.path(ab, b), ab, s, ab, e));
  const manifest& m = global_Manifest_NEW;
  ASSERT_EQ(m.count, 2);
  EXPECT_TRUE(samePoint(seg(0).line.array[0], s));
  EXPECT_TRUE(samePoint(seg(0).line.array[seg(0).line.used - 1], e));
  EXPECT_EQ(seg(0).length, 500);
  EXPECT_EQ(seg(1).length, 0);
  EXPECT_EQ(m.totalLength, 500);
  EXPECT_TRUE(codes(seg(0).command).empty());
}

TEST(Manifest, TargetRoadFromTheStartRoadsEnd) {
  threeRoads t = makeThreeRoads();
  t.g.load("onestep");
  ASSERT_TRUE(t.g.build(t.g.path(t.aj, t.j), t.aj, between(t.g, t.a, t.j, 0.5), t.jb, between(t.g, t.j, t.b, 0.5)));
  ASSERT_EQ(global_Manifest_NEW.count, 2);
  EXPECT_TRUE(samePoint(seg(1).line.array[0], P(t.g, t.j)));
  EXPECT_EQ(seg(1).beginNode, t.j);
}

TEST(Manifest, EmptyPathBuildsNothing) {
  testkit::capture_log();
  EXPECT_FALSE(guidance::buildManifest(nullptr, 0, -1, 0, 0, 0, 0, 0));
  EXPECT_EQ(global_manifestCalculated_NEW, 0);
  EXPECT_EQ(global_Manifest_NEW.count, 0);
  EXPECT_EQ(global_Manifest_NEW.segments, nullptr);
}

TEST(Manifest, WithoutAFoundPathTheHookBuildsNothing) {
  testkit::capture_log();
  calculateManifest_NEW(0, 0, 100, 100);
  EXPECT_EQ(global_manifestCalculated_NEW, 0);
  EXPECT_EQ(global_Manifest_NEW.segments, nullptr);
  EXPECT_TRUE(testkit::log_contains("manifest: no best path to build from"));
}

TEST(Manifest, ANewManifestReleasesTheOldOne) {
  threeRoads t = makeThreeRoads();
  t.g.load("twice");
  auto steps = t.g.path(t.aj, t.j, {{t.jb, t.b}});
  for (int round = 0; round < 3; round++) {
    ASSERT_TRUE(t.g.build(steps, t.aj, between(t.g, t.a, t.j, 0.5), t.bc, between(t.g, t.b, t.c, 0.5)));
    EXPECT_EQ(global_Manifest_NEW.count, 3);
    EXPECT_EQ(global_Manifest_NEW.routeLine.used, 2 + 3 + 2);
  }
  // Leak-checked builds: the earlier manifests were freed, not abandoned.
}

// ---- links at a node ---------------------------------------------------------------

TEST(Links, ParallelRoadsToTheNodeAreListedOnce) {
  // Two roads join F and N, both stored toward N; each would add both links of F.
  graph g;
  const int32_t f = g.node(kX0, kY0);
  const int32_t n = g.nodeAt(f, 0, 300);
  const int32_t o = g.nodeAt(n, 0, 300);
  const int32_t r1 = g.road(f, n);
  const int32_t r2 = g.road(f, n, roadopts{3, -1, 0, 27, true, true, {{kX0 + 150, kY0 + 40}}});
  const int32_t out = g.road(n, o);
  g.load("parallel");
  linkset l;
  manifestsegment s{};
  s.featurePointer = g.pos(out);
  getLinks(&l, n, static_cast<float>(g.at(n).x), static_cast<float>(g.at(n).y), &s, g.pos(r1));
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(linkPairs(l), (std::set<std::pair<int32_t, int32_t>>{{g.pos(r1), n}, {g.pos(r2), n}, {g.pos(out), o}}));
  EXPECT_EQ(l.featurePointer[s.incomingLinkIndex], g.pos(r1));
  EXPECT_EQ(l.featurePointer[s.ownLinkIndex], g.pos(out));
  // Each link's point is its road's vertex next to the node.
  for (int32_t j = 0; j < l.count; j++) {
    if (l.featurePointer[j] == g.pos(r2)) {
      EXPECT_TRUE(samePoint(l.points[j], point{kX0 + 150.0f, kY0 + 40.0f}));
    } else if (l.featurePointer[j] == g.pos(r1)) {
      EXPECT_TRUE(samePoint(l.points[j], P(g, f)));
    } else {
      EXPECT_TRUE(samePoint(l.points[j], P(g, o)));
    }
  }
}

TEST(Links, VertexNextToTheNodeWhicheverWayTheRoadIsStored) {
  // A road stored away from N (N is its from-node), bent near N; and a one-way road
  // that may only be driven toward N although it is stored away from it.
  graph g;
  const int32_t n = g.node(kX0, kY0);
  const int32_t f = g.nodeAt(n, 180, 300);
  const int32_t e = g.nodeAt(n, 0, 300);
  const int32_t s = g.nodeAt(n, -90, 300);
  const int32_t in = g.road(f, n);
  const int32_t away = g.road(n, e, roadopts{3, -1, 0, 27, true, true, {{kX0 + 20, kY0 + 20}, {kX0 + 280, kY0}}});
  const int32_t oneway = g.road(n, s, roadopts{3, -1, 0, 27, false, true, {{kX0 - 15, kY0 - 30}}});
  // Two roads between N and a node to the north: one stored toward N, found first; the
  // other stored away from N and bent near it, so its link toward N is found through
  // the first road's far node.
  const int32_t north = g.nodeAt(n, 90, 300);
  g.road(north, n);
  const int32_t bent = g.road(n, north, roadopts{3, -1, 0, 27, true, true, {{kX0 + 25, kY0 + 40}}});
  g.load("vertex");
  linkset l;
  manifestsegment seg{};
  seg.featurePointer = g.pos(away);
  getLinks(&l, n, static_cast<float>(g.at(n).x), static_cast<float>(g.at(n).y), &seg, g.pos(in));
  EXPECT_EQ(l.count, 5);
  for (int32_t j = 0; j < l.count; j++) {
    if (l.featurePointer[j] == g.pos(bent)) {
      EXPECT_TRUE(samePoint(l.points[j], point{kX0 + 25.0f, kY0 + 40.0f}));
    }
  }
  bool sawOneway = false;
  for (int32_t j = 0; j < l.count; j++) {
    if (l.featurePointer[j] == g.pos(away)) {
      EXPECT_TRUE(samePoint(l.points[j], point{kX0 + 20.0f, kY0 + 20.0f}));
    }
    if (l.featurePointer[j] == g.pos(oneway)) {
      sawOneway = true;
      EXPECT_EQ(l.node[j], n);  // the link toward N
      EXPECT_TRUE(samePoint(l.points[j], point{kX0 - 15.0f, kY0 - 30.0f}));
    }
  }
  EXPECT_TRUE(sawOneway) << "a road that can be driven to the node is listed";
}

TEST(Links, MoreThanEightAreCutAndLogged) {
  testkit::capture_log();
  // Five one-way roads into N and five one-way roads out of it: ten links.
  graph g;
  const int32_t n = g.node(kX0, kY0);
  for (int32_t i = 0; i < 10; i++) {
    const int32_t far = g.nodeAt(n, 36.0 * i, 300);
    roadopts s;
    s.backward = false;
    if (i % 2 == 0)
      g.road(far, n, s);
    else
      g.road(n, far, s);
  }
  g.load("ten");
  linkset l;
  manifestsegment seg{};
  getLinks(&l, n, static_cast<float>(g.at(n).x), static_cast<float>(g.at(n).y), &seg, -1);
  EXPECT_EQ(l.count, 8);
  EXPECT_EQ(linkPairs(l).size(), 8u);
  EXPECT_TRUE(testkit::log_contains("errrror too much link"));
}

TEST(Links, FirstLinkIsTheStartRoadsOwn) {
  threeRoads t = makeThreeRoads();
  t.g.load("first");
  linkset l;
  getFirstLink(&l, t.j, t.g.pos(t.jb), point{1, 2});
  ASSERT_EQ(l.count, 1);
  EXPECT_EQ(l.featurePointer[0], t.g.pos(t.jb));
  EXPECT_TRUE(samePoint(l.points[0], point{1, 2}));
  getFirstLink(&l, t.j, t.g.pos(t.bc), point{1, 2});
  EXPECT_EQ(l.count, 0);
}

TEST(Links, AddLinkCopiesEveryField) {
  linkset src{};
  src.count = 2;
  src.length[1] = 77;
  src.node[1] = 5;
  src.featurePointer[1] = 900;
  src.frc[1] = 4;
  src.speedLimit[1] = 50;
  src.averageSpeed[1] = 40;
  src.type[1] = 6;
  src.vtrCar[1] = src.vtrPedestrian[1] = src.vtrTruck[1] = 1;
  src.isTollRoad[1] = 1;
  src.isRestrictedRoad[1] = 1;
  src.isFerryRoad[1] = 1;
  src.points[1] = {3, 4};
  linkset dst{};
  addLink(&dst, &src, 1);
  addLink(&dst, &src, 7);  // beyond the source's count: ignored
  ASSERT_EQ(dst.count, 1);
  EXPECT_EQ(dst.length[0], 77);
  EXPECT_EQ(dst.node[0], 5);
  EXPECT_EQ(dst.featurePointer[0], 900);
  EXPECT_EQ(dst.frc[0], 4);
  EXPECT_EQ(dst.speedLimit[0], 50);
  EXPECT_EQ(dst.averageSpeed[0], 40);
  EXPECT_EQ(dst.type[0], 6);
  EXPECT_EQ(dst.vtrCar[0] + dst.vtrPedestrian[0] + dst.vtrTruck[0], 3);
  EXPECT_EQ(dst.isTollRoad[0] + dst.isRestrictedRoad[0] + dst.isFerryRoad[0], 3);
  EXPECT_TRUE(samePoint(dst.points[0], point{3, 4}));
}

// ---- from the route search ---------------------------------------------------------

TEST(Manifest, BuiltFromTheRouteSearchsBestPath) {
  threeRoads t = makeThreeRoads();
  t.g.load("search");
  const point s = between(t.g, t.a, t.j, 0.5);
  const point e = between(t.g, t.b, t.c, 0.5);
  navigate_v4(s.x, s.y, e.x, e.y, 1, 0, 0, dummy3);
  ASSERT_EQ(global_manifestCalculated_NEW, 1);
  ASSERT_EQ(global_Manifest_NEW.count, 3);
  EXPECT_EQ(seg(0).featurePointer, t.g.pos(t.aj));
  EXPECT_EQ(seg(1).featurePointer, t.g.pos(t.jb));
  EXPECT_EQ(seg(2).featurePointer, t.g.pos(t.bc));
  EXPECT_TRUE(samePoint(global_Manifest_NEW.routeLine.array[0], s));
  EXPECT_TRUE(samePoint(global_Manifest_NEW.routeLine.array[global_Manifest_NEW.routeLine.used - 1], e));
  EXPECT_EQ(codes(seg(1).command), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

}  // namespace
