// Road record decoders over hand-made "network" bytes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/pointlist.h"
#include "mapdata/graph.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roads.h"
#include "tests/common/testkit.h"
#include "tests/mapdata/handbytes.h"

using namespace handbytes;

namespace {

// Installs a "network" whose record area (from byte 72) holds `records`.
struct networkfile {
  // networkMap points into this vector, so it must not be resized while the object is installed.
  bytes data;
  // Copies the records behind a 72-byte header, so position 0 in the tests is byte 72 of the file.
  // Constructing a second object while one is alive makes the newer one the installed file.
  explicit networkfile(const bytes& records) {
    data.assign(72, 0xEE);  // header bytes are never read by the decoders
    data.insert(data.end(), records.begin(), records.end());
    networkMap = data.data();
    networkMapSize = data.size();
  }
  // Clears the globals so that no later test reads freed bytes. It does so even if another
  // networkfile has been installed since.
  ~networkfile() {
    networkMap = nullptr;
    networkMapSize = 0;
  }
};

// Takes over the geometry: the points are copied out before its array is freed, so the caller must
// not use or free it again.
std::vector<point> points(geometry g) {
  std::vector<point> out(g.array, g.array + g.used);
  _geometry_free(&g);
  return out;
}

}  // namespace

TEST(RoadRecord, HeadBitsMatchTheByteFormulas) {
  road r;
  r.named = 1;
  r.x = 0x2ABCDE;  // 22 bits
  r.y = 0x1A5A5A;  // 21 bits
  r.encoding = 2;
  r.count = 0x2B5;  // 10 bits
  r.from = 0x3C0FFE;
  r.to = 0x15AA55;
  r.direction = 5;
  r.restricted = 1;
  r.unit = 0xBEEF;
  r.nameOffset = 0x123456;
  bytes rec = roadHead(r);
  // The record table's own formulas over the same bytes.
  const uint8_t* b = rec.data();
  // The 22 bits of x are spread over three bytes: 7 from byte 0 above its lowest bit, 8 from byte
  // 1 and 7 from byte 2. The top bit of byte 2 already belongs to y.
  EXPECT_EQ(((b[0] >> 1) | b[1] << 7 | (b[2] & 0x7F) << 15), 0x2ABCDE);
  // The 21 bits of y come as 1 + 8 + 8 + 4.
  EXPECT_EQ(((b[2] >> 7) | b[3] << 1 | b[4] << 9 | (b[5] & 0x0F) << 17), 0x1A5A5A);
  // The 22 bits of the end node come as 2 + 8 + 8 + 4, leaving the upper half of byte 12 to other
  // fields.
  EXPECT_EQ(((b[9] >> 6) | b[10] << 2 | b[11] << 10 | (b[12] & 0x0F) << 18), 0x15AA55);
  // A count of 0x2B5 points needs 0x2B4 deltas, as the first point is in the head, and encoding 2
  // takes 4 bytes for each. They are appended so that the record lies whole within the file.
  rec.resize(rec.size() + 0x2B4 * 4, 0x80);
  networkfile f(rec);
  roadheader h;
  ASSERT_EQ(readNetworkHeader(0, &h), 1);
  EXPECT_EQ(h.named, 1);
  EXPECT_EQ(h.x, 0x2ABCDE);
  EXPECT_EQ(h.y, 0x1A5A5A);
  EXPECT_EQ(h.encoding, 2);
  EXPECT_EQ(h.count, 0x2B5);
  EXPECT_EQ(h.fromNode, 0x3C0FFE);
  EXPECT_EQ(h.toNode, 0x15AA55);
  EXPECT_EQ(h.direction, 5);
  EXPECT_EQ(h.restricted, 1);
  EXPECT_EQ(h.unit, 0xBEEF);
  EXPECT_EQ(h.nameOffset, 0x123456);
  // An 18-byte named head plus 692 deltas of 4 bytes, 2786 in all.
  EXPECT_EQ(h.size, 18 + 0x2B4 * 4);
  EXPECT_EQ(readFromNodeOfNetwork(0), 0x3C0FFE);
  EXPECT_EQ(readToNodeOfNetwork(0), 0x15AA55);
  EXPECT_EQ(readFromNode(0), 0x3C0FFE);
  EXPECT_EQ(readToNode(0), 0x15AA55);
  EXPECT_EQ(readParentOfNetwork(0), 0xBEEF);
  // The direction sits in the low three bits and the restricted flag adds 8, so 5 becomes 13.
  EXPECT_EQ(readDirectionFlow(0), 5 | 8);
}

TEST(RoadRecord, AllOnesNodesLeaveDirectionAndRestrictedAlone) {
  road r;
  // 4194303 is 2^22 - 1, the node field with every bit set, so a mask that is too narrow or too
  // wide shows up in the node or in its neighbours.
  r.from = 4194303;
  r.to = 4194303;
  r.direction = 3;
  r.restricted = 1;
  networkfile f(roadHead(r));
  EXPECT_EQ(readFromNodeOfNetwork(0), 4194303);
  EXPECT_EQ(readToNodeOfNetwork(0), 4194303);
  EXPECT_EQ(readDirectionFlow(0), 11);
  r.restricted = 0;
  r.direction = 0;
  // Replaces f as the installed file although f is still alive.
  networkfile g(roadHead(r));
  EXPECT_EQ(readDirectionFlow(0), 0);
  EXPECT_EQ(readFromNodeOfNetwork(0), 4194303);
}

TEST(RoadRecord, StartFieldZeroIsTheOrigin) {
  road r;
  r.count = 0;
  networkfile f(roadHead(r));
  point p = readFirstPointOfNetwork(0);
  // Stored coordinates are offsets from the origin (2840000, 4080000), so a zero field is a real
  // place and not a missing value.
  EXPECT_EQ(p.x, 2840000.0f);
  EXPECT_EQ(p.y, 4080000.0f);
  auto pts = points(readGeometry_v2(0));
  ASSERT_EQ(pts.size(), 1u);  // n = 0 still yields the start point
  EXPECT_EQ(pts[0].x, 2840000.0f);
}

TEST(RoadRecord, DeltaEncodingsAtTheirExtremes) {
  struct deltacase {
    unsigned encoding;
    bytes delta;
    int dx, dy;
  };
  // Each encoding stores unsigned values with half the range subtracted on reading: 8 bits less
  // 128, 12 less 2048, 16 less 32768 and 20 less 524288. In the last row dx is 00 00 and the low
  // half of F8, so 0x80000 and a step of 0, while dy is the high half F, then FF and 7F, so
  // 0x7FFFF and a step of -1.
  const deltacase cases[] = {
      {0, {0x80, 0x80}, 0, 0},
      {0, {0x00, 0x00}, -128, -128},
      {0, {0xFF, 0xFF}, 127, 127},
      {0, {0x00, 0xFF}, -128, 127},
      {1, {0xFF, 0xFF, 0xFF}, 2047, 2047},
      {1, {0x00, 0x00, 0x00}, -2048, -2048},
      {1, {0x01, 0x20, 0x00}, 1 - 2048, 2 - 2048},  // dx takes the low nibble of byte 1
      {1, {0x00, 0x08, 0x80}, 0x800 - 2048, 0x800 - 2048},
      {2, {0x00, 0x00, 0x00, 0x00}, -32768, -32768},
      {2, {0xFF, 0xFF, 0xFF, 0xFF}, 32767, 32767},
      {2, {0x34, 0x12, 0x00, 0x80}, 0x1234 - 32768, 0},
      {3, {0x00, 0x00, 0x00, 0x00, 0x00}, -524288, -524288},
      {3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 524287, 524287},
      {3, {0x00, 0x00, 0xF8, 0xFF, 0x7F}, 0x80000 - 524288, 0x7FFFF - 524288},
  };
  for (const deltacase& c : cases) {
    road r;
    // Far enough from zero that the largest negative step keeps the coordinates positive, and
    // small enough that all sums stay below 2^24, where float differences are exact.
    r.x = 1000000;
    r.y = 1000000;
    r.encoding = c.encoding;
    // Two points mean a single delta after the head.
    r.count = 2;
    bytes rec = roadHead(r);
    rec.insert(rec.end(), c.delta.begin(), c.delta.end());
    networkfile f(rec);
    auto pts = points(readGeometry_v2(0));
    ASSERT_EQ(pts.size(), 2u) << "encoding " << c.encoding;
    EXPECT_EQ(pts[1].x - pts[0].x, static_cast<float>(c.dx)) << "encoding " << c.encoding;
    EXPECT_EQ(pts[1].y - pts[0].y, static_cast<float>(c.dy)) << "encoding " << c.encoding;
  }
}

TEST(RoadRecord, NamedFlagMovesTheDeltasFrom15To18) {
  road r;
  r.x = 100;
  r.y = 200;
  r.encoding = 0;
  r.count = 3;
  bytes plain = roadHead(r);
  append(plain, {0x81, 0x7F, 0x90, 0x80});  // (+1, -1), (+16, 0)
  {
    // The inner scope uninstalls this file before the named one is set up.
    networkfile f(plain);
    auto pts = points(readGeometry_v2(0));
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_EQ(pts[1].x, 2840101.0f);
    EXPECT_EQ(pts[1].y, 4080199.0f);
    // Deltas add to the previous point, not to the start: 2840000 + 100 + 1 + 16.
    EXPECT_EQ(pts[2].x, 2840117.0f);
    EXPECT_EQ(pts[2].y, 4080199.0f);
  }
  r.named = 1;
  r.nameOffset = 0xFFFFFF;  // name bytes that would be wild deltas if read as such
  bytes named = roadHead(r);
  append(named, {0x81, 0x7F, 0x90, 0x80});
  networkfile f(named);
  auto pts = points(readGeometry_v2(0));
  ASSERT_EQ(pts.size(), 3u);
  // The same end point as for the plain road, which shows that the three name bytes were skipped
  // and not read as deltas.
  EXPECT_EQ(pts[2].x, 2840117.0f);
  EXPECT_EQ(pts[2].y, 4080199.0f);
}

TEST(RoadRecord, SecondRecordAtItsPosition) {
  road a;
  a.count = 2;
  a.encoding = 1;
  bytes rec = roadHead(a);
  append(rec, {0x00, 0x08, 0x80});
  // A 15-byte head and one 3-byte delta put the second record at position 18.
  const int32_t second = static_cast<int32_t>(rec.size());
  road b;
  b.x = 7;
  b.from = 12;
  b.to = 13;
  bytes more = roadHead(b);
  rec.insert(rec.end(), more.begin(), more.end());
  networkfile f(rec);
  EXPECT_EQ(readFirstPointOfNetwork(second).x, 2840007.0f);
  EXPECT_EQ(readFromNodeOfNetwork(second), 12);
  EXPECT_EQ(readToNodeOfNetwork(second), 13);
  EXPECT_EQ(checkNetworkRecord(second), 1);
}

// Positions from Java go straight into these decoders: anything outside the file is
// refused with a log line and an empty or zero result, never read.
TEST(RoadRecord, RefusesPositionsOutsideTheFile) {
  testkit::capture_log();
  road r;
  r.x = 5;
  r.from = 3;
  r.count = 4;
  r.encoding = 3;
  bytes rec = roadHead(r);
  rec.resize(rec.size() + 3 * 5 - 1, 0x80);  // one byte short of the last delta
  networkfile f(rec);
  const int32_t size = static_cast<int32_t>(rec.size());
  // Both -1 and -72 fall on header bytes that exist in the file, so a check against the file size
  // alone would let them pass. Position 0 has a full head but lacks one delta byte, size - 14
  // leaves one byte less than the 15-byte head, and INT32_MAX plus 72 would overflow a 32-bit
  // signed sum.
  const int32_t positions[] = {-1, -72, 0, size - 14, size, 1 << 30, INT32_MAX};
  for (int32_t pos : positions) {
    EXPECT_EQ(checkNetworkRecord(pos), 0) << pos;
    geometry g = readGeometry_v2(pos);
    EXPECT_EQ(g.used, 0) << pos;
    _geometry_free(&g);
    EXPECT_EQ(readFromNodeOfNetwork(pos), 0);
    EXPECT_EQ(readToNodeOfNetwork(pos), 0);
    EXPECT_EQ(readParentOfNetwork(pos), 0);
    EXPECT_EQ(readDirectionFlow(pos), 0);
    point p = readFirstPointOfNetwork(pos);
    // A refused position gives plain zero without the origin added, so it differs from a road
    // whose start field is zero.
    EXPECT_EQ(p.x, 0.0f);
    navfeature nav = readnav_v2(pos);
    EXPECT_EQ(nav.fromNode, 0);
    EXPECT_EQ(nav.toX, 0.0f);
  }
  EXPECT_TRUE(testkit::log_contains("readGeometry_v2: no road record at position 0"));
  // The missing byte completes the 15-byte head and three 5-byte deltas. networkfile keeps its own
  // copy of the bytes, so the longer record has to be installed anew.
  rec.push_back(0x80);
  networkfile whole(rec);
  EXPECT_EQ(checkNetworkRecord(0), 1);
  EXPECT_EQ(readFromNodeOfNetwork(0), 3);
}

TEST(RoadRecord, NothingLoadedRefusesEverything) {
  testkit::capture_log();
  // This depends on every earlier test in the same run having cleared networkMap, as the
  // networkfile destructor does.
  EXPECT_EQ(checkNetworkRecord(0), 0);
  geometry g = readGeometry_v2(0);
  EXPECT_EQ(g.used, 0);
  _geometry_free(&g);
  EXPECT_TRUE(testkit::log_contains("no road record at position 0"));
}

TEST(RoadRecord, ByteHelpersReadLittleEndian) {
  const uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
  EXPECT_EQ(getIntFrom2Byte(b, 0), 0x0201);
  EXPECT_EQ(getIntFrom3Byte(b, 1), 0x040302);
  // The high byte 0xFF sets the sign bit, so the result is negative, -16514302.
  EXPECT_EQ(getIntFrom4Byte(b, 1), static_cast<int32_t>(0xFF040302u));
  EXPECT_EQ(getBit(0x80000000u, 31), 1);
  EXPECT_EQ(getBit(6, 0), 0);
  EXPECT_EQ(getBit(6, 2), 1);
}

TEST(RoadRecord, RouteViewTakesNodePositionsFromTheNodeFile) {
  road r;
  // The road's start matches neither node, so its coordinates cannot pass for a node position in
  // the checks below.
  r.x = 50;
  r.y = 60;
  // The nodes are numbered against their order in the file, so swapped ends would be noticed.
  r.from = 1;
  r.to = 0;
  r.direction = 3;
  r.restricted = 1;
  networkfile f(roadHead(r));
  bytes nodes = nodeRecord(10, 20, 0);
  bytes n1 = nodeRecord(30, 40, 0);
  nodes.insert(nodes.end(), n1.begin(), n1.end());
  // Set after both node records are in place, since the insert may move the storage.
  nodeMap = nodes.data();
  nodeMapSize = nodes.size();
  navfeature nav = readnav_v2(0);
  EXPECT_EQ(nav.position, 0);
  EXPECT_EQ(nav.fromNode, 1);
  EXPECT_EQ(nav.toNode, 0);
  EXPECT_EQ(nav.direction, 3);
  EXPECT_EQ(nav.restricted, 1);
  // Node 1 is the second record, and node coordinates use the same origin as roads: 2840000 + 30.
  EXPECT_EQ(nav.fromX, 2840030.0f);
  EXPECT_EQ(nav.fromY, 4080040.0f);
  EXPECT_EQ(nav.toX, 2840010.0f);
  EXPECT_EQ(nav.toY, 4080020.0f);
  // The networkfile destructor clears the road globals but not these, and the node bytes end with
  // this test.
  nodeMap = nullptr;
  nodeMapSize = 0;
}
