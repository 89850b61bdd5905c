// The links at a junction from the roads-by-node index equal those of the eight box
// queries, also where the index cannot answer and the queries are asked instead: a
// road whose stored end lies away from its node (its leaf box may miss the node), a
// node with more roads than the index keeps, one-way roads that only arrive, and
// query boxes whose interior does not hold the node.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/geomath.h"
#include "guidance/manifest.h"
#include "mapdata/graph.h"
#include "mapdata/roadnodes.h"
#include "tests/guidance/junction_fixture.h"

namespace {

using guidetest::graph;
using guidetest::kX0;
using guidetest::kY0;
using guidetest::roadopts;

struct fixture {
  const char* name;
  std::function<void(graph*)> make;
  bool someLeftOut;  // the index must leave a node to the queries
  int32_t fanout;
};

void PrintTo(const fixture& f, std::ostream* os) { *os << f.name; }

roadopts oneWay() {
  roadopts o;
  o.backward = false;
  return o;
}

const fixture kFixtures[] = {
    {"RoadEndAwayFromItsNode",
     [](graph* g) {
       const int32_t a = g->node(kX0, kY0), n = g->nodeAt(a, 0, 400), b = g->nodeAt(n, 90, 400);
       g->road(a, n);
       g->road(n, b);
       // Stored toward n, its points stop 300 m short of n: a box around n misses it.
       const int32_t c = g->nodeAt(n, 200, 900);
       g->road(c, n, oneWay());
       g->in.roads.back().points.back() = {g->at(n).x - 300, g->at(n).y - 100};
       // Roads beside c, which share the leaves near it.
       for (int k = 0; k < 3; ++k) g->road(g->nodeAt(c, 90 + 60 * k, 120), g->nodeAt(c, 100 + 60 * k, 260));
     },
     true, 2},
    {"NineRoadsAtOneNode",
     [](graph* g) {
       const int32_t n = g->node(kX0, kY0);
       for (int k = 0; k < 9; ++k) {
         const int32_t o = g->nodeAt(n, 40.0 * k, 250);
         if (k % 3 == 0)
           g->road(o, n, oneWay());
         else
           g->road(n, o);
       }
     },
     true, 4},
    {"OneWayArrivalsAndAGrid",
     [](graph* g) {
       std::vector<int32_t> ids;
       for (int i = 0; i < 5; ++i)
         for (int j = 0; j < 5; ++j) ids.push_back(g->node(kX0 + 150 * i, kY0 + 150 * j));
       for (int i = 0; i < 5; ++i)
         for (int j = 0; j < 5; ++j) {
           const int32_t here = ids[static_cast<size_t>(5 * i + j)];
           if (i + 1 < 5) g->road(here, ids[static_cast<size_t>(5 * (i + 1) + j)], (i + j) % 2 ? oneWay() : roadopts{});
           if (j + 1 < 5) {
             roadopts o = (i * j) % 3 == 1 ? oneWay() : roadopts{};
             o.roadClass = (i + j) % 8;
             g->road(ids[static_cast<size_t>(5 * i + j + 1)], here, o);
           }
         }
     },
     false, 4},
};

struct answer {
  linkset links;
  int32_t own, incoming;
};

answer linksAt(int32_t node, float x, float y, int32_t own, int32_t incoming, uint8_t plain) {
  global_manifest_plain_links = plain;
  answer a{};
  manifestsegment s{};
  s.featurePointer = own;
  getLinks(&a.links, node, x, y, &s, incoming);
  a.own = s.ownLinkIndex;
  a.incoming = s.incomingLinkIndex;
  global_manifest_plain_links = 0;
  return a;
}

class JunctionRoads : public testing::TestWithParam<fixture> {};

TEST_P(JunctionRoads, IndexAndBoxQueriesGiveTheSameLinks) {
  graph g;
  GetParam().make(&g);
  g.load(std::string("junction-") + GetParam().name, GetParam().fanout);
  ASSERT_EQ(roadnodes_build(), 1);
  const roadnodes_stats st = roadnodes_statistics();
  if (GetParam().someLeftOut) {
    EXPECT_GT(st.leftOut, 0);
  }
  int answered = 0;
  for (int32_t n = 0; n < numberOfNodes(); ++n) {
    const noderecord p = getNode(n);
    const linkset own = getLink(n);
    const int32_t ownRoad = own.count > 0 ? own.featurePointer[0] : -1;
    const int32_t inRoad = own.count > 1 ? own.featurePointer[own.count - 1] : -1;
    // Centred on the node, a little off it, and so far off that the node lies outside.
    const float offsets[][2] = {{0, 0}, {30, -20}, {99, 0}, {100, 0}, {150, 60}};
    for (const auto& d : offsets) {
      SCOPED_TRACE(testing::Message() << "node " << n << " centre offset " << d[0] << " " << d[1]);
      const float x = p.x + d[0], y = p.y + d[1];
      int32_t roads[8];
      answered += roadnodes_at(n, _vector4_make_square(x, y, 200.0f), roads) >= 0;
      const answer plain = linksAt(n, x, y, ownRoad, inRoad, 1);
      const answer fast = linksAt(n, x, y, ownRoad, inRoad, 0);
      EXPECT_EQ(0, std::memcmp(&plain.links, &fast.links, sizeof(linkset)));
      EXPECT_EQ(plain.own, fast.own);
      EXPECT_EQ(plain.incoming, fast.incoming);
    }
  }
  EXPECT_GT(answered, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JunctionRoads, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<fixture>& info) { return std::string(info.param.name); });

}  // namespace
