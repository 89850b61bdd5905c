// Pattern geometries, regions, administrative areas, extra-simple roads, buildings and
// points of interest over hand-made bytes.
#include <gtest/gtest.h>

#include "core/pointlist.h"
#include "mapdata/areas.h"
#include "mapdata/mapfiles.h"
#include "tests/common/testkit.h"
#include "tests/mapdata/handbytes.h"

using namespace handbytes;

namespace {

// Packs records byte by byte, puts them behind a filler header as long as the reader skips, and
// compares the decoded fields and points with hand-worked values. The store's globals are bare
// pointers, so a test sets pointer and size together to a local vector and clears both before it
// ends. Refusals show as empty or zero results and in the log, with capture started before the
// refused call. This helper copies a geometry's points and frees it, so a geometry goes through it
// once.
std::vector<point> points(geometry g) {
  std::vector<point> out(g.array, g.array + g.used);
  _geometry_free(&g);
  return out;
}

// A pattern geometry head: uint24 x, uint24 y, encoding and count in bytes 6-7.
bytes patternHead(unsigned x, unsigned y, unsigned encoding, unsigned n) {
  // Encoding and count share a 16-bit field, low bits first: encoding 2 with n = 3 gives byte 6 =
  // 2 | 3 << 2 = 14 and byte 7 = 0. The count includes the start point, so n - 1 deltas have to
  // follow these 8 bytes.
  bytes b;
  le(b, 0, 3, x);
  le(b, 3, 3, y);
  bits(b, 0, 48, 2, encoding);
  bits(b, 0, 50, 14, n);
  return b;
}

bytes withHeader(size_t header, const bytes& records, uint8_t fill = 0xAB) {
  bytes b(header, fill);
  b.insert(b.end(), records.begin(), records.end());
  return b;
}

}  // namespace

// Each 16-bit delta is stored with 0x8000 added and counts from the previous point: 0x8010 is +16
// and 0x7FF0 is -16, so the second point is (1016, 1984) and the last (1016, 2240).
TEST(PatternGeometry, Encoding2WithThreePointsIs16Bytes) {
  bytes rec = patternHead(1000, 2000, 2, 3);
  append(rec, {0x10, 0x80, 0xF0, 0x7F});  // (+16, -16)
  append(rec, {0x00, 0x80, 0x00, 0x81});  // (0, +256)
  ASSERT_EQ(rec.size(), 16u);
  bytes file = withHeader(128, rec);
  pMap = file.data();
  pMapSize = file.size();
  auto pts = points(readSimpleGeometryPattern(128, pMap));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, 1000.0f);
  EXPECT_EQ(pts[0].y, 2000.0f);
  EXPECT_EQ(pts[1].x, 1016.0f);
  EXPECT_EQ(pts[1].y, 1984.0f);
  EXPECT_EQ(pts[2].x, 1016.0f);
  EXPECT_EQ(pts[2].y, 2240.0f);
  // One byte short: refused, nothing read.
  pMapSize = file.size() - 1;
  testkit::capture_log();
  EXPECT_TRUE(points(readSimpleGeometryPattern(128, pMap)).empty());
  EXPECT_TRUE(testkit::log_contains("readSimpleGeometryPattern"));
  pMap = nullptr;
  pMapSize = 0;
}

TEST(PatternGeometry, CountUsesBothBytesAndZeroGivesTheStart) {
  // n = 0x41: low 6 bits in byte 6 bits 2-7, the rest in byte 7.
  bytes rec = patternHead(5, 6, 0, 0x41);
  EXPECT_EQ(rec[6], (0x41 & 0x3F) << 2);
  EXPECT_EQ(rec[7], 0x41 >> 6);
  // Encoding 0 has one byte per axis with 0x80 as zero: the 0x40 = 64 deltas repeat the start,
  // which makes 65 points in 8 + 128 = 136 bytes.
  rec.resize(8 + 2 * 0x40, 0x80);
  bytes empty = patternHead(7, 8, 0, 0);
  bytes file = withHeader(48, rec);
  const int32_t second = static_cast<int32_t>(rec.size());
  file.insert(file.end(), empty.begin(), empty.end());
  opMap = file.data();
  opMapSize = file.size();
  EXPECT_EQ(points(readOrder(0)).size(), 0x41u);
  auto one = points(readOrder(second));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x, 7.0f);
  opMap = nullptr;
  opMapSize = 0;
}

TEST(PatternGeometry, UnknownBaseIsRefused) {
  testkit::capture_log();
  uint8_t local[64] = {};
  EXPECT_TRUE(points(readSimpleGeometryPattern(0, local)).empty());
  EXPECT_TRUE(points(readSimpleGeometryPattern(0, nullptr)).empty());
  EXPECT_TRUE(testkit::log_contains("not a loaded map file"));
  // The bounded form takes its limit as an argument, here 8, so it needs no loaded map. The
  // temporary vector lives until the statement ends, after points has copied the result.
  auto pts = points(readSimpleGeometryPatternBounded(0, patternHead(3, 4, 1, 1).data(), 8));
  ASSERT_EQ(pts.size(), 1u);
  EXPECT_EQ(pts[0].y, 4.0f);
}

TEST(RegionRecord, ClassByteThenRing) {
  bytes rec = {31};
  bytes ring = patternHead(100, 100, 0, 2);
  append(ring, {0x85, 0x80});
  rec.insert(rec.end(), ring.begin(), ring.end());
  bytes file = withHeader(48, rec);
  rMap = file.data();
  rMapSize = file.size();
  regionrecord r = readRegion(0);
  EXPECT_EQ(r.landuse, 31);
  auto pts = points(r.ring);
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[1].x, 105.0f);
  testkit::capture_log();
  regionrecord bad = readRegion(1);  // the ring would start inside the first ring
  // The record is 1 + 8 + 2 = 11 bytes long, so position 11 is exactly the end of the file.
  regionrecord past = readRegion(static_cast<int32_t>(rec.size()));
  EXPECT_EQ(past.landuse, 0);
  EXPECT_EQ(past.ring.used, 0);
  _geometry_free(&bad.ring);
  _geometry_free(&past.ring);
  EXPECT_TRUE(testkit::log_contains("readRegion"));
  rMap = nullptr;
  rMapSize = 0;
}

TEST(BuildingRecord, HeightClassesAndFootprint) {
  struct heightcase {
    uint8_t h;
    int32_t metres;
  };
  // The three cases fit 15 + 3 * h: 15, 45 and 780.
  for (heightcase c : {heightcase{0, 15}, heightcase{10, 45}, heightcase{255, 780}}) {
    bytes rec = {c.h};
    bytes fp = patternHead(10, 20, 0, 4);
    // Three deltas, (+10, 0), (0, +10) and (-10, -10), lead back to the start at (10, 20).
    append(fp, {0x8A, 0x80, 0x80, 0x8A, 0x76, 0x76});
    rec.insert(rec.end(), fp.begin(), fp.end());
    bytes file = withHeader(16, rec);
    bMap = file.data();
    bMapSize = file.size();
    buildingrecord b = readBuilding(0);
    EXPECT_EQ(b.height, c.metres);
    auto pts = points(b.footprint);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[3].x, 10.0f);  // closed ring comes back as stored
    EXPECT_EQ(pts[3].y, 20.0f);
  }
  testkit::capture_log();
  buildingrecord none = readBuilding(-5);
  EXPECT_EQ(none.height, 0);
  EXPECT_EQ(none.footprint.used, 0);
  _geometry_free(&none.footprint);
  bMap = nullptr;
  bMapSize = 0;
  buildingrecord unloaded = readBuilding(0);
  EXPECT_EQ(unloaded.footprint.used, 0);
  _geometry_free(&unloaded.footprint);
}

TEST(ExtraSimpleRoad, AbsolutePointsAndEmptyList) {
  bytes rec;
  le(rec, 0, 2, 2);
  le(rec, 2, 3, 0xFFFFFF);
  le(rec, 5, 3, 1);
  le(rec, 8, 3, 2);
  le(rec, 11, 3, 3);
  const int32_t second = static_cast<int32_t>(rec.size());
  append(rec, {0, 0});
  bytes file = withHeader(128, rec);
  le(file, 8, 4, 128);  // OFFSET_PERMANENT_FEATURE, as the loader would read it
  pMap = file.data();
  pMapSize = file.size();
  OFFSET_PERMANENT_FEATURE = 128;
  auto pts = points(readExtraSimpleGeometry(0));
  ASSERT_EQ(pts.size(), 2u);
  EXPECT_EQ(pts[0].x, 16777215.0f);
  EXPECT_EQ(pts[0].y, 1.0f);
  EXPECT_EQ(pts[1].x, 2.0f);
  EXPECT_EQ(pts[1].y, 3.0f);
  EXPECT_TRUE(points(readExtraSimpleGeometry(second)).empty());  // n = 0: no start point
  testkit::capture_log();
  // Three points need 2 + 18 = 20 bytes and 16 remain after the header, so the whole list is
  // refused rather than cut to two. The write stays within the vector, so pMap remains valid.
  le(file, 128, 2, 3);  // claims a third point that is not there
  EXPECT_TRUE(points(readExtraSimpleGeometry(0)).empty());
  EXPECT_TRUE(testkit::log_contains("readExtraSimpleGeometry"));
  pMap = nullptr;
  pMapSize = 0;
  OFFSET_PERMANENT_FEATURE = 0;
}

TEST(PoiRecord, FieldsAndReservedBytes) {
  bytes rec;
  le(rec, 0, 3, 0xFFFFFF);
  le(rec, 3, 3, 0);
  le(rec, 6, 4, 0xDEADBEEF);
  le(rec, 10, 2, 0x1234);
  le(rec, 12, 1, 42);
  le(rec, 13, 3, 0xFFFFFF);  // reserved
  bytes file = withHeader(72, {});
  file.resize(16);
  file.insert(file.end(), rec.begin(), rec.end());
  poiMap = file.data();
  poiMapSize = file.size();
  poirecord p = readPoi(0);
  EXPECT_EQ(p.x, 16777215.0f);
  EXPECT_EQ(p.y, 0.0f);
  EXPECT_EQ(p.category, 42);
  EXPECT_EQ(p.unit, 0x1234);
  poirecord q = readPoi_smallPointerFile(0);
  EXPECT_EQ(q.x, p.x);
  EXPECT_EQ(q.unit, p.unit);
  point at = readLocationOfPoi(0);
  EXPECT_EQ(at.x, 16777215.0f);
  // The offset is unsigned: its top bit is set, and sign extension would give a negative number,
  // which is how a refused read is reported.
  EXPECT_EQ(readPoiNameOffset(0), 0xDEADBEEFll);
  testkit::capture_log();
  // One 16-byte record is stored: position 1 would run one byte past the end, and 16 is the first
  // position after it.
  for (int32_t pos : {-16, 1, 16, 1 << 20}) {
    poirecord z = readPoi(pos);
    EXPECT_EQ(z.x, 0.0f) << pos;
    EXPECT_EQ(z.category, 0) << pos;
    EXPECT_EQ(readPoiNameOffset(pos), -1) << pos;
  }
  EXPECT_TRUE(testkit::log_contains("readPoi: no record at position 16"));
  poiMap = nullptr;
  poiMapSize = 0;
}
