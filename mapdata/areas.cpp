// Decoders of pattern geometries, regions, administrative areas, extra-simple
// roads, buildings and points of interest, each bounded by its file.
#include "mapdata/areas.h"

#include "core/pointlist.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "platform/android_log.h"

namespace {

using namespace layout;

void logRefused(const char* what, int64_t position, const char* file, uint64_t size) {
  LOGI("%s: no record at position %lld of \"%s\" (%llu bytes)\n", what,
       static_cast<long long>(position), file, static_cast<unsigned long long>(size));
}

// Appends the pattern geometry at base + at to *g; false when it does not lie wholly
// inside the file.
bool decodePattern(const uint8_t* base, uint64_t size, int64_t at, geometry* g) {
  const uint8_t* p = mapfiles::record(base, size, 0, at, PATTERN_DELTAS);
  if (p == nullptr) return false;
  int encoding = static_cast<int>(get_bits(p, PATTERN_ENCODING));
  uint32_t n = get_bits(p, PATTERN_COUNT);
  if (mapfiles::record(base, size, 0, at, pattern_size(n, encoding)) == nullptr) return false;
  float x = static_cast<float>(get_u24(p + PATTERN_X));
  float y = static_cast<float>(get_u24(p + PATTERN_Y));
  _geometry_expand(g, static_cast<int>(n > 0 ? n : 1));
  _geometry_add_unsafe(g, x, y);
  const uint8_t* cursor = p + PATTERN_DELTAS;
  const uint32_t step = DELTA_ENCODINGS[encoding].bytes;
  for (uint32_t i = 1; i < n; ++i) {
    int32_t dx, dy;
    get_delta(cursor, encoding, &dx, &dy);
    x += static_cast<float>(dx);
    y += static_cast<float>(dy);
    _geometry_add_unsafe(g, x, y);
    cursor += step;
  }
  return true;
}

// Appends an extra-simple polyline (uint16 n, n uint24 point pairs).
bool decodeExtraSimple(const uint8_t* base, uint64_t size, int64_t at, geometry* g) {
  const uint8_t* p = mapfiles::record(base, size, 0, at, XSIMPLE_POINTS);
  if (p == nullptr) return false;
  uint32_t n = get_u16(p + XSIMPLE_COUNT);
  if (mapfiles::record(base, size, 0, at, XSIMPLE_POINTS + uint64_t{XSIMPLE_POINT_SIZE} * n) == nullptr) {
    return false;
  }
  _geometry_expand(g, static_cast<int>(n));
  for (uint32_t k = 0; k < n; ++k) {
    const uint8_t* q = p + XSIMPLE_POINTS + XSIMPLE_POINT_SIZE * k;
    _geometry_add_unsafe(g, static_cast<float>(get_u24(q)), static_cast<float>(get_u24(q + 3)));
  }
  return true;
}

// The size of the loaded file that starts at `base`, or false for any other pointer.
bool sizeOfBase(const uint8_t* base, uint64_t* size) {
  if (base == nullptr) return false;
  const struct {
    const uint8_t* base;
    uint64_t size;
  } files[] = {{pMap, pMapSize}, {rMap, rMapSize}, {opMap, opMapSize}, {bMap, bMapSize},
               {orderMap, orderMapSize}, {networkMap, networkMapSize}, {poiMap, poiMapSize},
               {nuvetBinaMap, nuvetBinaMapSize}};
  for (const auto& f : files) {
    if (f.base == base) {
      *size = f.size;
      return true;
    }
  }
  return false;
}

buildingrecord decodeBuilding(const uint8_t* base, uint64_t size, int64_t at, const char* what,
                              const char* file, int32_t position) {
  buildingrecord b = {};
  _geometry_new(&b.footprint);
  const uint8_t* p = mapfiles::record(base, size, 0, at, 1);
  if (p == nullptr || !decodePattern(base, size, at + BUILDING_PATTERN, &b.footprint)) {
    logRefused(what, position, file, size);
    _geometry_clr(&b.footprint);
    return b;
  }
  b.height = BUILDING_HEIGHT_STEP * p[BUILDING_HEIGHT] + BUILDING_HEIGHT_BASE;
  return b;
}

const uint8_t* poiRecord(int32_t position, const char* what) {
  const uint8_t* p = mapfiles::record(poiMap, poiMapSize, POI_RECORDS, position, POI_RECORD_SIZE);
  if (p == nullptr) logRefused(what, position, "poi", poiMapSize);
  return p;
}

poirecord decodePoi(const uint8_t* p) {
  if (p == nullptr) return poirecord{0, 0, 0, 0};
  return poirecord{static_cast<float>(get_u24(p + POI_X)), static_cast<float>(get_u24(p + POI_Y)),
                   static_cast<int32_t>(p[POI_CATEGORY]), static_cast<int32_t>(get_u16(p + POI_UNIT))};
}

}  // namespace

extern "C" {

geometry readSimpleGeometryPatternBounded(int64_t offset, const uint8_t* base, uint64_t size) {
  geometry g;
  _geometry_new(&g);
  if (!decodePattern(base, size, offset, &g)) {
    logRefused("readSimpleGeometryPattern", offset, "pattern file", size);
    _geometry_clr(&g);
  }
  return g;
}

geometry readSimpleGeometryPattern(int32_t offset, const uint8_t* base) {
  uint64_t size = 0;
  if (!sizeOfBase(base, &size)) {
    LOGI("readSimpleGeometryPattern: base is not a loaded map file\n");
    geometry g;
    return _geometry_new(&g);
  }
  return readSimpleGeometryPatternBounded(offset, base, size);
}

regionrecord readRegion(int32_t position) {
  regionrecord r = {};
  _geometry_new(&r.ring);
  const uint8_t* p = mapfiles::record(rMap, rMapSize, FIVE_TREE_RECORDS, position, 1);
  if (p == nullptr ||
      !decodePattern(rMap, rMapSize, int64_t{FIVE_TREE_RECORDS} + position + REGION_PATTERN, &r.ring)) {
    logRefused("readRegion", position, "region2", rMapSize);
    _geometry_clr(&r.ring);
    return r;
  }
  r.landuse = p[REGION_CLASS];
  return r;
}

geometry readOrder(int32_t position) {
  geometry g;
  _geometry_new(&g);
  if (position < 0 || !decodePattern(opMap, opMapSize, int64_t{FIVE_TREE_RECORDS} + position, &g)) {
    logRefused("readOrder", position, "orderpolygon2", opMapSize);
    _geometry_clr(&g);
  }
  return g;
}

geometry readExtraSimpleGeometry(int32_t position) {
  geometry g;
  _geometry_new(&g);
  if (position < 0 ||
      !decodeExtraSimple(pMap, pMapSize, int64_t{OFFSET_PERMANENT_FEATURE} + position, &g)) {
    logRefused("readExtraSimpleGeometry", position, "permanent", pMapSize);
    _geometry_clr(&g);
  }
  return g;
}

geometry readExtraSimpleGeometryOrder(int32_t position) {
  geometry g;
  _geometry_new(&g);
  if (position < 0 || !decodeExtraSimple(orderMap, orderMapSize, position, &g)) {
    logRefused("readExtraSimpleGeometryOrder", position, "orderfile", orderMapSize);
    _geometry_clr(&g);
  }
  return g;
}

geometry readGeometryFromCompressedBlob(int32_t position) {
  geometry g;
  _geometry_new(&g);
  if (position < 0 ||
      !decodePattern(pMap, pMapSize, int64_t{OFFSET_PERMANENT_FEATURE} + position, &g)) {
    logRefused("readGeometryFromCompressedBlob", position, "permanent", pMapSize);
    _geometry_clr(&g);
  }
  return g;
}

buildingrecord readBuilding(int32_t position) {
  if (position < 0) {
    logRefused("readBuilding", position, "building2", bMapSize);
    buildingrecord b = {};
    _geometry_new(&b.footprint);
    return b;
  }
  return decodeBuilding(bMap, bMapSize, int64_t{BUILDING_RECORDS} + position, "readBuilding",
                        "building2", position);
}

buildingrecord readBuildingFromCustomSource(const uint8_t* base, int32_t position) {
  uint64_t size = 0;
  if (position < 0 || !sizeOfBase(base, &size)) {
    logRefused("readBuildingFromCustomSource", position, "custom source", size);
    buildingrecord b = {};
    _geometry_new(&b.footprint);
    return b;
  }
  return decodeBuilding(base, size, int64_t{12} + position, "readBuildingFromCustomSource",
                        "custom source", position);
}

geometry readNuvetBuildingGeometry(int32_t position) {
  // Start point at bytes 3 and 6, encoding and count at 9-10, deltas from 11: the
  // pattern layout shifted by 3 bytes, read straight from the mapping.
  geometry g;
  _geometry_new(&g);
  if (position < 0 ||
      !decodePattern(nuvetBinaMap, nuvetBinaMapSize, int64_t{BUILDING_RECORDS} + position + 3, &g)) {
    logRefused("readNuvetBuildingGeometry", position, "customer buildings", nuvetBinaMapSize);
    _geometry_clr(&g);
  }
  return g;
}

geometry readDravikGeometry(void) {
  geometry g;
  return _geometry_new(&g);
}

poirecord readPoi(int32_t position) { return decodePoi(poiRecord(position, "readPoi")); }

poirecord readPoi_smallPointerFile(int32_t position) {
  return decodePoi(poiRecord(position, "readPoi_smallPointerFile"));
}

point readLocationOfPoi(int32_t position) {
  poirecord r = decodePoi(poiRecord(position, "readLocationOfPoi"));
  return point{r.x, r.y};
}

int64_t readPoiNameOffset(int32_t position) {
  const uint8_t* p = poiRecord(position, "readPoiNameOffset");
  return p ? int64_t{get_u32(p + POI_NAME)} : -1;
}

}  // extern "C"
