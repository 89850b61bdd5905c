// Round trips through the map writer and the store's decoders, for every record kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/graph.h"
#include "mapdata/mapfiles.h"
#include "mapdata/namefold.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "mapdata/tables.h"
#include "mapdata/units.h"
#include "tests/common/testkit.h"
#include "tests/tools/mapgen_testkit.h"
#include "tools/mapwriter/mapwriter.h"

using mapwriter::ipoint;
using mgtest::EVERYWHERE;
using mgtest::query;

namespace {

// Base point for most tests. Both numbers stay below 2 to the power 24, so a float holds them and
// nearby points exactly and the tests can compare with equality. They are also 650 and 930 times
// 5000, the corner of the grid in the density test.
constexpr int32_t X0 = 3250000, Y0 = 4650000;

// Writes the folder and loads it as start-up does.
mapwriter::result writeAndLoad(const mapwriter::mapinput& in, const std::string& name,
                               mapwriter::options opt = {}) {
  mapwriter::result res;
  std::string error;
  std::string dir = testkit::temp_dir(name) + "/";
  // An ASSERT macro cannot be used in a function that returns a value, so a failed write is
  // recorded and the load still runs.
  EXPECT_TRUE(mapwriter::writeDataFolder(in, dir, opt, &res, &error)) << error;
  // Loading replaces the store's global state, so the decoders called in a test read the folder
  // written last.
  mapfiles::load_for_tests(dir.c_str());
  return res;
}

// Takes over the geometry and frees it, so the caller must not use it afterwards. The coordinates
// are whole numbers that a float holds exactly, so the casts lose nothing.
std::vector<ipoint> decoded(geometry g) {
  std::vector<ipoint> out;
  for (int32_t i = 0; i < g.used; ++i) {
    out.push_back(ipoint{static_cast<int32_t>(g.array[i].x), static_cast<int32_t>(g.array[i].y)});
  }
  _geometry_free(&g);
  return out;
}

// Copies the text and frees it; the caller's string must not be read after this call. A null text
// comes back as an empty string, so a test that cares about the difference has to look at the
// pointer first.
std::string text(string s) {
  std::string out = s.text ? std::string(s.text) : std::string();
  free(s.text);
  return out;
}

// Gives a nameless road of class 3 unless told otherwise. Fields not set here keep the writer's
// defaults, which include links in both directions.
mapwriter::road makeRoad(std::vector<ipoint> pts, int cls = 3, std::string name = "") {
  mapwriter::road r;
  r.points = std::move(pts);
  r.roadClass = cls;
  r.name = std::move(name);
  return r;
}

}  // namespace

TEST(WriterRoads, SmallestEncodingAndExactPoints) {
  struct deltacase {
    int32_t d;
    int32_t encoding;
  };
  // The pairs sit on both sides of each limit: encoding 0 holds steps from -128 to 127, 1 from
  // -2048 to 2047, 2 from -32768 to 32767 and 3 from -524288 to 524287.
  const deltacase cases[] = {{0, 0},      {127, 0},     {-128, 0},    {128, 1},     {-129, 1},
                             {2047, 1},   {-2048, 1},   {2048, 2},    {32767, 2},   {-32768, 2},
                             {32768, 3},  {-32769, 3},  {524287, 3},  {-524288, 3}};
  mapwriter::mapinput in;
  for (const deltacase& c : cases) {
    // The large delta on y only: both axes decide the encoding.
    const int32_t x = X0 + 10 * static_cast<int32_t>(in.roads.size());
    // The start lies 600000 above Y0, so even the step of -524288 ends 75712 above it. The second
    // step is 0 on y, which shows that the largest step in a road picks the encoding for the whole
    // record.
    in.roads.push_back(makeRoad({{x, Y0 + 600000}, {x + 1, Y0 + 600000 + c.d}, {x + 2, Y0 + 600000 + c.d}}));
  }
  mapwriter::result res = writeAndLoad(in, "encodings");
  // One record for each road is expected, since none is long enough to be split; the loop below
  // relies on equal indexes.
  ASSERT_EQ(res.roadRecords.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& rec = res.roadRecords[i];
    EXPECT_EQ(rec.encoding, cases[i].encoding) << cases[i].d;
    roadheader h;
    ASSERT_EQ(readNetworkHeader(rec.position, &h), 1);
    EXPECT_EQ(h.encoding, cases[i].encoding) << cases[i].d;
    EXPECT_EQ(decoded(readGeometry_v2(rec.position)), in.roads[i].points) << cases[i].d;
  }
  std::string error;
  std::vector<uint8_t> out;
  // One past the largest step the widest encoding can hold. The record is refused, and the message
  // names the limit.
  EXPECT_FALSE(mapwriter::encodeRoadRecord({{{X0, Y0}, {X0 + 524288, Y0}}}, &out, &error));
  EXPECT_NE(error.find("524287"), std::string::npos);
}

TEST(WriterRoads, HeaderFieldsNamesAndTrees) {
  mapwriter::mapinput in;
  for (int cls = 0; cls < 8; ++cls) {
    // Roads start 1000 apart and are 500 long, so their boxes do not touch. Even classes get a
    // name and odd ones none.
    mapwriter::road r = makeRoad({{X0 + 1000 * cls, Y0}, {X0 + 1000 * cls + 500, Y0 + 20}}, cls,
                                 cls % 2 ? "" : "YOL " + std::to_string(cls));
    // The class number doubles as the direction, which tests that each value from 0 to 7 is stored
    // unchanged, whether or not it is a meaningful code.
    r.direction = cls;
    r.restricted = cls == 5;
    r.unit = 100 + cls;
    in.roads.push_back(r);
  }
  mapwriter::result res = writeAndLoad(in, "roadfields");
  for (int cls = 0; cls < 8; ++cls) {
    int32_t pos = res.roadPositions[cls][0];
    EXPECT_EQ(query(network[cls]), std::vector<int32_t>{pos}) << cls;
    EXPECT_EQ(network[cls].kind, 1);
    roadheader h;
    ASSERT_EQ(readNetworkHeader(pos, &h), 1);
    EXPECT_EQ(h.direction, cls);
    EXPECT_EQ(h.restricted, cls == 5 ? 1 : 0);
    EXPECT_EQ(readParentOfNetwork(pos), 100 + cls);
    // The direction sits in the low three bits and the restricted flag adds 8, so the road of
    // class 5 gives 13.
    EXPECT_EQ(readDirectionFlow(pos), cls | (cls == 5 ? 8 : 0));
    EXPECT_EQ(h.named, cls % 2 ? 0 : 1);
    string name = readNameFromFeature_v2(pos);
    if (cls % 2) {
      // A road without a name yields a null text, not an empty one.
      EXPECT_EQ(name.text, nullptr);
    } else {
      // "YOL 2" has five characters, so this length does not include the closing zero, unlike the
      // lengths of point of interest and unit names in the tests below.
      EXPECT_EQ(name.len, 5);
      EXPECT_EQ(text(name), "YOL " + std::to_string(cls));
    }
    point first = readFirstPointOfNetwork(pos);
    EXPECT_EQ(first.x, static_cast<float>(X0 + 1000 * cls));
  }
  // A box around one road finds it alone.
  EXPECT_EQ(query(network[2], {X0 + 2100, Y0 + 1, X0 + 2200, Y0 + 19}),
            std::vector<int32_t>{res.roadPositions[2][0]});
  // The road of class 2 spans X0 + 2000 to X0 + 2500, so this box lies just to its right.
  EXPECT_EQ(query(network[2], {X0 + 2600, Y0 + 1, X0 + 2700, Y0 + 19}), std::vector<int32_t>{});
}

TEST(WriterRoads, LongRoadsAreSplitAndStayConnected) {
  mapwriter::mapinput in;
  std::vector<ipoint> pts;
  // The y values repeat every seven points, so a point lost or moved at a joint shows up when the
  // joined list is compared with the input.
  for (int i = 0; i < 2500; ++i) pts.push_back({X0 + 10 * i, Y0 + (i % 7) * 3});
  in.roads.push_back(makeRoad(pts, 4, "UZUN YOL"));
  mapwriter::result res = writeAndLoad(in, "split");
  ASSERT_EQ(res.roadPositions[0].size(), 3u);  // 1023 + 1022 + 457 points, shared ends
  std::vector<ipoint> joined;
  int32_t previousTo = -1;
  for (int32_t pos : res.roadPositions[0]) {
    auto part = decoded(readGeometry_v2(pos));
    ASSERT_LE(part.size(), 1023u);
    if (!joined.empty()) {
      // Neighbouring parts share one point and one node. The shared point is removed before the
      // next part is appended; otherwise the joined list would have 2502 points instead of 2500.
      EXPECT_EQ(part.front(), joined.back());
      EXPECT_EQ(readFromNodeOfNetwork(pos), previousTo);
      joined.pop_back();
    }
    joined.insert(joined.end(), part.begin(), part.end());
    // Kept for the next part, which must begin at this node. The first part has nothing to compare
    // with, so the starting value -1 is not used.
    previousTo = readToNodeOfNetwork(pos);
  }
  EXPECT_EQ(joined, pts);
  // Every part bears the name.
  namerecordview v = readNameRecordView(NAME_FILE_NETWORK, res.roadNameOffsets.at("UZUN YOL"));
  ASSERT_EQ(v.valid, 1);
  ASSERT_EQ(v.pointerCount, 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(nameRecordPointer(v, k), res.roadPositions[0][k]);
}

TEST(WriterGraph, LinksMatchTheRoads) {
  // A small cross: four roads meeting at the centre, one of them one-way, plus a
  // ferry road with toll and a restricted service road.
  mapwriter::mapinput in;
  // The centre and its four neighbours to the east, north, west and south. No two are equal, so
  // each one becomes a node of its own.
  const ipoint c{X0, Y0}, e{X0 + 300, Y0}, n{X0, Y0 + 400}, w{X0 - 250, Y0 + 10}, s{X0 + 5, Y0 - 700};
  in.roads.push_back(makeRoad({c, {X0 + 100, Y0 + 50}, e}, 2, "DOGU"));
  in.roads.push_back(makeRoad({c, n}, 3));
  mapwriter::road oneWay = makeRoad({w, c}, 4);
  // The links follow linkForward and linkBackward, while direction is just stored in the record.
  // Neither is derived from the other, so a one-way road has to set both.
  oneWay.linkBackward = false;
  oneWay.direction = 3;
  in.roads.push_back(oneWay);
  mapwriter::road ferry = makeRoad({c, s}, 1);
  // Access 3 must come back as toll and ferry together, 2 as restricted, and 1 as toll alone.
  ferry.access = 3;
  ferry.speedClass = 137;
  ferry.linkType = 6;
  // A value of 0 or more is written into the links in place of the road class; 17 is outside 0 to
  // 7, so it cannot be mistaken for the class.
  ferry.frc = 17;
  in.roads.push_back(ferry);
  mapwriter::road service = makeRoad({e, n}, 7);
  service.access = 2;
  service.linkType = 3;
  service.linkForward = false;
  in.roads.push_back(service);
  mapwriter::result res = writeAndLoad(in, "graph");

  ASSERT_EQ(res.nodes.size(), 5u);  // c, e, n, w, s: shared ends become one node
  ASSERT_EQ(numberOfNodes(), 5);
  for (size_t id = 0; id < res.nodes.size(); ++id) {
    noderecord nd = getNode(static_cast<int32_t>(id));
    EXPECT_EQ(nd.x, static_cast<float>(res.nodes[id].x));
    EXPECT_EQ(nd.y, static_cast<float>(res.nodes[id].y));
  }
  // Every written link appears exactly once at its node, and nothing else does.
  size_t total = 0;
  for (const auto& rec : res.roadRecords) {
    const mapwriter::road& r = in.roads[static_cast<size_t>(rec.road)];
    // The record must carry the writer's rounded length, the same number the links are checked
    // against below.
    EXPECT_EQ(rec.length, mapwriter::roundedLength(r.points));
    navfeature nav = readnav_v2(rec.position);
    EXPECT_EQ(nav.fromNode, rec.fromNode);
    EXPECT_EQ(nav.toNode, rec.toNode);
    EXPECT_EQ(nav.direction, r.direction);
    EXPECT_EQ(nav.fromX, static_cast<float>(r.points.front().x));
    EXPECT_EQ(nav.toY, static_cast<float>(r.points.back().y));
    // Searches the links of one node for those with this road and this target, checks each field
    // of a match and asks for exactly one match. A link missing at the node and a link written
    // twice both fail.
    auto expectLink = [&](int32_t at, int32_t target) {
      linkset l = getLink(at);
      int found = 0;
      for (int j = 0; j < l.count; ++j) {
        if (l.featurePointer[j] != rec.position || l.node[j] != target) continue;
        ++found;
        EXPECT_EQ(l.length[j], rec.length);
        EXPECT_EQ(l.frc[j], r.frc >= 0 ? r.frc : r.roadClass);
        EXPECT_EQ(l.type[j], r.linkType);
        EXPECT_EQ(l.speedLimit[j], speedLimEnum[r.speedClass]);
        EXPECT_EQ(l.averageSpeed[j], avgSpeedEnum[r.speedClass]);
        EXPECT_EQ(l.isTollRoad[j], r.access == 1 || r.access == 3);
        EXPECT_EQ(l.isRestrictedRoad[j], r.access == 2);
        EXPECT_EQ(l.isFerryRoad[j], r.access == 3);
        // A link carries the position of the node it leads to, not of the node it leaves.
        EXPECT_EQ(l.points[j].x, static_cast<float>(res.nodes[static_cast<size_t>(target)].x));
      }
      EXPECT_EQ(found, 1) << "road " << rec.road << " at node " << at;
    };
    if (r.linkForward) {
      expectLink(rec.fromNode, rec.toNode);
      ++total;
    }
    if (r.linkBackward) {
      expectLink(rec.toNode, rec.fromNode);
      ++total;
    }
  }
  // Equal totals rule out links that belong to no road. Here both are 8: two each for the first,
  // second and ferry roads, and one each for the one-way and service roads.
  size_t counted = 0;
  for (int32_t id = 0; id < numberOfNodes(); ++id) counted += static_cast<size_t>(getLink(id).count);
  EXPECT_EQ(counted, total);
  // The centre is node 0 because it is the first point of the first road.
  EXPECT_EQ(getLink(0).count, 3);  // the centre: east, north, south out; west is one-way in
}

TEST(WriterGraph, ExplicitNodesAndTooManyLinks) {
  mapwriter::mapinput in;
  in.nodes = {{X0, Y0}, {X0 + 50, Y0 + 50}};
  // Both ends lie one unit away from the given nodes. With fromNode and toNode set, the ends are
  // not matched by position, so the node count stays at 2.
  mapwriter::road r = makeRoad({{X0 + 1, Y0}, {X0 + 49, Y0 + 50}});
  r.fromNode = 0;
  r.toNode = 1;
  in.roads.push_back(r);
  mapwriter::result res = writeAndLoad(in, "explicit");
  EXPECT_EQ(res.nodes.size(), 2u);
  // Position 0 is the first and only road record of this folder.
  EXPECT_EQ(readFromNodeOfNetwork(0), 0);
  EXPECT_EQ(readToNodeOfNetwork(0), 1);

  mapwriter::mapinput star;
  // Nine two-way roads share their first point, so that node would need nine links.
  for (int k = 0; k < 9; ++k) star.roads.push_back(makeRoad({{X0, Y0}, {X0 + 10 * (k + 1), Y0 + 7}}));
  mapwriter::datafolder files;
  std::string error;
  EXPECT_FALSE(mapwriter::buildDataFolder(star, {}, &files, nullptr, &error));
  EXPECT_NE(error.find("more than 8"), std::string::npos) << error;
  mapwriter::mapinput wild;
  wild.roads.push_back(makeRoad({{100, 100}, {200, 200}}));  // west of the packed origin
  EXPECT_FALSE(mapwriter::buildDataFolder(wild, {}, &files, nullptr, &error));
  EXPECT_NE(error.find("packed coordinate range"), std::string::npos) << error;
}

TEST(WriterNames, SortedFoldedIndexWithEachNameOnce) {
  mapwriter::mapinput in;
  // The literals are split after a hex escape because the compiler would otherwise read a
  // following letter such as A or E as another hex digit.
  const std::vector<std::string> names = {"\xC7" "ANKAYA CD", "cankaya cd", "ZAFER SK", "ABC", "AB",
                                          "\xDD" "NON\xDC" " BUL", "ZAFER SK", "ab", "\xFE" "EH\xDD" "T"};
  for (size_t i = 0; i < names.size(); ++i) {
    mapwriter::road r = makeRoad({{X0 + 100 * static_cast<int32_t>(i), Y0}, {X0 + 100 * static_cast<int32_t>(i) + 50, Y0}}, 5, names[i]);
    // One name is made unsearchable so that the flag in its index entry can be told from the
    // others.
    r.searchable = names[i] != "ab";
    in.roads.push_back(r);
  }
  mapwriter::result res = writeAndLoad(in, "names");
  std::set<std::string> distinct(names.begin(), names.end());
  // Nine names are given and "ZAFER SK" occurs twice, so eight entries are expected. Names that
  // differ only in case or accents remain separate entries.
  ASSERT_EQ(numberOfNetworkNameIndexItem, static_cast<int32_t>(distinct.size()));
  std::vector<std::string> seen;
  for (int32_t i = 0; i < numberOfNetworkNameIndexItem; ++i) {
    nameindexentry e = readNameIndexEntry(NAME_FILE_NETWORK, i);
    ASSERT_EQ(e.valid, 1);
    std::string name = text(readName_v2(e.nameOffset));
    EXPECT_EQ(e.searchable, name == "ab" ? 0 : 1) << name;
    if (!seen.empty()) {
      const std::string& prev = seen.back();
      // Less or equal, because neighbours such as "AB" and "ab" fold to the same text.
      EXPECT_LE(compareFoldedNames(reinterpret_cast<const uint8_t*>(prev.data()), static_cast<int32_t>(prev.size()),
                                   reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size())),
                0)
          << prev << " before " << name;
    }
    seen.push_back(name);
    // The reverse pointers are the records that bear the name.
    namerecordview v = readNameRecordView(NAME_FILE_NETWORK, e.nameOffset);
    ASSERT_EQ(v.valid, 1);
    std::vector<int32_t> expected;
    for (size_t k = 0; k < names.size(); ++k) {
      // Bearers are expected in input order; for "ZAFER SK" these are roads 2 and 6.
      if (names[k] == name) expected.push_back(res.roadPositions[k][0]);
    }
    std::vector<int32_t> got;
    for (int32_t k = 0; k < v.pointerCount; ++k) got.push_back(nameRecordPointer(v, k));
    EXPECT_EQ(got, expected) << name;
  }
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), distinct);
  // The writer's own list must agree with what the store decodes, in the same order.
  EXPECT_EQ(seen, res.roadNameIndex);
  // Folded order: "AB" < "ab"? They fold alike and keep their raw order; "ab" < "abc".
  auto at = [&](const std::string& n) { return std::find(seen.begin(), seen.end(), n) - seen.begin(); };
  EXPECT_LT(at("AB"), at("ABC"));
  EXPECT_LT(at("ab"), at("ABC"));
  EXPECT_LT(at("\xC7" "ANKAYA CD"), at("\xDD" "NON\xDC" " BUL"));  // c < i
  EXPECT_LT(at("\xFE" "EH\xDD" "T"), at("ZAFER SK"));              // s < z
}

TEST(WriterPois, RecordsNamesAndTree) {
  mapwriter::mapinput in;
  in.pois.push_back({X0, Y0, "ECZANE", true, 5, 200});
  in.pois.push_back({X0 + 100, Y0 + 100, "", true, 9, 201});
  // The largest values for the x coordinate, the category and the unit number, with the smallest
  // y, so that a field cut short would show.
  in.pois.push_back({16777215, 0, "ECZANE", false, 255, 65535});
  in.pois.push_back({X0 + 50, Y0 + 50, "OKUL", true, 3, 0});
  mapwriter::result res = writeAndLoad(in, "pois");
  for (size_t i = 0; i < in.pois.size(); ++i) {
    int32_t pos = res.poiPositions[i];
    // Records take 16 bytes each and follow the input order.
    EXPECT_EQ(pos, static_cast<int32_t>(16 * i));
    poirecord p = readPoi(pos);
    EXPECT_EQ(p.x, static_cast<float>(in.pois[i].x));
    EXPECT_EQ(p.y, static_cast<float>(in.pois[i].y));
    EXPECT_EQ(p.category, in.pois[i].category);
    EXPECT_EQ(p.unit, in.pois[i].unit);
    EXPECT_EQ(readLocationOfPoi(pos).x, p.x);
    string name = readPoiName(static_cast<int32_t>(readPoiNameOffset(pos)));
    // The length includes the closing zero, so an empty name has length 1.
    EXPECT_EQ(name.len, static_cast<int32_t>(in.pois[i].name.size()) + 1);
    EXPECT_EQ(text(name), in.pois[i].name);
    EXPECT_EQ(text(readPoiNameFromFeature(pos)), in.pois[i].name);
  }
  // The empty name has a record but no index entry; ECZANE is listed once, borne twice.
  ASSERT_EQ(numberOfPoiNameIndexItem, 2);
  namerecordview v = readNameRecordView(NAME_FILE_POI, res.poiNameOffsets.at("ECZANE"));
  ASSERT_EQ(v.pointerCount, 2);
  // The second bearer is the third record, at 2 times 16.
  EXPECT_EQ(nameRecordPointer(v, 1), 32);
  // Entry 0 is ECZANE, which sorts before OKUL. Its second bearer is not searchable, yet the flag
  // is set.
  EXPECT_EQ(readNameIndexEntry(NAME_FILE_POI, 0).searchable, 1);  // one bearer is searchable
  // One leaf holds all four: a query that meets its box gets every entry of it.
  EXPECT_EQ(query(poi, {X0 + 49, Y0 + 49, X0 + 51, Y0 + 51}).size(), 4u);
  // The leaf's box reaches far to the east because of the point at x 16777215, but its highest y
  // is Y0 + 100. This box begins at Y0 + 200, so it misses the leaf.
  EXPECT_EQ(query(poi, {X0 + 200, Y0 + 200, X0 + 300, Y0 + 300}), std::vector<int32_t>{});
  EXPECT_EQ(query(poi).size(), 4u);
}

TEST(WriterAreas, BuildingsRegionsAdministrativeAreas) {
  mapwriter::mapinput in;
  // The first point is repeated at the end, and the decoders are expected to give it back that
  // way.
  const std::vector<ipoint> ring = {{X0, Y0}, {X0 + 40, Y0}, {X0 + 40, Y0 + 3000}, {X0, Y0 + 3000}, {X0, Y0}};
  for (int h : {15, 16, 17, 45, 0, 2000}) in.buildings.push_back({ring, h});
  for (int k = 0; k < 5; ++k) {
    in.regions.push_back({ring, k, 31 - k});
    // The polygons go into the trees in reverse order, so polygon k is held by tree 4 - k; the
    // first one is looked up in tree 4 below.
    in.orderPolygons.push_back({ring, 4 - k, 0});
  }
  std::vector<ipoint> big;
  // 16383 points is the largest ring that fits, as the last check shows. The y values jump by
  // 200000 between neighbours, so large steps are covered as well.
  for (int i = 0; i < 16383; ++i) big.push_back({X0 + i, Y0 + (i % 2) * 200000});
  in.orderPolygons.push_back({big, 0, 0});
  mapwriter::result res = writeAndLoad(in, "areas");
  // Heights come back in steps of 3 from 15: 16 falls in class 0 and reads 15, 17 rounds up to
  // class 1 and reads 18. 0 is raised to class 0, and 2000 is cut to class 255, which reads 15 +
  // 765 = 780.
  const int heights[] = {15, 15, 18, 45, 15, 780};  // classes round((h - 15) / 3) in 0..255
  for (size_t i = 0; i < in.buildings.size(); ++i) {
    buildingrecord b = readBuilding(res.buildingPositions[i]);
    EXPECT_EQ(b.height, heights[i]) << in.buildings[i].height;
    EXPECT_EQ(decoded(b.footprint), ring);
  }
  EXPECT_EQ(query(building).size(), in.buildings.size());
  for (int k = 0; k < 5; ++k) {
    regionrecord r = readRegion(res.regionPositions[k]);
    EXPECT_EQ(r.landuse, 31 - k);
    EXPECT_EQ(decoded(r.ring), ring);
    EXPECT_EQ(query(region[k]), std::vector<int32_t>{res.regionPositions[k]});
    EXPECT_EQ(decoded(readOrder(res.orderPolygonPositions[k])), ring);
  }
  EXPECT_EQ(query(orderPolygon[4]), std::vector<int32_t>{res.orderPolygonPositions[0]});
  EXPECT_EQ(decoded(readOrder(res.orderPolygonPositions[5])), big);
  // Tree 0 holds the polygon made with k = 4 and the big ring.
  EXPECT_EQ(query(orderPolygon[0]).size(), 2u);
  in.orderPolygons.back().ring.push_back({X0, Y0});  // 16384 points do not fit
  mapwriter::datafolder files;
  std::string error;
  EXPECT_FALSE(mapwriter::buildDataFolder(in, {}, &files, nullptr, &error));
}

TEST(WriterPermanent, BothRecordAreasAndLabels) {
  mapwriter::mapinput in;
  for (int k = 0; k < 6; ++k) {
    // The steps of 70000 on y are too large for 16 bits, and the last point goes back below the
    // start, so wide and negative steps are both covered.
    in.simpleRoads.push_back({{{X0 + k, Y0}, {X0 + 5000 + k, Y0 + 70000}, {X0, Y0 - 3}}, k});
  }
  in.extraSimpleRoads.push_back({{{X0, Y0}, {X0 + 9, Y0 + 9}}, 0, false});
  in.extraSimpleRoads.push_back({{{X0 + 1, Y0}, {X0 + 2, Y0}, {X0 + 3, Y0 + 1}}, 1, true});
  // A road without points still gets a record and a tree entry, and decodes to an empty list.
  in.extraSimpleRoads.push_back({{}, 1, false});
  in.labels.push_back({X0 + 10, Y0 + 20, "ANKARA", 0});
  in.labels.push_back({X0 + 30, Y0 + 40, "K", 2});
  in.roads.push_back(makeRoad({{X0, Y0}, {X0 + 10, Y0}}, 0, "SOKAK"));
  mapwriter::result res = writeAndLoad(in, "permanent");
  ASSERT_EQ(OFFSET_ORDER_LABEL_FEATURE, 64u);
  EXPECT_LT(OFFSET_PERMANENT_FEATURE, OFFSET_SIMPLE_FEATURE);
  for (int k = 0; k < 6; ++k) {
    // The positions of simplified roads count from the start of their own area, so its offset is
    // added before decoding. The extra-simple roads below are read by position alone.
    auto pts = decoded(readSimpleGeometryPattern(
        static_cast<int32_t>(OFFSET_SIMPLE_FEATURE) + res.simpleRoadPositions[k], pMap));
    EXPECT_EQ(pts, in.simpleRoads[k].points);
    EXPECT_EQ(query(snetwork[k]), std::vector<int32_t>{res.simpleRoadPositions[k]});
  }
  for (size_t i = 0; i < in.extraSimpleRoads.size(); ++i) {
    EXPECT_EQ(decoded(readExtraSimpleGeometry(res.extraSimpleRoadPositions[i])), in.extraSimpleRoads[i].points);
  }
  EXPECT_EQ(query(xnetwork[0]), std::vector<int32_t>{res.extraSimpleRoadPositions[0]});
  // The last field of the input chooses between the two groups of trees: true sends the road to
  // xnetwork_extreme, false to xnetwork, each under the same level number.
  EXPECT_EQ(query(xnetwork_extreme[1]), std::vector<int32_t>{res.extraSimpleRoadPositions[1]});
  EXPECT_EQ(query(xnetwork[1]), std::vector<int32_t>{res.extraSimpleRoadPositions[2]});
  EXPECT_EQ(query(orderLabel[2]), std::vector<int32_t>{res.labelPositions[1]});
  for (size_t i = 0; i < in.labels.size(); ++i) {
    orderlabel l = readOrderLabel(res.labelPositions[i]);
    EXPECT_EQ(text(l.text), in.labels[i].text);
    EXPECT_EQ(l.x, static_cast<float>(in.labels[i].x));
    EXPECT_EQ(l.y, static_cast<float>(in.labels[i].y));
  }
  // The labels share the road name file with the road names.
  EXPECT_EQ(text(readNameFromFeature_v2(res.roadPositions[0][0])), "SOKAK");
}

TEST(WriterUnits, SentinelGapsAndChain) {
  mapwriter::mapinput in;
  // The ids are far apart on purpose of the checks below: the table is indexed by id, so the
  // records between them exist with empty names.
  in.units.push_back({6, 0, "ANKARA", true});
  in.units.push_back({100, 6, "\xC7" "ANKAYA", true});
  in.units.push_back({5000, 100, "KIZILAY", false});
  in.units.push_back({5001, 100, "", true});
  mapwriter::result res = writeAndLoad(in, "units");
  // The highest id is 5001, and the table starts at 0, which makes 5002 records.
  EXPECT_EQ(numberOfOrderItem, 5002);
  orderitem k = readOrderItem(5000);
  EXPECT_EQ(k.parent, 100);
  // Unit 5000 names only its parent 100; the grandparent is the parent of that unit, 6.
  EXPECT_EQ(k.grandparent, 6);
  EXPECT_STREQ(k.name.text, "KIZILAY");
  EXPECT_STREQ(k.parentName.text, "\xC7" "ANKAYA");
  EXPECT_STREQ(k.grandparentName.text, "ANKARA");
  EXPECT_EQ(k.name.len, 8);
  // The item holds three decoded names, so it is released only after the last of them has been
  // compared.
  freeOrderItem(&k);
  orderitem sentinel = readOrderItem(0);
  EXPECT_EQ(sentinel.parent, 0);
  EXPECT_STREQ(sentinel.name.text, "");
  freeOrderItem(&sentinel);
  orderitem gap = readOrderItem(77);
  EXPECT_STREQ(gap.name.text, "");
  freeOrderItem(&gap);
  orderitemsimple s = readOrderItemSimple(100);
  // The input gives no level. Unit 100 gets 1, being one step below unit 6, whose own parent is 0.
  EXPECT_EQ(s.level, 1);
  free(s.name.text);
  // Four units are given, but the one with an empty name has no index entry.
  EXPECT_EQ(numberOfOrderNameIndexItem, 3);
  EXPECT_EQ(res.unitNameIndex, (std::vector<std::string>{"ANKARA", "\xC7" "ANKAYA", "KIZILAY"}));
  namerecordview v = readNameRecordView(NAME_FILE_ORDER, res.unitNameOffsets.at("KIZILAY"));
  ASSERT_EQ(v.pointerCount, 1);
  // For units the reverse pointer is the id itself, not a position in a file.
  EXPECT_EQ(nameRecordPointer(v, 0), 5000);
  EXPECT_EQ(readNameIndexEntry(NAME_FILE_ORDER, 2).searchable, 0);
}

TEST(WriterRestrictions, ThreeAndFourNodeTrees) {
  mapwriter::mapinput in;
  // The three roads run round a square, and their ends become nodes 0 to 3 in order of appearance;
  // the restrictions below use these numbers.
  in.roads.push_back(makeRoad({{X0, Y0}, {X0 + 100, Y0}}));
  in.roads.push_back(makeRoad({{X0 + 100, Y0}, {X0 + 100, Y0 + 100}}));
  in.roads.push_back(makeRoad({{X0 + 100, Y0 + 100}, {X0, Y0 + 100}}));
  // The number of nodes in the list decides the tree: three go to r2, four to r3. Positions in the
  // result follow the input order.
  in.restrictions.push_back({{0, 1, 2}});
  in.restrictions.push_back({{0, 1, 2, 3}});
  in.restrictions.push_back({{3, 2, 1}});
  mapwriter::result res = writeAndLoad(in, "rest");
  ASSERT_EQ(res.restrictionPositions.size(), 3u);
  EXPECT_EQ(query(r2), (std::vector<int32_t>{res.restrictionPositions[0], res.restrictionPositions[2]}));
  EXPECT_EQ(query(r3), std::vector<int32_t>{res.restrictionPositions[1]});
  restriction2 a = readR2(res.restrictionPositions[2]);
  EXPECT_EQ(a.A, 3);
  EXPECT_EQ(a.B, 2);
  EXPECT_EQ(a.C, 1);
  restriction3 b = readR3(res.restrictionPositions[1]);
  EXPECT_EQ(b.D, 3);
  // Boxes come from the nodes: a box away from them meets nothing.
  EXPECT_EQ(query(r2, {X0 + 200, Y0 + 200, X0 + 300, Y0 + 300}), std::vector<int32_t>{});
  // No node lies inside this box, but it lies inside the square spanned by the four nodes, and
  // that is enough for the tree to return the ban.
  EXPECT_EQ(query(r3, {X0 + 10, Y0 + 10, X0 + 20, Y0 + 20}), std::vector<int32_t>{res.restrictionPositions[1]});
  mapwriter::mapinput bad = in;
  // There are just four nodes, so 99 refers to none and the whole folder is refused.
  bad.restrictions.push_back({{0, 1, 99}});
  mapwriter::datafolder files;
  std::string error;
  EXPECT_FALSE(mapwriter::buildDataFolder(bad, {}, &files, nullptr, &error));
}

TEST(WriterDensity, GridRoundTrip) {
  mapwriter::mapinput in;
  in.density.present = true;
  // Cells are 5000 units wide, so column 650 and row 930 start exactly at X0 and Y0.
  in.density.minColumn = 650;
  in.density.minRow = 930;
  in.density.columns = 5;
  in.density.rows = 4;
  // The values run from -700 to 1200 in steps of 100, so negative cells are covered too.
  for (int i = 0; i < 20; ++i) in.density.cells.push_back(static_cast<int16_t>(i * 100 - 700));
  writeAndLoad(in, "density");
  EXPECT_EQ(densityColumns, 5u);
  EXPECT_EQ(densityRows, 4u);
  // Cell (c, r) is in.cells[r * 5 + c]; compare the box means with a direct sum.
  for (int c0 = 0; c0 < 5; ++c0) {
    for (int r0 = 0; r0 < 4; ++r0) {
      for (int c1 = c0; c1 < 5; ++c1) {
        // Boxes cover one or two rows, the second being dropped at the top edge of the grid.
        int r1 = std::min(3, r0 + 1);
        int sum = 0, n = 0;
        for (int r = r0; r <= r1; ++r) {
          for (int c = c0; c <= c1; ++c) sum += in.density.cells[r * 5 + c], ++n;
        }
        // The extra 1 moves the corner off the cell border, so it is clear which cell it falls in.
        float x0 = (650 + c0) * 5000.0f + 1, y0 = (930 + r0) * 5000.0f + 1;
        float x1 = (650 + c1) * 5000.0f + 1, y1 = (930 + r1) * 5000.0f + 1;
        // Evenly spaced values over a rectangle of cells have a mean that is a multiple of 50, so
        // the integer division is exact and rounding plays no part in the comparison.
        EXPECT_EQ(readDensity(x0, y0, x1, y1), sum / n) << c0 << " " << r0 << " " << c1;
      }
    }
  }
}

TEST(WriterFolder, EmptyTreesAndOptionalBuildings) {
  // Started before the load, so the two log checks near the end see what this load writes.
  testkit::capture_log();
  mapwriter::mapinput in;  // nothing at all
  mapwriter::options opt;
  opt.writeBuildings = false;
  mapwriter::datafolder files;
  std::string error;
  ASSERT_TRUE(mapwriter::buildDataFolder(in, opt, &files, nullptr, &error)) << error;
  // One file fewer than the full set of 14, because the building file is switched off.
  EXPECT_EQ(files.files.size(), 13u);
  EXPECT_EQ(files.find("building2"), nullptr);
  EXPECT_EQ(files.files[0].name, "network");
  writeAndLoad(in, "empty", opt);
  EXPECT_EQ(global_is_building_file_exists, 0);
  for (const treedescriptor& t : network) {
    EXPECT_EQ(t.depth, 2);  // loaded as a valid tree, not refused
    // An empty tree must still be searchable and give no entries, even for the box that covers
    // everything.
    EXPECT_EQ(query(t), std::vector<int32_t>{});
  }
  EXPECT_EQ(r3.depth, 2);
  EXPECT_FALSE(testkit::log_contains("its tree is empty"));
  // The loader has to accept a folder without the building file quietly, not log it as a file it
  // failed to open.
  EXPECT_FALSE(testkit::log_contains("could not be opened: No such file"));
  EXPECT_EQ(numberOfOrderItem, 1);  // the sentinel alone
}

TEST(WriterFolder, EveryFileInStartUpOrder) {
  mapwriter::mapinput in;
  in.roads.push_back(makeRoad({{X0, Y0}, {X0 + 10, Y0}}));
  mapwriter::datafolder files;
  std::string error;
  ASSERT_TRUE(mapwriter::buildDataFolder(in, {}, &files, nullptr, &error)) << error;
  ASSERT_EQ(files.files.size(), 14u);
  for (size_t i = 0; i < 14; ++i) EXPECT_EQ(files.files[i].name, mapwriter::FILE_NAMES[i]);
  // The input has no points of interest, yet the file has to be there with at least 72 bytes.
  EXPECT_GE(files.find("poi")->size(), 72u);
}

// The store keeps no shared read position: decoders and queries on many threads at
// once give what one thread gives.
TEST(WriterFolder, ConcurrentReadersAgree) {
  mapwriter::mapinput in;
  for (int32_t i = 0; i < 300; ++i) {
    // The roads are spread over all eight trees and share 40 names, so the threads go through the
    // same name records again and again.
    in.roads.push_back(makeRoad({{X0 + 37 * i, Y0}, {X0 + 37 * i + 20, Y0 + 15 + i % 50}, {X0 + 37 * i + 36, Y0 + 3}},
                                i % 8, "CADDE " + std::to_string(i % 40)));
    in.pois.push_back({X0 + 37 * i, Y0 + 100, "POI " + std::to_string(i), true, i % 16, i});
  }
  mapwriter::result res = writeAndLoad(in, "threads");
  // Adds up the results of the decoders for roads, names, links, points of interest and trees. A
  // reader disturbed by another thread would most likely change the sum.
  auto digest = [&]() {
    int64_t sum = 0;
    for (const auto& rec : res.roadRecords) {
      // The term is about 14 million at these coordinates, which fits in 32 bits; the running sum
      // needs 64.
      for (ipoint p : decoded(readGeometry_v2(rec.position))) sum += p.x * 3 + p.y;
      sum += static_cast<int64_t>(text(readNameFromFeature_v2(rec.position)).size());
      sum += getLink(rec.fromNode).count;
    }
    for (int32_t pos : res.poiPositions) {
      sum += readPoi(pos).category;
      sum += static_cast<int64_t>(text(readPoiName(static_cast<int32_t>(readPoiNameOffset(pos)))).size());
    }
    for (const treedescriptor& t : network) sum += static_cast<int64_t>(query(t).size());
    return sum;
  };
  // Computed before any thread starts, as the value to compare with.
  const int64_t expected = digest();
  // Each thread adds to its own element, and the vector is not resized while they run, so no lock
  // is needed.
  std::vector<int64_t> got(8, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < got.size(); ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them thanks to the join below.
    threads.emplace_back([&, t] {
      for (int k = 0; k < 5; ++k) got[t] += digest();
    });
  }
  // All threads must be finished before their sums are read.
  for (auto& th : threads) th.join();
  for (int64_t g : got) EXPECT_EQ(g, 5 * expected);
}
