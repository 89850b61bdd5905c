#include "core/coordinate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/common/testkit.h"

namespace {

const void* slot(int i) { return reinterpret_cast<const void* const*>(&coord)[i]; }

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(CoordinateTable, SlotsInFixedOrder) {
  EXPECT_EQ(slot(0), (const void*)_coordinate_converter_wgs_to_meter);
  EXPECT_EQ(slot(1), (const void*)_coordinate_converter_meter_to_wgs);
  EXPECT_EQ(slot(2), (const void*)_coordinate_converter_wgs_to_tile);
  EXPECT_EQ(slot(3), (const void*)_coordinate_converter_meter_to_tile);
  EXPECT_EQ(slot(4), (const void*)_coordinate_converter_tile_to_wgs);
  EXPECT_EQ(slot(5), (const void*)_coordinate_converter_tile_to_meter);
  EXPECT_EQ(sizeof(coordinate_converter_module), 6 * sizeof(void*));
}

TEST(Coordinate, DegreesToMetresTruncateTowardZero) {
  struct Case {
    float lon, lat;
    float x, y;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {-0.00001f, -0.00001f, -1, -1},  // -1.11 m truncates up to -1
      {0.00001f, 0.00001f, 1, 1},
      {180, 0, 20037508, 0},
      {-180, 0, -20037508, 0},
      {32.85f, 39.92f, 3656845, 4854323},
      {26.0f, 36.0f, 2894306, 4300621},
      {45.0f, 42.0f, 5009377, 5160979},
  };
  for (const Case& c : cases) {
    const point p = coord.wgs_to_meter(c.lon, c.lat);
    EXPECT_EQ(p.x, c.x) << c.lon << "," << c.lat;
    EXPECT_EQ(p.y, c.y) << c.lon << "," << c.lat;
    EXPECT_EQ(p.x, std::trunc(p.x));
    EXPECT_EQ(p.y, std::trunc(p.y));
  }
}

TEST(Coordinate, MetresToDegreesAndLongitudeWrap) {
  const point back = coord.meter_to_wgs(3656845, 4854323);
  EXPECT_NEAR(back.x, 32.85, 1e-5);
  EXPECT_NEAR(back.y, 39.92, 1e-5);
  const point start = coord.meter_to_wgs(3648504, 4851397);
  EXPECT_NEAR(start.x, 32.77507, 1e-5);
  EXPECT_NEAR(start.y, 39.89983, 1e-5);
  // At or past 180 degrees east the longitude wraps to the west side.
  EXPECT_NEAR(coord.meter_to_wgs(20037510, 0).x, -179.99998, 1e-5);
  EXPECT_NEAR(coord.meter_to_wgs(-20037510, 0).x, 179.99998, 1e-5);
  EXPECT_NEAR(coord.meter_to_wgs(3 * 20037510.0f, 0).x, -179.99998, 1e-4);
  EXPECT_EQ(coord.meter_to_wgs(0, 0).x, 0.0f);
  EXPECT_EQ(coord.meter_to_wgs(0, 0).y, 0.0f);
  for (float x : {-5e7f, -2.1e7f, -1.0f, 0.0f, 1e6f, 2.0037e7f, 9e7f}) {
    const float lon = coord.meter_to_wgs(x, 0).x;
    EXPECT_GE(lon, -180.0f) << x;
    EXPECT_LT(lon, 180.0f) << x;
  }
}

TEST(Coordinate, TileNumbersTable) {
  struct Case {
    float lon, lat;
    int zoom;
    float column, row;
  };
  const Case cases[] = {
      {32.85f, 39.92f, 18, 154992, 99318},
      {179.4375f, 0, 0, 1, 0},    // pixel 255.6 rounds to 256: the next tile
      {179.15625f, 0, 0, 0, 0},   // pixel 255.4 stays in tile 0
      {-180, 0, 3, 0, 4},
      {0, 0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    const vector3 t = coord.wgs_to_tile(c.lon, c.lat, c.zoom);
    EXPECT_EQ(t.x, c.column) << c.lon << "," << c.lat << " z" << c.zoom;
    EXPECT_EQ(t.y, c.row) << c.lon << "," << c.lat << " z" << c.zoom;
    EXPECT_EQ(t.z, static_cast<float>(c.zoom));
  }
  const vector3 m = coord.meter_to_tile(3648504, 4851397, 15);
  EXPECT_EQ(m.x, 19367);
  EXPECT_EQ(m.y, 12417);
  EXPECT_EQ(m.z, 15);
}

TEST(Coordinate, TileCornersToDegreesAndMetres) {
  const point centre = coord.tile_to_wgs(1, 1, 1);
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_NEAR(centre.y, 0.0, 1e-12);
  const point nw = coord.tile_to_wgs(0, 0, 0);
  EXPECT_EQ(nw.x, -180.0f);
  EXPECT_NEAR(nw.y, 85.0511, 1e-4);
  const point corner = coord.tile_to_meter(0, 0, 0);
  EXPECT_EQ(corner.x, -20037508);
  // The corner's latitude rounded to float (85.0511322) lies a little north of the
  // square world's edge (85.0511288): 20037512.76 m.
  EXPECT_EQ(corner.y, 20037512);
  // The float zoom is truncated: 15.9 is zoom 15.
  const point a = coord.tile_to_wgs(19367, 12417, 15.9f);
  const point b = coord.tile_to_wgs(19367, 12417, 15);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  // A tile's corner converts back to that tile; a fractional number lands inside it.
  const vector3 t = coord.meter_to_tile(coord.tile_to_meter(19367.5f, 12417.5f, 15).x,
                                        coord.tile_to_meter(19367.5f, 12417.5f, 15).y, 15);
  EXPECT_EQ(t.x, 19367);
  EXPECT_EQ(t.y, 12417);
}

TEST(CoordinateMend, OnlyLatitudesTheFormulaCannotTakeAreClamped) {
  // Before the clamp, +-90 gave an infinite y and an undefined conversion to int; they
  // are held to the edge of the square world, 20037508 m, as far north as the equator
  // is long.
  EXPECT_EQ(coord.wgs_to_meter(0, 90).y, coord.wgs_to_meter(180, 0).x);
  struct Case {
    float lat;
    int32_t y;  // whole metres, then rounded to float like the result
  };
  // Short of +-90 the formula holds, also past the edge of the square world; the
  // values are R ln tan(45 + lat / 2), truncated to whole metres.
  const Case cases[] = {{89.5f, 34662081},     {-89.5f, -34662081},   {85.06f, 20048962},
                        {-85.06f, -20048962},  {89.99f, 59612177},    {85.0f, 19971868},
                        {90, 20037508},        {1000, 20037508},      {-90, -20037508},
                        {kInf, 20037508},      {-kInf, -20037508}};
  for (const Case& c : cases) {
    const point p = coord.wgs_to_meter(10, c.lat);
    EXPECT_EQ(p.y, static_cast<float>(c.y)) << c.lat;
    EXPECT_EQ(p.x, 1113194.0f) << c.lat;
  }
  // Tiles: the north edge is row 0, the south edge the row count (as at longitude 180);
  // a latitude past the edge lies north of row 0.
  EXPECT_EQ(coord.wgs_to_tile(0, 90, 3).y, 0.0f);
  EXPECT_EQ(coord.wgs_to_tile(0, -90, 3).y, 8.0f);
  EXPECT_EQ(coord.wgs_to_tile(0, 89.5f, 3).y, -2.0f);
}

TEST(CoordinateMend, IntegerStepsSaturate) {
  const point east = coord.wgs_to_meter(kInf, 0);
  EXPECT_EQ(east.x, static_cast<float>(std::numeric_limits<int32_t>::max()));
  const point west = coord.wgs_to_meter(-1e30f, 0);
  EXPECT_EQ(west.x, static_cast<float>(std::numeric_limits<int32_t>::min()));
  const vector3 t = coord.wgs_to_tile(1e30f, 0, 18);
  EXPECT_EQ(t.x, static_cast<float>(std::numeric_limits<int32_t>::max() / 256));
}

TEST(CoordinateMend, NotANumberBecomesZeroWithALogLine) {
  testkit::capture_log();
  const point p = coord.wgs_to_meter(kNaN, 39.92f);
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 4854323.0f);
  EXPECT_TRUE(testkit::log_contains("_coordinate_converter_wgs_to_meter: value is not a number"));
  const point q = coord.wgs_to_meter(32.85f, kNaN);
  EXPECT_EQ(q.x, 3656845.0f);
  EXPECT_EQ(q.y, 0.0f);
  const vector3 t = coord.wgs_to_tile(kNaN, kNaN, 5);
  EXPECT_EQ(t.x, 0.0f);
  EXPECT_EQ(t.y, 0.0f);
  EXPECT_TRUE(testkit::log_contains("_coordinate_converter_wgs_to_tile: value is not a number"));
  const point w = coord.tile_to_wgs(0, 0, kNaN);  // read as zoom 0
  EXPECT_EQ(w.x, -180.0f);
  EXPECT_TRUE(testkit::log_contains("_coordinate_converter_tile_to_wgs: value is not a number"));
}

TEST(CoordinateMend, ZoomsOutsideTheShiftRangeAreHeldTo0To22) {
  testkit::capture_log();
  const vector3 high = coord.wgs_to_tile(32.85f, 39.92f, 40);
  const vector3 z22 = coord.wgs_to_tile(32.85f, 39.92f, 22);
  EXPECT_EQ(high.x, z22.x);
  EXPECT_EQ(high.y, z22.y);
  EXPECT_EQ(high.z, 22.0f);
  const vector3 low = coord.wgs_to_tile(32.85f, 39.92f, -3);
  EXPECT_EQ(low.x, 0.0f);
  EXPECT_EQ(low.z, 0.0f);
  EXPECT_TRUE(testkit::log_contains("zoom 40 is outside 0..22"));
  const point far = coord.tile_to_wgs(1, 1, 1e9f);
  const point far22 = coord.tile_to_wgs(1, 1, 22);
  EXPECT_EQ(far.x, far22.x);
  EXPECT_EQ(far.y, far22.y);
}
