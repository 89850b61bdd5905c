// The fourteen map files of the data folder: loaders, the process-wide globals they
// fill (mapped bases, sizes, header offsets and counts, tree descriptors) and the
// bounds checks every decoder uses.
//
// Start-up calls the loaders once, in this order, each with the data folder (ending
// in "/") and its file name: loadBuildingLayer "building2", loadNetworkLayer_v2
// "network", loadNavigationLayer "navigation_v2", loadPoiNames "poiAdress",
// loadPoiLayer "poi", loadNodeLayer "nodes_v2", loadRegionLayer "region2",
// loadPermanentLayer "permanent", loadOrderPolygonLayer "orderpolygon2",
// loadNetworkNames "networkAdress", loadOrderLayer "orderfile", loadOrderNames
// "orderAdress", loadRestrictions "rest", loadDensityMap "densitymap"
// (loadMapFiles does exactly that). Afterwards everything here is read-only and any
// thread reads it without a lock.
//
// A file that is missing, unreadable or shorter than its header is logged; its
// globals stay zero (null base, size 0, empty trees), and every decoder of it refuses
// all positions. A section entry that points outside its file, or whose trailer gives
// a root outside the section or a depth outside 2..7, gives an empty tree (depth 0).
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// One decoded R-tree node: its entries in stored order and its box in metres.
struct nodelistentry {
  intlist children;
  vector4 box;
};

// A growable array of decoded nodes (list header order: array, used, capacity).
struct nodelist {
  nodelistentry* array;
  int32_t used;
  int32_t capacity;
};

// One R-tree section of a mapped file. An empty tree has depth 0 and no base.
struct treedescriptor {
  const uint8_t* base;     // first byte of the mapped file
  nodelistentry root;      // read at load time
  int32_t depth;           // 2..7, or 0 for an empty / refused tree
  int32_t kind;            // kind code (layout::KIND_...)
  uint32_t sectionOffset;  // offset of the section in the file
  uint32_t sectionSize;    // size of the section in bytes
};

// ---- "building2" (optional) ----
extern const uint8_t* bMap;
extern uint64_t bMapSize;
extern treedescriptor building;
extern uint8_t global_is_building_file_exists;
extern int buildingFile;  // kept read handle (descriptor), -1 when not open

// ---- "network" ----
extern const uint8_t* networkMap;
extern uint64_t networkMapSize;
extern treedescriptor network[8];
extern int networkFile;

// ---- "navigation_v2" ----
extern const uint8_t* navMap;
extern uint64_t navMapSize;

// ---- "poiAdress" ----
extern const uint8_t* poiNameMap;
extern uint64_t poiNameMapSize;
extern uint32_t OFFSET_POI_NAME_FILE;
extern uint32_t OFFSET_POI_NAME_INDEX;
extern int32_t numberOfPoiNameIndexItem;

// ---- "poi" ----
extern const uint8_t* poiMap;
extern uint64_t poiMapSize;
extern treedescriptor poi;
extern int poiFile;

// ---- "nodes_v2" ----
extern const uint8_t* nodeMap;
extern uint64_t nodeMapSize;

// ---- "region2" ----
extern const uint8_t* rMap;
extern uint64_t rMapSize;
extern treedescriptor region[5];

// ---- "permanent" ----
extern const uint8_t* pMap;
extern uint64_t pMapSize;
extern uint32_t OFFSET_PERMANENT_FEATURE;
extern uint32_t OFFSET_SIMPLE_FEATURE;
extern uint32_t OFFSET_ORDER_LABEL_FEATURE;  // always 64 once "permanent" is loaded
extern treedescriptor orderLabel[3];
extern treedescriptor xnetwork[2];
extern treedescriptor xnetwork_extreme[2];
extern treedescriptor snetwork[6];

// ---- "orderpolygon2" ----
extern const uint8_t* opMap;
extern uint64_t opMapSize;
extern treedescriptor orderPolygon[5];

// ---- "networkAdress" ----
extern const uint8_t* networkNameMap;
extern uint64_t networkNameMapSize;
extern uint32_t OFFSET_NETWORK_NAME_FILE;
extern uint32_t OFFSET_NETWORK_NAME_INDEX;
extern int32_t numberOfNetworkNameIndexItem;
extern int networkNameFile;

// ---- "orderfile" (heap copy) ----
extern const uint8_t* orderMap;
extern uint64_t orderMapSize;
extern int32_t numberOfOrderItem;

// ---- "orderAdress" ----
extern const uint8_t* orderNameMap;
extern uint64_t orderNameMapSize;
extern uint32_t OFFSET_ORDER_NAME_FILE;
extern uint32_t OFFSET_ORDER_NAME_INDEX;
extern int32_t numberOfOrderNameIndexItem;

// ---- "rest" ----
extern const uint8_t* restMap;
extern uint64_t restMapSize;
extern treedescriptor r2;
extern treedescriptor r3;

// ---- "densitymap" (heap copy of the cells) ----
extern int16_t* densityMap;
extern vector4 densityGridBox;    // {minX, minY, maxX, maxY} in cell units
extern uint32_t densityColumns;   // from the header; 0 when not loaded
extern uint32_t densityRows;
extern uint64_t densityMapSize;   // number of cells held (columns x rows, or 0)

// ---- loaders ----
int32_t doesFileExist(const char* path);
void loadBuildingLayer(string dataFolder, const char* fileName);
void loadNetworkLayer_v2(string dataFolder, const char* fileName);
void loadNavigationLayer(string dataFolder, const char* fileName);
void loadPoiNames(string dataFolder, const char* fileName);
void loadPoiLayer(string dataFolder, const char* fileName);
void loadNodeLayer(string dataFolder, const char* fileName);
void loadRegionLayer(string dataFolder, const char* fileName);
void loadPermanentLayer(string dataFolder, const char* fileName);
void loadOrderPolygonLayer(string dataFolder, const char* fileName);
void loadNetworkNames(string dataFolder, const char* fileName);
void loadOrderLayer(string dataFolder, const char* fileName);
void loadOrderNames(string dataFolder, const char* fileName);
void loadRestrictions(string dataFolder, const char* fileName);
void loadDensityMap(string dataFolder, const char* fileName);

// All fourteen in start-up order (a convenience for start-up and tests).
void loadMapFiles(string dataFolder);

// Customer layers: no entry point calls them; each maps its file and reads one tree
// (16-byte header, section entry at byte 8, kind 0) into its descriptor.
extern treedescriptor dravikServisHatti, dravikServisKutu, dravikAnaHat,
    dravikBaglantiElemani, dravikBina, dravikVana, dravikRegulator, nuvetBina, nuvetKapi;
extern const uint8_t* nuvetBinaMap;
extern uint64_t nuvetBinaMapSize;
extern int nuvetBinaFile;
void loadDravikServisHatti(string dataFolder, const char* fileName);
void loadDravikServisKutu(string dataFolder, const char* fileName);
void loadDravikAnaHat(string dataFolder, const char* fileName);
void loadDravikBaglantiElemani(string dataFolder, const char* fileName);
void loadDravikBina(string dataFolder, const char* fileName);
void loadDravikVana(string dataFolder, const char* fileName);
void loadDravikRegulator(string dataFolder, const char* fileName);
void loadNuvetBina(string dataFolder, const char* fileName);
void loadnuvetKapi(string dataFolder, const char* fileName);

}  // extern "C"

namespace mapfiles {

// True when [offset, offset + length) lies inside a loaded file of `size` bytes.
inline bool inside(const uint8_t* base, uint64_t size, uint64_t offset, uint64_t length) {
  return base != nullptr && offset <= size && length <= size - offset;
}

// Record position checked against the file: base + start + position, `length` bytes.
// Null when refused (negative position, not loaded, or past the end).
inline const uint8_t* record(const uint8_t* base, uint64_t size, uint64_t start, int64_t position,
                             uint64_t length) {
  if (position < 0) return nullptr;
  uint64_t at = start + static_cast<uint64_t>(position);
  return inside(base, size, at, length) ? base + at : nullptr;
}

// The tree descriptor of the section entry at `entry` (8 bytes inside the file's
// header) of a file of `size` bytes at `base`, checked as the loaders check it: an
// empty tree (depth 0) when the section, its root or its depth is bad, with a log line
// naming `fileName` and `index`.
treedescriptor read_tree(const uint8_t* base, uint64_t size, const uint8_t* entry, int32_t kind,
                         const char* fileName, int index);

// Forgets every loaded file and resets every global to its state before start-up.
// Mappings are not released (the engine never unmaps); for tests that load several
// data folders in one process.
void reset_for_tests();

// reset_for_tests, then loadMapFiles of `folder` ("/" appended when it does not end
// in one): loads a data folder as start-up does, whatever was loaded before.
void load_for_tests(const char* folder);

}  // namespace mapfiles
