// libFuzzer target for the record decoders and the R-tree walk. The input is 32
// bytes of parameters followed by one "file" that every map global points at, with
// header offsets and counts taken from the parameters: every decoder must stay inside
// the file whatever the bytes say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/list.h"
#include "core/pointlist.h"
#include "mapdata/areas.h"
#include "mapdata/graph.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "mapdata/tables.h"
#include "mapdata/units.h"

namespace {

uint32_t word(const uint8_t* p, int k) {
  const uint8_t* q = p + 4 * k;
  return q[0] | uint32_t{q[1]} << 8 | uint32_t{q[2]} << 16 | uint32_t{q[3]} << 24;
}

void drop(geometry g) { _geometry_free(&g); }
void drop(string s) { free(s.text); }

void install(const uint8_t* file, size_t n, const uint8_t* params, std::vector<int16_t>* cells) {
  for (const uint8_t** base : {&bMap, &networkMap, &navMap, &poiNameMap, &poiMap, &nodeMap, &rMap,
                               &pMap, &opMap, &networkNameMap, &orderMap, &orderNameMap, &restMap}) {
    *base = file;
  }
  for (uint64_t* size : {&bMapSize, &networkMapSize, &navMapSize, &poiNameMapSize, &poiMapSize,
                         &nodeMapSize, &rMapSize, &pMapSize, &opMapSize, &networkNameMapSize,
                         &orderMapSize, &orderNameMapSize, &restMapSize}) {
    *size = n;
  }
  nuvetBinaMap = file;
  nuvetBinaMapSize = n;
  // Header values are whatever the file's header would hold.
  OFFSET_PERMANENT_FEATURE = word(params, 2) % (n + 64);
  OFFSET_SIMPLE_FEATURE = word(params, 3) % (n + 64);
  OFFSET_ORDER_LABEL_FEATURE = 64;
  OFFSET_NETWORK_NAME_FILE = OFFSET_POI_NAME_FILE = OFFSET_ORDER_NAME_FILE = word(params, 4) % (n + 8);
  OFFSET_NETWORK_NAME_INDEX = OFFSET_POI_NAME_INDEX = OFFSET_ORDER_NAME_INDEX = word(params, 5) % (n + 8);
  numberOfNetworkNameIndexItem = numberOfPoiNameIndexItem = numberOfOrderNameIndexItem =
      static_cast<int32_t>(word(params, 6) & 0xFFFF);
  numberOfOrderItem = static_cast<int32_t>(word(params, 6) >> 16);  // may exceed the file
  // Density: the loader guarantees the stored cells; the bounds are anything.
  uint32_t columns = params[28] % 17, rows = params[29] % 17;
  cells->assign(size_t{columns} * rows, 0);
  for (size_t i = 0; i < cells->size() && 2 * i + 1 < n; ++i) {
    (*cells)[i] = static_cast<int16_t>(file[2 * i] | file[2 * i + 1] << 8);
  }
  densityMap = cells->empty() ? nullptr : cells->data();
  densityMapSize = cells->size();
  densityColumns = columns;
  densityRows = rows;
  densityGridBox = {static_cast<float>(static_cast<int8_t>(params[30])),
                    static_cast<float>(static_cast<int8_t>(params[31])),
                    static_cast<float>(static_cast<int32_t>(word(params, 4)) >> 8),
                    static_cast<float>(static_cast<int32_t>(word(params, 5)) >> 8)};
}

void decodeAt(int32_t pos) {
  drop(readGeometry_v2(pos));
  readFirstPointOfNetwork(pos);
  readFromNodeOfNetwork(pos);
  readDirectionFlow(pos);
  readParentOfNetwork(pos);
  readnav_v2(pos);
  drop(readNameFromFeature_v2(pos));
  drop(readName_v2(pos));
  drop(readPoiName(pos));
  drop(readOrderName(pos));
  drop(readPoiNameFromFeature(pos));
  intlist pointers = readPoiReversePointers(pos);
  _intlist_free(&pointers);
  orderlabel label = readOrderLabel(pos);
  drop(label.text);
  namerecordview v = readNameRecordView(pos & 3, pos);
  for (int32_t k = 0; v.valid && k < v.pointerCount && k < 64; ++k) nameRecordPointer(v, k);
  readNameIndexEntry(pos & 3, pos);
  drop(readSimpleGeometryPattern(pos, pMap));
  regionrecord r = readRegion(pos);
  drop(r.ring);
  drop(readOrder(pos));
  drop(readExtraSimpleGeometry(pos));
  drop(readExtraSimpleGeometryOrder(pos));
  drop(readGeometryFromCompressedBlob(pos));
  buildingrecord b = readBuilding(pos);
  drop(b.footprint);
  buildingrecord c = readBuildingFromCustomSource(bMap, pos);
  drop(c.footprint);
  drop(readNuvetBuildingGeometry(pos));
  readPoi(pos);
  readLocationOfPoi(pos);
  readPoiNameOffset(pos);
  getNode(pos);
  getLink(pos);
  orderitem o = readOrderItem(pos);
  freeOrderItem(&o);
  orderitemsimple s = readOrderItemSimple(pos);
  drop(s.name);
  readR2(pos);
  readR3(pos);
  readCustomRestriction(pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 32) return 0;
  const uint8_t* params = data;
  const uint8_t* file = data + 32;
  const size_t n = size - 32;
  std::vector<int16_t> cells;
  install(file, n, params, &cells);

  const int32_t positions[] = {static_cast<int32_t>(word(params, 0)), static_cast<int32_t>(word(params, 1)),
                               0, 1, static_cast<int32_t>(n / 2), static_cast<int32_t>(n) - 20};
  for (int32_t pos : positions) decodeAt(pos);
  // Positions the file itself names, as links and tree leaves hand them on.
  for (size_t i = 0; i + 4 <= n && i < 64; i += 4) decodeAt(static_cast<int32_t>(word(file, static_cast<int>(i / 4))));

  const float x = static_cast<float>(word(params, 0) & 0xFFFFFF), y = static_cast<float>(word(params, 1) & 0xFFFFFF);
  readDensity(x, y, x + static_cast<float>(params[28]) * 5000.0f, y + static_cast<float>(params[29]) * 5000.0f);

  // The R-tree: a section entry from the parameters, checked as the loaders check it.
  uint8_t entry[8];
  std::memcpy(entry, params + 8, 8);
  treedescriptor tree = mapfiles::read_tree(file, n, entry, 1, "fuzz", 0);
  const vector4 boxes[] = {{x, y, x + static_cast<float>(params[30]) * 100.0f, y + static_cast<float>(params[31]) * 100.0f},
                           {-1, -1, 16777216, 16777216}};
  for (const vector4& box : boxes) {
    intlist hits = rTree(box, tree);
    for (int32_t i = 0; i < hits.used && i < 16; ++i) decodeAt(hits.array[i]);
    _intlist_free(&hits);
  }
  _intlist_free(&tree.root.children);
  return 0;
}
