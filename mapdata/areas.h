// Records found through the area, building, POI and simplified-road trees:
// pattern geometries (simplified roads, land-use regions, administrative areas),
// extra-simple roads, buildings and points of interest. They store absolute metres
// (uint24), no origin. Every returned geometry is a new list owned by the caller.
//
// Every decoder checks its record against its file; a refused position is logged
// and yields an empty geometry (room for 8, none used) or a zeroed record.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

struct poirecord {
  float x;
  float y;
  int32_t category;
  int32_t unit;
};

struct buildingrecord {
  int32_t height;  // metres: 3 x class + 15
  geometry footprint;
};

struct regionrecord {
  int32_t landuse;  // class 0..31
  geometry ring;
};

// The pattern geometry at base + offset. `size` bounds the read: pass the size of the
// mapped file that `base` starts. readSimpleGeometryPattern finds that size itself
// for the bases of the loaded files (pMap, rMap, opMap, bMap) and refuses others.
geometry readSimpleGeometryPattern(int32_t offset, const uint8_t* base);
geometry readSimpleGeometryPatternBounded(int64_t offset, const uint8_t* base, uint64_t size);

regionrecord readRegion(int32_t position);
geometry readOrder(int32_t position);
geometry readExtraSimpleGeometry(int32_t position);
buildingrecord readBuilding(int32_t position);
poirecord readPoi(int32_t position);
poirecord readPoi_smallPointerFile(int32_t position);
point readLocationOfPoi(int32_t position);
// The uint32 name offset at bytes 6-9 of a POI record; -1 when refused.
int64_t readPoiNameOffset(int32_t position);

geometry readExtraSimpleGeometryOrder(int32_t position);
geometry readGeometryFromCompressedBlob(int32_t position);
buildingrecord readBuildingFromCustomSource(const uint8_t* base, int32_t position);
geometry readNuvetBuildingGeometry(int32_t position);
geometry readDravikGeometry(void);

}  // extern "C"
