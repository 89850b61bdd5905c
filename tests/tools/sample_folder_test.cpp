// The sample province the build generates (build/sample): it loads cleanly, every tree
// answers, the counts mapgen printed are what the store decodes, the graph is
// consistent, and it holds every feature the route, guidance and search tests use.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/tools/mapgen_testkit.h"

namespace {

class SampleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::capture_log();
    mapfiles::load_for_tests(mgtest::sample_dir().c_str());
  }
};

struct tree {
  const char* name;
  const treedescriptor* t;
};

std::vector<tree> every_tree() {
  std::vector<tree> out;
  static const char* const nn[8] = {"network0", "network1", "network2", "network3",
                                    "network4", "network5", "network6", "network7"};
  for (int k = 0; k < 8; ++k) out.push_back({nn[k], &network[k]});
  static const char* const sn[6] = {"snetwork0", "snetwork1", "snetwork2", "snetwork3", "snetwork4", "snetwork5"};
  for (int k = 0; k < 6; ++k) out.push_back({sn[k], &snetwork[k]});
  out.push_back({"xnetwork0", &xnetwork[0]});
  out.push_back({"xnetwork1", &xnetwork[1]});
  out.push_back({"xnetwork_extreme0", &xnetwork_extreme[0]});
  out.push_back({"xnetwork_extreme1", &xnetwork_extreme[1]});
  static const char* const rn[5] = {"region0", "region1", "region2", "region3", "region4"};
  static const char* const on[5] = {"orderPolygon0", "orderPolygon1", "orderPolygon2", "orderPolygon3", "orderPolygon4"};
  for (int k = 0; k < 5; ++k) out.push_back({rn[k], &region[k]});
  for (int k = 0; k < 5; ++k) out.push_back({on[k], &orderPolygon[k]});
  static const char* const ln[3] = {"orderLabel0", "orderLabel1", "orderLabel2"};
  for (int k = 0; k < 3; ++k) out.push_back({ln[k], &orderLabel[k]});
  out.push_back({"poi", &poi});
  out.push_back({"building", &building});
  out.push_back({"r2", &r2});
  out.push_back({"r3", &r3});
  return out;
}

TEST_F(SampleFolder, LoadsWithNoErrorLine) {
  EXPECT_TRUE(mgtest::only_load_lines(testkit::log_lines()));
  for (const std::string& l : testkit::log_lines())
    if (l != "Building loaded " && l != "Network loaded ") ADD_FAILURE() << "logged: " << l;
  EXPECT_EQ(global_is_building_file_exists, 1);
}

TEST_F(SampleFolder, EveryTreeAnswers) {
  for (const tree& t : every_tree()) {
    EXPECT_GE(t.t->depth, 2) << t.name;
    EXPECT_LE(t.t->depth, 7) << t.name;
    EXPECT_FALSE(mgtest::query(*t.t).empty()) << t.name << " returns nothing";
  }
  EXPECT_GT(densityMapSize, 0u);
  EXPECT_GT(numberOfOrderItem, 81);
}

TEST_F(SampleFolder, PrintedCountsEqualDecodedCounts) {
  std::map<std::string, long long> printed =
      mgtest::printed_counts(testkit::read_file(std::string(KARVON_BUILD_DIR) + "/sample.log"));
  std::map<std::string, long long> decoded = mgtest::decoded_counts(mgtest::sample_dir());
  ASSERT_FALSE(printed.empty()) << "no summary in build/sample.log";
  for (const auto& [name, value] : decoded) {
    ASSERT_TRUE(printed.count(name)) << name << " not printed";
    EXPECT_EQ(printed[name], value) << name;
  }
  EXPECT_EQ(printed.size(), decoded.size());
  // summary.txt holds the same lines.
  EXPECT_EQ(mgtest::printed_counts("mapgen summary of x\n" + testkit::read_file(mgtest::sample_dir() + "summary.txt")),
            printed);
}

TEST_F(SampleFolder, GraphIsConsistent) {
  std::vector<std::string> problems = mgtest::graph_problems();
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// ---- the features the later tests rely on ----------------------------------------------

struct link_facts {
  std::set<int> types, accessFlags, frcs;
  int maxLinks = 0;
  int32_t nodeWith8 = -1;
};

link_facts collect_links() {
  link_facts f;
  for (int32_t id = 0; id < numberOfNodes(); ++id) {
    linkset ls = getLink(id);
    if (ls.count > f.maxLinks) f.maxLinks = ls.count;
    if (ls.count == 8) f.nodeWith8 = id;
    for (int j = 0; j < ls.count; ++j) {
      f.types.insert(ls.type[j]);
      f.frcs.insert(ls.frc[j]);
      f.accessFlags.insert(ls.isTollRoad[j] | ls.isRestrictedRoad[j] << 1 | ls.isFerryRoad[j] << 2);
    }
  }
  return f;
}

TEST_F(SampleFolder, HoldsEveryRoadClassLinkTypeAndAccessCode) {
  link_facts f = collect_links();
  EXPECT_EQ(f.frcs, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(f.types, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  // none, toll, restricted, toll and ferry
  EXPECT_EQ(f.accessFlags, (std::set<int>{0, 1, 2, 5}));
  EXPECT_EQ(f.maxLinks, 8);
  // The node with eight links is the starting view's square.
  noderecord n = getNode(f.nodeWith8);
  EXPECT_EQ(n.x, 3648504.0f);
  EXPECT_EQ(n.y, 4851397.0f);
}

TEST_F(SampleFolder, HoldsEveryDirectionCodeParallelRoadsAndBothBanKinds) {
  std::vector<std::string> ignored;
  std::map<int32_t, mgtest::roadinfo> roads = mgtest::all_roads(&ignored);
  std::set<int> directions;
  std::map<std::pair<int32_t, int32_t>, int> pairs;
  int restricted = 0;
  for (const auto& [p, r] : roads) {
    directions.insert(r.head.direction);
    pairs[{std::min(r.head.fromNode, r.head.toNode), std::max(r.head.fromNode, r.head.toNode)}]++;
    restricted += r.head.restricted;
  }
  EXPECT_EQ(directions, (std::set<int>{1, 2, 3, 4}));
  EXPECT_GT(restricted, 0);
  int parallel = 0;
  for (const auto& [k, n] : pairs) parallel += n >= 2;
  EXPECT_GE(parallel, 1);
  // Bans sit at junctions: their middle nodes have at least three links.
  ASSERT_FALSE(mgtest::distinct(r2).empty());
  ASSERT_FALSE(mgtest::distinct(r3).empty());
  for (int32_t p : mgtest::distinct(r2)) EXPECT_GE(getLink(readR2(p).B).count, 3);
  for (int32_t p : mgtest::distinct(r3)) {
    restriction3 r = readR3(p);
    EXPECT_GE(getLink(r.B).count, 3);
    EXPECT_GE(getLink(r.C).count, 2);
  }
}

TEST_F(SampleFolder, RoundaboutHasFiveExitsAndTunnelsComeInARow) {
  // Exits: nodes a ring link arrives at that also have a link off the ring.
  std::set<int32_t> ringTargets;
  for (int32_t id = 0; id < numberOfNodes(); ++id) {
    linkset ls = getLink(id);
    for (int j = 0; j < ls.count; ++j)
      if (ls.type[j] == LINK_ROUNDABOUT) ringTargets.insert(ls.node[j]);
  }
  int exits = 0;
  for (int32_t id : ringTargets) {
    linkset ls = getLink(id);
    for (int j = 0; j < ls.count; ++j)
      if (ls.type[j] != LINK_ROUNDABOUT) {
        ++exits;
        break;
      }
  }
  EXPECT_GE(exits, 5);
  // Tunnel, at most 399 m of open road, tunnel again.
  bool inARow = false;
  for (int32_t id = 0; id < numberOfNodes() && !inARow; ++id) {
    linkset a = getLink(id);
    for (int j = 0; j < a.count && !inARow; ++j) {
      if (a.type[j] != LINK_TUNNEL) continue;
      linkset b = getLink(a.node[j]);
      for (int k = 0; k < b.count && !inARow; ++k) {
        if (b.type[k] == LINK_TUNNEL || b.node[k] == id || b.length[k] > 399) continue;
        linkset c = getLink(b.node[k]);
        for (int l = 0; l < c.count; ++l)
          if (c.type[l] == LINK_TUNNEL && c.node[l] != a.node[j]) inARow = true;
      }
    }
  }
  EXPECT_TRUE(inARow);
}

std::string all_names(int file) {
  std::string bytes;
  for (int32_t i = 0; i < numberOfNameIndexItems(file); ++i) {
    namerecordview v = readNameRecordView(file, readNameIndexEntry(file, i).nameOffset);
    bytes.append(reinterpret_cast<const char*>(v.text), static_cast<size_t>(v.length));
    bytes.push_back('\n');
  }
  return bytes;
}

TEST_F(SampleFolder, NamesUseEveryTurkishLetterCircumflexesAndSharedNames) {
  std::string names = all_names(NAME_FILE_NETWORK) + all_names(NAME_FILE_POI);
  // C, G, O, U, I, S with their marks, both cases, and the circumflex letters.
  const unsigned char letters[] = {0xC7, 0xE7, 0xD0, 0xF0, 0xD6, 0xF6, 0xDC, 0xFC, 0xDD, 0xFD,
                                   0xDE, 0xFE, 0xC2, 0xE2, 0xCE, 0xEE, 0xDB, 0xFB, 'I',  'i'};
  for (unsigned char c : letters) EXPECT_NE(names.find(static_cast<char>(c)), std::string::npos) << std::hex << int(c);
  // Names borne by several roads and by several POIs.
  for (int file : {NAME_FILE_NETWORK, NAME_FILE_POI}) {
    int shared = 0;
    for (int32_t i = 0; i < numberOfNameIndexItems(file); ++i)
      shared += readNameRecordView(file, readNameIndexEntry(file, i).nameOffset).pointerCount >= 2;
    EXPECT_GE(shared, 3) << "file " << file;
  }
  // A road name of the examples, stored in Windows-1254.
  EXPECT_NE(names.find("Atat\xFCrk Bulvar\xFD\n"), std::string::npos);
  EXPECT_NE(names.find("\xDDn\xF6n\xFC Caddesi\n"), std::string::npos);
  EXPECT_NE(names.find("\xC7i\xE7" "ek Sokak\n"), std::string::npos);
}

TEST_F(SampleFolder, RoadsLieInNeighbourhoodsOfBothProvinces) {
  std::vector<std::string> ignored;
  std::map<int32_t, mgtest::roadinfo> roads = mgtest::all_roads(&ignored);
  std::set<int32_t> provinces;
  for (const auto& [p, r] : roads) {
    orderitem u = readOrderItem(r.head.unit);
    EXPECT_GT(u.parent, 81) << "road " << p << " is not in a neighbourhood or village";
    EXPECT_LE(u.grandparent, 81);
    provinces.insert(u.grandparent);
    freeOrderItem(&u);
  }
  EXPECT_EQ(provinces, (std::set<int32_t>{6, 71}));
  orderitem k = readOrderItem(100);  // Kizilay Mahallesi
  EXPECT_STREQ(k.name.text, "K\xFDz\xFDlay Mahallesi");
  EXPECT_STREQ(k.parentName.text, "\xC7" "ankaya");
  EXPECT_STREQ(k.grandparentName.text, "Ankara");
  freeOrderItem(&k);
  orderitemsimple kk = readOrderItemSimple(71);
  EXPECT_STREQ(kk.name.text, "K\xFDr\xFDkkale");
  EXPECT_EQ(kk.level, 0);
  free(kk.name.text);
}

TEST_F(SampleFolder, HoldsSeveralPoiCategoriesBuildingHeightsAndLandUseClasses) {
  std::set<int> categories, heights, classes;
  for (int32_t p : mgtest::distinct(poi)) categories.insert(readPoi(p).category);
  for (int32_t p : mgtest::distinct(building)) {
    buildingrecord b = readBuilding(p);
    heights.insert(b.height);
    // Footprints arrive closed.
    ASSERT_GE(b.footprint.used, 4);
    EXPECT_EQ(b.footprint.array[0].x, b.footprint.array[b.footprint.used - 1].x);
    EXPECT_EQ(b.footprint.array[0].y, b.footprint.array[b.footprint.used - 1].y);
    _geometry_free(&b.footprint);
  }
  for (int k = 0; k < 5; ++k)
    for (int32_t p : mgtest::distinct(region[k])) {
      regionrecord r = readRegion(p);
      classes.insert(r.landuse);
      _geometry_free(&r.ring);
    }
  EXPECT_GE(categories.size(), 10u);
  EXPECT_GE(heights.size(), 5u);
  EXPECT_GE(classes.size(), 5u);
}

}  // namespace
