// Restriction records of "rest" and the density grid of "densitymap".
#include "mapdata/tables.h"

#include <algorithm>
#include <cmath>

#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "platform/android_log.h"

namespace {

using namespace layout;

const uint8_t* restRecord(int64_t at, uint64_t length, const char* what) {
  const uint8_t* p = mapfiles::record(restMap, restMapSize, REST_RECORDS, at, length);
  if (p == nullptr) {
    LOGI("%s: no record at position %lld of \"rest\" (%llu bytes)\n", what,
         static_cast<long long>(at), static_cast<unsigned long long>(restMapSize));
  }
  return p;
}

restriction3 decode4(const uint8_t* p) {
  if (p == nullptr) return restriction3{0, 0, 0, 0};
  return restriction3{static_cast<int32_t>(get_u24(p)), static_cast<int32_t>(get_u24(p + 3)),
                      static_cast<int32_t>(get_u24(p + 6)), static_cast<int32_t>(get_u24(p + 9))};
}

// Float to int the way a C cast truncates, without the undefined cases.
int64_t trunc64(double v) {
  if (std::isnan(v)) return 0;
  if (v > 9.0e18) return INT64_C(9000000000000000000);
  if (v < -9.0e18) return -INT64_C(9000000000000000000);
  return static_cast<int64_t>(v);
}

// A stored cell (c, r) of the stride-W grid, or 0 when it is not stored.
int32_t cellValue(int64_t c, int64_t r, int64_t stride) {
  if (densityMap == nullptr || c < 0 || r < 0) return 0;
  if (c >= densityColumns || r >= densityRows) return 0;
  int64_t index = r * stride + c;
  if (index < 0 || static_cast<uint64_t>(index) >= densityMapSize) return 0;
  return densityMap[index];
}

}  // namespace

extern "C" {

restriction2 readR2(int32_t position) {
  const uint8_t* p = restRecord(position, R2_RECORD_SIZE, "readR2");
  if (p == nullptr) return restriction2{0, 0, 0};
  return restriction2{static_cast<int32_t>(get_u24(p)), static_cast<int32_t>(get_u24(p + 3)),
                      static_cast<int32_t>(get_u24(p + 6))};
}

restriction3 readR3(int32_t position) {
  return decode4(restRecord(position, R3_RECORD_SIZE, "readR3"));
}

restriction3 readCustomRestriction(int32_t index) {
  if (index < 0) return decode4(restRecord(-1, R3_RECORD_SIZE, "readCustomRestriction"));
  return decode4(restRecord(int64_t{CUSTOM_RESTRICTION_SIZE} * index, R3_RECORD_SIZE,
                            "readCustomRestriction"));
}

int32_t readDensity(float minx, float miny, float maxx, float maxy) {
  const vector4 g = densityGridBox;
  auto cell = [](float v, float origin) {
    return static_cast<double>(static_cast<float>(trunc64(v / DENSITY_CELL_METRES))) - origin;
  };
  double c0 = cell(minx, g.minx), r0 = cell(miny, g.miny);
  double c1 = cell(maxx, g.minx), r1 = cell(maxy, g.miny);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  if (c1 < 0) c1 = 0;
  if (r1 < 0) r1 = 0;
  const int64_t W = trunc64(static_cast<double>(g.maxx - g.minx));
  const int64_t H = trunc64(static_cast<double>(g.maxy - g.miny));
  if (c0 > W) c0 = static_cast<double>(W);
  if (r0 > H) r0 = static_cast<double>(H);
  const int64_t dc = trunc64((c1 < W ? c1 : static_cast<double>(W)) - c0);
  const int64_t dr = trunc64((r1 < H ? r1 : static_cast<double>(H)) - r0);
  const int64_t cols = dc + 1, rows = dr + 1;
  if (cols <= 0 || rows <= 0) return 0;
  const int64_t ic0 = trunc64(c0), ir0 = trunc64(r0);
  // Cells beyond the stored columns and rows count as 0, so only stored ones are visited
  // (a corrupt header cannot make the loop run over billions of cells).
  const int64_t lastJ = std::min<int64_t>(dc, int64_t{densityColumns} - 1 - ic0);
  const int64_t lastI = std::min<int64_t>(dr, int64_t{densityRows} - 1 - ir0);
  int64_t sum = 0;
  for (int64_t i = 0; i <= lastI; ++i) {
    for (int64_t j = 0; j <= lastJ; ++j) sum += cellValue(ic0 + j, ir0 + i, W);
  }
  return static_cast<int32_t>(sum / (cols * rows));
}

int32_t readAverageDensity(float minx, float miny, float maxx, float maxy) {
  return readDensity(minx, miny, maxx, maxy);
}

int32_t readDensityOfArea(float minx, float miny, float maxx, float maxy) {
  return readDensity(minx, miny, maxx, maxy);
}

}  // extern "C"
