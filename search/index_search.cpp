#include "search/index_search.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/list.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "platform/android_log.h"
#include "search/fold.h"

thread_local uint8_t tempaddressSearchLimitOverride = 0;

namespace {

// Half the scan window around the binary search's last probe.
constexpr int32_t kScanHalfWindow = 500;
// The binary search stops once the range is this narrow.
constexpr int32_t kBinaryStopSpan = 199;

long clock_ms() { return static_cast<long>(clock() / 1000); }

// Name file of a layer code; -1 for a code that selects no index.
int32_t name_file_of(int32_t layer) {
  if (layer == kSearchLayerRoads) return NAME_FILE_NETWORK;
  if (layer == kSearchLayerPois) return NAME_FILE_POI;
  return -1;
}

// A name folded into a caller's buffer: up to 255 bytes and a NUL, len counting it.
struct foldedname {
  char bytes[layout::NAME_MAX_LENGTH + 1];
  string s;
};

// Reads and folds the name of index entry i. A refused entry or record yields the
// empty name, which contains nothing and sorts first.
void read_folded_name(int32_t file, int32_t i, foldedname* out) {
  out->bytes[0] = 0;
  out->s = {out->bytes, 1, static_cast<int32_t>(sizeof out->bytes)};
  const nameindexentry e = readNameIndexEntry(file, i);
  if (!e.valid) return;
  const namerecordview v = readNameRecordView(file, e.nameOffset);
  if (!v.valid) return;
  const int32_t n = v.length < static_cast<int32_t>(layout::NAME_MAX_LENGTH)
                        ? v.length
                        : static_cast<int32_t>(layout::NAME_MAX_LENGTH);
  std::memcpy(out->bytes, v.text, static_cast<size_t>(n));
  out->bytes[n] = 0;
  // Every byte of the name takes part, its NUL counted, for roads as for POIs.
  out->s.len = n + 1;
  convertToComparable(&out->s);
}

bool entry_searchable(int32_t file, int32_t i) {
  const nameindexentry e = readNameIndexEntry(file, i);
  return e.valid && e.searchable;
}

// Raw 4 bytes of an index entry, or null when the index does not hold it.
const uint8_t* entry_bytes(int32_t file, int32_t index) {
  if (index < 0 || index >= numberOfNameIndexItems(file)) return nullptr;
  const uint8_t* base = file == NAME_FILE_NETWORK ? networkNameMap : poiNameMap;
  const uint64_t size = file == NAME_FILE_NETWORK ? networkNameMapSize : poiNameMapSize;
  const uint64_t at = (file == NAME_FILE_NETWORK ? OFFSET_NETWORK_NAME_INDEX : OFFSET_POI_NAME_INDEX) +
                      static_cast<uint64_t>(index) * layout::NAME_INDEX_ENTRY_SIZE;
  return mapfiles::inside(base, size, at, layout::NAME_INDEX_ENTRY_SIZE) ? base + at : nullptr;
}

int32_t entry_name_offset(int32_t file, int32_t index) {
  const nameindexentry e = readNameIndexEntry(file, index);
  return e.valid ? e.nameOffset : 0;
}

int32_t entry_real(int32_t file, int32_t index) {
  const uint8_t* p = entry_bytes(file, index);
  return p ? (p[2] >> 7) & 1 : 0;
}

// Unit id of a record: bytes 13-14 of a road, 10-11 of a POI; 0 when refused.
int32_t unit_of(int32_t layer, int32_t position) {
  if (layer == kSearchLayerRoads) {
    return checkNetworkRecord(position) ? readParentOfNetwork(position) : 0;
  }
  const uint8_t* p =
      mapfiles::record(poiMap, poiMapSize, layout::POI_RECORDS, position, layout::POI_RECORD_SIZE);
  return p ? static_cast<int32_t>(layout::get_u16(p + layout::POI_UNIT)) : 0;
}

bool passes_filter(const orderitem& unit, int32_t level, int32_t id) {
  switch (level) {
    case kFilterProvince: return unit.grandparent == id;
    case kFilterDistrict: return unit.parent == id;
    case kFilterUnit: return unit.id == id;
    case kFilterNoRecord: return false;
    default: return true;
  }
}

// True when the folded name holds every required word (words of len 1 or less, the
// cleared ones, are not required); no list requires nothing.
bool holds_required(string folded, const stringlist* required) {
  if (required == nullptr || required->array == nullptr) return true;
  for (int32_t w = 0; w < required->used; w++) {
    if (required->array[w].len <= 1) continue;
    if (containsString(folded, required->array[w]) < 0) return false;
  }
  return true;
}

// Binary search to the probe around which the window is scanned. Never reads outside
// the index: the forward step to a searchable entry stops at its end.
int32_t binary_probe(int32_t file, int32_t count, string query) {
  int32_t lo = 0;
  int32_t hi = count - 1;
  int32_t p = 0;
  foldedname name;
  do {
    p = lo + (hi - lo) / 2;
    int32_t q = p;
    while (q < count && !entry_searchable(file, q)) q++;
    if (q == count) {
      // Nothing from p to the end takes part: what can match lies below p.
      if (hi == p) break;
      hi = p;
      continue;
    }
    p = q;
    read_folded_name(file, p, &name);
    const int32_t c = compare(name.s, query);
    if (containsString(name.s, query) >= 0 || c == 0) break;
    if (c == 1) {
      if (hi == p) break;
      hi = p;
    } else {
      lo = p;
    }
  } while (hi - lo > kBinaryStopSpan);
  return p;
}

}  // namespace

extern "C" {

addressresultlist _addressresultlist_new(addressresultlist* l) {
  addressresultlist r;
  r.array = static_cast<addressresult*>(std::calloc(kAddressResultCapacity, sizeof(addressresult)));
  r.used = 0;
  r.capacity = r.array ? kAddressResultCapacity : 0;
  if (l) *l = r;
  return r;
}

void _addressresultlist_free(addressresultlist* l) {
  if (l == nullptr) return;
  for (int32_t i = 0; i < l->used; i++) std::free(l->array[i].name.text);
  std::free(l->array);
  *l = {nullptr, 0, 0};
}

int32_t _addressresultlist_add_copy(addressresultlist* l, const addressresult* r) {
  if (l == nullptr || r == nullptr || l->used >= l->capacity) return 0;
  addressresult copy = *r;
  _string_copy(&copy.name, r->name);
  l->array[l->used++] = copy;
  return 1;
}

}  // extern "C"

int32_t getPoiNameAdressFromIndex(int32_t index) { return entry_name_offset(NAME_FILE_POI, index); }
int32_t getNetworkNameAdressFromIndex(int32_t index) {
  return entry_name_offset(NAME_FILE_NETWORK, index);
}
int32_t isPoiNameSearchable(int32_t index) { return entry_searchable(NAME_FILE_POI, index) ? 1 : 0; }
int32_t isNetworkNameSearchable(int32_t index) {
  return entry_searchable(NAME_FILE_NETWORK, index) ? 1 : 0;
}
int32_t isPoiNameReal(int32_t index) { return entry_real(NAME_FILE_POI, index); }
int32_t isNetworkNameReal(int32_t index) { return entry_real(NAME_FILE_NETWORK, index); }

void getReversePointers(int32_t entry, int32_t filterLevel, int32_t filterId, int32_t layer,
                        int32_t matchPos, addressresultlist* results) {
  const int32_t file = name_file_of(layer);
  if (file < 0 || results == nullptr || results->array == nullptr) return;
  const nameindexentry e = readNameIndexEntry(file, entry);
  if (!e.valid) return;
  const namerecordview v = readNameRecordView(file, e.nameOffset);
  if (!v.valid) return;
  for (int32_t k = 0; k < v.pointerCount; k++) {
    if (results->used > kAddressResultCapacity - 1 || results->used >= results->capacity) break;
    const int32_t position = nameRecordPointer(v, k);
    const int32_t unitId = unit_of(layer, position);
    if (unitId == 0) continue;
    orderitem unit = readOrderItem(unitId);
    if (passes_filter(unit, filterLevel, filterId)) {
      addressresult r;
      if (layer == kSearchLayerRoads) {
        r.name = readName_v2(e.nameOffset);
        r.name.len += 1;  // road names come without their NUL counted
      } else {
        r.name = readPoiName(e.nameOffset);
      }
      r.position = position;
      r.provinceId = unit.grandparent;
      r.districtId = unit.parent;
      r.orderId = unitId;
      r.matchPos = matchPos;
      r.distance = -1;
      r.layer = layer;
      const point at = layer == kSearchLayerRoads ? readFirstPointOfNetwork(position)
                                                  : readLocationOfPoi(position);
      r.x = at.x;
      r.y = at.y;
      results->array[results->used++] = r;
    }
    freeOrderItem(&unit);
  }
}

namespace {

// The one-word search; with `required`, a name's records are collected only when the
// name holds every required word, so that the cap counts only those.
addressresultlist search_word(addressresultlist* out, string query, intlist layers,
                              int32_t filterLevel, int32_t filterId, const stringlist* required) {
  const long t0 = clock_ms();
  addressresultlist results = _addressresultlist_new(nullptr);
  // The caller's text stays as it is: the search folds its own copy.
  string q;
  _string_copy(&q, query);
  convertQueryToWin1254(&q);
  // Two letters or fewer (a Turkish letter is one byte by now).
  const bool tooShort = queryLetterCount(q) <= 2;
  convertToComparable(&q);
  if (tooShort && tempaddressSearchLimitOverride == 0) {
    std::free(q.text);
    if (out) *out = results;
    return results;
  }
  {
    for (int32_t k = 0; k < layers.used && layers.array != nullptr; k++) {
      const long tl = clock_ms();
      const int32_t layer = layers.array[k];
      const int32_t file = name_file_of(layer);
      const int32_t count = file < 0 ? 0 : numberOfNameIndexItems(file);
      if (count <= 0) continue;

      const int32_t p = binary_probe(file, count, q);
      LOGI("Binary Search Completed in %ld ms\n", clock_ms() - tl);

      const int32_t from = p - kScanHalfWindow > 0 ? p - kScanHalfWindow : 0;
      const int32_t to = p + kScanHalfWindow < count ? p + kScanHalfWindow : count;
      foldedname name;
      for (int32_t i = from; i < to; i++) {
        read_folded_name(file, i, &name);
        const int32_t m = containsString(name.s, q);
        if (m >= 0 && holds_required(name.s, required))
          getReversePointers(i, filterLevel, filterId, layer, m, &results);
      }
      LOGI("Read Completed in %ld ms\n", clock_ms() - tl);
      LOGI("Layer %d completed in %ld ms \n", k, clock_ms() - tl);
    }
  }
  std::free(q.text);
  LOGI("Adress Search completed in %ld ms \n ", clock_ms() - t0);
  if (out) *out = results;
  return results;
}

}  // namespace

addressresultlist adressSearch(addressresultlist* out, string query, intlist layers,
                               int32_t filterLevel, int32_t filterId) {
  return search_word(out, query, layers, filterLevel, filterId, nullptr);
}

addressresultlist adressSearchRequiring(addressresultlist* out, string query, intlist layers,
                                        int32_t filterLevel, int32_t filterId,
                                        stringlist required) {
  return search_word(out, query, layers, filterLevel, filterId, &required);
}
