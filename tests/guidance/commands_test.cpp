// Turn commands on small hand-made junctions: the geometry of the roads gives the
// link sets and turn angles, the manifest gives the commands.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/common/case_names.h"
#include "tests/guidance/junction_fixture.h"

using namespace guidetest;

namespace {

struct branch {
  double turn;     // turn angle of the branch (positive right)
  int32_t frc = 3;
};

struct junctioncase {
  const char* name;
  double ownTurn;
  std::vector<branch> others;
  std::vector<int32_t> expected;  // command list of the segment ending at the junction
  int32_t incomingFrc = 3;
  int32_t ownFrc = 3;
};

// Arrive eastward at J along a 300 m road, leave on a 300 m road turned by ownTurn;
// the other roads leave J at their own turn angles. A turn t leaves at heading -t.
std::vector<int32_t> commandsAtJunction(const junctioncase& c, const std::string& tag) {
  graph g;
  const int32_t j = g.node(kX0, kY0);
  const int32_t a = g.nodeAt(j, 180, 300);
  const int32_t o = g.nodeAt(j, -c.ownTurn, 300);
  roadopts in;
  in.frc = c.incomingFrc;
  const int32_t approach = g.road(a, j, in);
  roadopts out;
  out.frc = c.ownFrc;
  const int32_t own = g.road(j, o, out);
  for (const branch& b : c.others) {
    roadopts s;
    s.frc = b.frc;
    g.road(j, g.nodeAt(j, -b.turn, 300), s);
  }
  g.load(tag);
  EXPECT_TRUE(g.build(g.path(approach, j), approach, between(g, a, j, 0.5), own, between(g, j, o, 0.5)));
  EXPECT_EQ(global_Manifest_NEW.count, 2);
  return codes(seg(0).command);
}

std::string caseName(const char* text) { return testkit::readable_name(text); }

class JunctionCommand : public ::testing::TestWithParam<junctioncase> {};

TEST_P(JunctionCommand, FromGeometry) {
  const junctioncase& c = GetParam();
  EXPECT_EQ(commandsAtJunction(c, "junction"), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bands, JunctionCommand,
    ::testing::Values(
        junctioncase{"sharp right", 150, {}, {MC_SAGA_KESKIN_DONUN}},
        junctioncase{"sharp right past a right road", 150, {{90}}, {MC_EN_SAGA_DONUN}},
        junctioncase{"T-junction right", 90, {{-90}}, {MC_YOLUN_SONUNDA_SAGA_DONUN}},
        junctioncase{"right with one more road further right", 90, {{-90}, {140}}, {MC_2_SAGDAN_DEVAM_EDIN}},
        junctioncase{"right past a straight road", 90, {{0}}, {MC_SAGA_DONUN}},
        junctioncase{"road bends 40 right", 40, {}, {}},
        junctioncase{"bear right past a straight road", 45, {{0}}, {MC_SAGDAN_DEVAM_EDIN}},
        junctioncase{"sharp left", -150, {}, {MC_SOLA_KESKIN_DONUN}},
        junctioncase{"sharp left past a left road", -150, {{-90}}, {MC_EN_SOLA_DONUN}},
        junctioncase{"T-junction left", -90, {{90}}, {MC_YOLUN_SONUNDA_SOLA_DONUN}},
        junctioncase{"left with one more road further left", -90, {{90}, {-140}}, {MC_2_SOLDAN_DEVAM_EDIN}},
        junctioncase{"left past a straight road", -90, {{0}}, {MC_SOLA_DONUN}},
        junctioncase{"bear left past a straight road", -45, {{0}}, {MC_SOLDAN_DEVAM_EDIN}},
        junctioncase{"fork, keep right", 15, {{-20}}, {MC_SAGDA_KALIN}},
        junctioncase{"fork, keep left", -15, {{20}}, {MC_SOLDA_KALIN}},
        junctioncase{"three-way fork, the middle", 0, {{-20}, {20}}, {MC_ORTADAN_DEVAM_EDIN}},
        junctioncase{"straight on past cross roads", 0, {{90}, {-90}}, {}},
        junctioncase{"major road past a minor branch", 0, {{-20, 7}}, {}, 1, 1},
        junctioncase{"minor road past the same branch", 0, {{-20, 7}}, {MC_SAGDA_KALIN}, 5, 5}),
    [](const ::testing::TestParamInfo<junctioncase>& info) { return caseName(info.param.name); });

// ---- roundabouts ------------------------------------------------------------------

struct roundabout {
  graph g;
  std::vector<int32_t> ring;     // ring nodes, counter-clockwise
  std::vector<int32_t> ringRoad; // ring road i runs from ring[i] to ring[i + 1]
  std::vector<int32_t> spoke;    // the two-way road out of ring node i
  std::vector<int32_t> outer;    // its far node
};

// A roundabout of radius 40 m with `n` nodes, each with a 300 m spoke outwards.
roundabout makeRoundabout(int32_t n) {
  roundabout r;
  const int32_t c = r.g.node(kX0, kY0);  // the centre (no road)
  for (int32_t i = 0; i < n; i++) r.ring.push_back(r.g.nodeAt(c, 360.0 * i / n, 40));
  for (int32_t i = 0; i < n; i++) {
    roadopts s;
    s.linkType = LINK_ROUNDABOUT;
    s.backward = false;
    r.ringRoad.push_back(r.g.road(r.ring[i], r.ring[(i + 1) % n], s));
  }
  // Spoke 0 is the way in, stored toward the ring; the others are stored outward.
  for (int32_t i = 0; i < n; i++) {
    r.outer.push_back(r.g.nodeAt(r.ring[i], 360.0 * i / n, 300));
    r.spoke.push_back(i == 0 ? r.g.road(r.outer[i], r.ring[i]) : r.g.road(r.ring[i], r.outer[i]));
  }
  return r;
}

// Enter at ring node 0 from its spoke, leave at ring node `exit`, then at the spoke's
// far end turn right at a T-junction.
void driveRoundabout(int32_t n, int32_t exit, const std::string& tag) {
  roundabout r = makeRoundabout(n);
  graph& g = r.g;
  const int32_t x = r.outer[exit];
  const double outward = 360.0 * exit / n;
  const int32_t right = g.nodeAt(x, outward - 90, 300);
  const int32_t left = g.nodeAt(x, outward + 90, 300);
  const int32_t target = g.road(x, right);
  g.road(x, left);
  g.load(tag);

  std::vector<std::pair<int32_t, int32_t>> legs;
  for (int32_t i = 0; i < exit; i++) legs.push_back({r.ringRoad[i], r.ring[i + 1]});
  legs.push_back({r.spoke[exit], x});
  const int32_t startRoad = r.spoke[0];
  ASSERT_TRUE(g.build(g.path(startRoad, r.ring[0], legs), startRoad, between(g, r.outer[0], r.ring[0], 0.5),
                      target, between(g, x, right, 0.5)));
  const int32_t count = global_Manifest_NEW.count;
  ASSERT_EQ(count, exit + 3);
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_DONEL_ADA, MC_D1 + exit - 1}))
      << "exit " << exit << " of " << n;
  for (int32_t i = 1; i <= exit; i++) EXPECT_TRUE(codes(seg(i).command).empty()) << "ring piece " << i;
  // The manoeuvre at the end of the exit road is still found.
  EXPECT_EQ(codes(seg(exit + 1).command), (std::vector<int32_t>{MC_YOLUN_SONUNDA_SAGA_DONUN}));
}

class RoundaboutExit : public ::testing::TestWithParam<int32_t> {};

TEST_P(RoundaboutExit, ExitNumberAndTheTurnAfterIt) { driveRoundabout(6, GetParam(), "ring"); }

INSTANTIATE_TEST_SUITE_P(Roundabout, RoundaboutExit, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return "exit_" + std::to_string(info.param); });

// ---- manoeuvres close together -------------------------------------------------------

// A chain east from A: each leg turns by the given angle at its start and has the
// given length; the last leg is the target road.
struct chainleg {
  double turn;
  double length;
  int32_t linkType = 0;
};

struct chain {
  graph g;
  std::vector<int32_t> nodes;
  std::vector<int32_t> roads;
};

chain makeChain(const std::vector<chainleg>& legs, double firstLength = 300, int32_t firstType = 0) {
  chain c;
  c.nodes.push_back(c.g.node(kX0, kY0));
  c.nodes.push_back(c.g.nodeAt(c.nodes[0], 0, firstLength));
  roadopts s0;
  s0.linkType = firstType;
  c.roads.push_back(c.g.road(c.nodes[0], c.nodes[1], s0));
  double heading = 0;
  for (const chainleg& l : legs) {
    heading -= l.turn;
    c.nodes.push_back(c.g.nodeAt(c.nodes.back(), heading, l.length));
    roadopts s;
    s.linkType = l.linkType;
    c.roads.push_back(c.g.road(c.nodes[c.nodes.size() - 2], c.nodes.back(), s));
  }
  return c;
}

// Builds the route along the whole chain.
void buildChain(chain& c, const std::string& tag) {
  c.g.load(tag);
  std::vector<std::pair<int32_t, int32_t>> legs;
  for (size_t i = 1; i + 1 < c.roads.size(); i++) legs.push_back({c.roads[i], c.nodes[i + 1]});
  const size_t last = c.roads.size() - 1;
  ASSERT_TRUE(c.g.build(c.g.path(c.roads[0], c.nodes[1], legs), c.roads[0],
                        between(c.g, c.nodes[0], c.nodes[1], 0.5), c.roads[last],
                        between(c.g, c.nodes[last], c.nodes[last + 1], 0.5)));
  ASSERT_EQ(global_Manifest_NEW.count, static_cast<int32_t>(c.roads.size()));
}

TEST(CloseManoeuvres, TwoLeftsMakeAUTurn) {
  chain c = makeChain({{-90, 40}, {-90, 300}});
  buildChain(c, "uturn");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_U_DONUSU_YAPIN}));
  EXPECT_EQ(codes(seg(0).alertCommand), (std::vector<int32_t>{MC_U_DONUSU_YAPIN}));
  EXPECT_TRUE(codes(seg(1).command).empty());
  EXPECT_TRUE(codes(seg(1).alertCommand).empty());
}

TEST(CloseManoeuvres, RightThenLeftAreSaidTogether) {
  chain c = makeChain({{90, 30}, {-90, 300}});
  buildChain(c, "rightleft");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_SAGA_DONUN, MC_SONRA, MC_SOLA_DONUN}));
  EXPECT_EQ(codes(seg(0).alertCommand), (std::vector<int32_t>{MC_SAGA_DONUN}));
  EXPECT_TRUE(codes(seg(1).command).empty());
  EXPECT_EQ(codes(seg(1).alertCommand), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

TEST(CloseManoeuvres, ThreeInARowAddTheThirdAfterThat) {
  chain c = makeChain({{90, 30}, {-90, 30}, {90, 300}});
  buildChain(c, "three");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_SAGA_DONUN, MC_SONRA, MC_SOLA_DONUN,
                                                         MC_BUNU_TAKIBEN, MC_SAGA_DONUN}));
  EXPECT_TRUE(codes(seg(1).command).empty());
  EXPECT_TRUE(codes(seg(2).command).empty());
  EXPECT_EQ(codes(seg(2).alertCommand), (std::vector<int32_t>{MC_SAGA_DONUN}));
}

TEST(CloseManoeuvres, FiftyMetresApartStaySeparate) {
  chain c = makeChain({{90, 50}, {-90, 300}});
  buildChain(c, "apart");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_SAGA_DONUN}));
  EXPECT_EQ(codes(seg(1).command), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

// ---- road type changes ---------------------------------------------------------------

// A fork: the main road goes on at `mainTurn`, the route takes a branch of the given
// type at `turn`.
std::vector<int32_t> forkOnto(double turn, double mainTurn, int32_t type, const std::string& tag) {
  graph g;
  const int32_t a = g.node(kX0, kY0);
  const int32_t j = g.nodeAt(a, 0, 300);
  const int32_t b = g.nodeAt(j, -turn, 300);
  const int32_t m = g.nodeAt(j, -mainTurn, 300);
  const int32_t approach = g.road(a, j);
  roadopts s;
  s.linkType = type;
  const int32_t branchRoad = g.road(j, b, s);
  g.road(j, m);
  g.load(tag);
  EXPECT_TRUE(g.build(g.path(approach, j), approach, between(g, a, j, 0.5), branchRoad, between(g, j, b, 0.5)));
  return codes(seg(0).command);
}

struct forkcase {
  const char* name;
  double turn;
  double mainTurn;
  int32_t type;
  std::vector<int32_t> expected;
};

class RoadTypeChange : public ::testing::TestWithParam<forkcase> {};

TEST_P(RoadTypeChange, CommandsOfTheFork) {
  const forkcase& c = GetParam();
  EXPECT_EQ(forkOnto(c.turn, c.mainTurn, c.type, "fork"), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    RoadTypes, RoadTypeChange,
    ::testing::Values(
        forkcase{"ramp after keep right", 15, -20, LINK_RAMP, {MC_SAGA_BAGLANTI}},
        forkcase{"ramp after continue right", 25, 0, LINK_RAMP, {MC_SAGA_BAGLANTI}},
        forkcase{"ramp after keep left", -15, 20, LINK_RAMP, {MC_SOLA_BAGLANTI}},
        forkcase{"ramp after continue left", -25, 0, LINK_RAMP, {MC_SOLA_BAGLANTI}},
        forkcase{"a turn onto a ramp stays a turn", 90, 0, LINK_RAMP, {MC_SAGA_DONUN}},
        forkcase{"plain fork keeps right", 15, -20, LINK_ORDINARY, {MC_SAGDA_KALIN}},
        forkcase{"service road", 15, -20, LINK_SERVICE, {MC_SAGDA_KALIN, MC_SERVIS_YOLUNDAN}},
        forkcase{"underpass", 90, 0, LINK_UNDERPASS, {MC_SAGA_DONUN, MC_ALT_GECITTEN}},
        forkcase{"overpass", -90, 0, LINK_OVERPASS, {MC_SOLA_DONUN, MC_UST_GECITTEN}},
        forkcase{"straight into an underpass", 0, 90, LINK_UNDERPASS, {MC_ALT_GECITTEN}},
        forkcase{"straight onto a service road", 0, 90, LINK_SERVICE, {MC_SERVIS_YOLUNDAN}},
        forkcase{"turning into a tunnel", 90, 0, LINK_TUNNEL, {MC_TUNELE_GIRIYORSUNUZ, MC_SAGA_DONUN}}),
    [](const ::testing::TestParamInfo<forkcase>& info) { return caseName(info.param.name); });

// ---- tunnels ---------------------------------------------------------------------

TEST(Tunnels, TurnsInsideAndJustAfterAreSaidBeforeIt) {
  // Into a tunnel, turn right at its end, 300 m later turn left.
  chain c = makeChain({{0, 500, LINK_TUNNEL}, {90, 300}, {-90, 300}});
  buildChain(c, "tunnel");
  EXPECT_EQ(codes(seg(0).command),
            (std::vector<int32_t>{MC_TUNELE_GIRIYORSUNUZ, MC_TUNELDE, MC_SAGA_DONUN, MC_TUNELDEN_SONRA, MC_SOLA_DONUN}));
  EXPECT_TRUE(codes(seg(1).command).empty());
  EXPECT_TRUE(codes(seg(2).command).empty());
  // The alerts keep each junction's own manoeuvre.
  EXPECT_EQ(codes(seg(1).alertCommand), (std::vector<int32_t>{MC_SAGA_DONUN}));
  EXPECT_EQ(codes(seg(2).alertCommand), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

TEST(Tunnels, AManoeuvreFarAfterTheTunnelStaysWhereItIs) {
  chain c = makeChain({{0, 500, LINK_TUNNEL}, {0, 600}, {-90, 300}});
  buildChain(c, "tunnel-far");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_TUNELE_GIRIYORSUNUZ}));
  EXPECT_EQ(codes(seg(2).command), (std::vector<int32_t>{MC_SOLA_DONUN}));
}

TEST(Tunnels, TwoTunnelsInARowAreBothAnnounced) {
  // Tunnel, 100 m of open road, a second tunnel, then open road to the target.
  chain c = makeChain({{0, 400, LINK_TUNNEL}, {0, 100}, {0, 400, LINK_TUNNEL}, {0, 300}, {0, 300}});
  buildChain(c, "tunnels");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_TUNELE_GIRIYORSUNUZ}));
  EXPECT_EQ(codes(seg(2).command), (std::vector<int32_t>{MC_TUNELE_GIRIYORSUNUZ}));
}

TEST(Tunnels, ConsecutiveTunnelPiecesAreOneTunnel) {
  // Two tunnel roads back to back, a right turn between them and one at the end.
  chain c = makeChain({{0, 400, LINK_TUNNEL}, {90, 400, LINK_TUNNEL}, {90, 300}, {0, 300}});
  buildChain(c, "tunnel-pieces");
  EXPECT_EQ(codes(seg(0).command), (std::vector<int32_t>{MC_TUNELE_GIRIYORSUNUZ, MC_TUNELDE, MC_SAGA_DONUN,
                                                         MC_SONRA, MC_SAGA_DONUN}));
  EXPECT_TRUE(codes(seg(1).command).empty());
  EXPECT_TRUE(codes(seg(2).command).empty());
}

}  // namespace
