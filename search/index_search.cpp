#include "search/index_search.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "core/list.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/namefold.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "platform/android_log.h"
#include "search/fold.h"

thread_local uint8_t tempaddressSearchLimitOverride = 0;
uint8_t global_address_search_plain = 0;

namespace {

// Half the scan window around the binary search's last probe.
constexpr int32_t kScanHalfWindow = 500;
// The binary search stops once the range is this narrow.
constexpr int32_t kBinaryStopSpan = 199;

long clock_ms() { return static_cast<long>(clock() / 1000); }

// Number of text bytes before the NUL, never beyond what `len` promises (as the
// substring test counts them).
int32_t text_bytes(const string& s) {
  if (s.text == nullptr || s.len <= 1) return 0;
  const void* nul = std::memchr(s.text, 0, static_cast<size_t>(s.len - 1));
  return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - s.text) : s.len - 1;
}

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

// ---- The folded indexes of the fast form ----
//
// Per name file: the folded text of every index entry (up to its first NUL, as the
// substring test reads it) followed by a NUL, all entries in index order in one buffer,
// so that the scan window is one stretch of memory searched with memmem; and the unit
// id of every record each entry's name record points to, so that the administrative
// filter reads no record that it rejects. A match never spans two entries: neither a
// query word nor a name text holds a NUL.
struct foldedindex {
  std::vector<char> text;
  std::vector<int32_t> start;      // entry i's text begins at start[i]; count + 1 values
  std::vector<int32_t> unitStart;  // entry i's record units begin at unitStart[i]
  std::vector<uint16_t> units;     // 0 for a refused record (it never passes)
};

// What the folded indexes were built from; a change of any of it builds them again.
struct indexsource {
  const uint8_t* maps[4];
  uint64_t sizes[4];
  int32_t counts[2];
  uint32_t offsets[2];
  bool operator==(const indexsource&) const = default;
};

struct foldedindexes {
  indexsource source;
  foldedindex files[2];  // NAME_FILE_NETWORK, NAME_FILE_POI
};

indexsource current_source() {
  indexsource s = {};
  s.maps[0] = networkNameMap;
  s.sizes[0] = networkNameMapSize;
  s.maps[1] = poiNameMap;
  s.sizes[1] = poiNameMapSize;
  s.maps[2] = networkMap;
  s.sizes[2] = networkMapSize;
  s.maps[3] = poiMap;
  s.sizes[3] = poiMapSize;
  s.counts[0] = numberOfNameIndexItems(NAME_FILE_NETWORK);
  s.counts[1] = numberOfNameIndexItems(NAME_FILE_POI);
  s.offsets[0] = OFFSET_NETWORK_NAME_INDEX;
  s.offsets[1] = OFFSET_POI_NAME_INDEX;
  return s;
}

void build_folded_index(int32_t file, foldedindex* out) {
  const int32_t layer = file == NAME_FILE_NETWORK ? kSearchLayerRoads : kSearchLayerPois;
  const int32_t count = numberOfNameIndexItems(file);
  out->start.reserve(static_cast<size_t>(count) + 1);
  out->unitStart.reserve(static_cast<size_t>(count) + 1);
  for (int32_t i = 0; i < count; i++) {
    out->start.push_back(static_cast<int32_t>(out->text.size()));
    out->unitStart.push_back(static_cast<int32_t>(out->units.size()));
    const nameindexentry e = readNameIndexEntry(file, i);
    const namerecordview v = e.valid ? readNameRecordView(file, e.nameOffset) : namerecordview{};
    if (v.valid) {
      const int32_t n = std::min(v.length, static_cast<int32_t>(layout::NAME_MAX_LENGTH));
      for (int32_t b = 0; b < n && v.text[b] != 0; b++)
        out->text.push_back(static_cast<char>(foldTurkishByte(v.text[b])));
      for (int32_t k = 0; k < v.pointerCount; k++)
        out->units.push_back(static_cast<uint16_t>(unit_of(layer, nameRecordPointer(v, k))));
    }
    out->text.push_back(0);
  }
  out->start.push_back(static_cast<int32_t>(out->text.size()));
  out->unitStart.push_back(static_cast<int32_t>(out->units.size()));
}

std::mutex g_indexesLock;
std::shared_ptr<const foldedindexes> g_indexes;

// The folded indexes of the loaded map files, built on first use after they change.
std::shared_ptr<const foldedindexes> folded_indexes() {
  const indexsource source = current_source();
  std::lock_guard<std::mutex> hold(g_indexesLock);
  if (g_indexes && g_indexes->source == source) return g_indexes;
  const long t0 = clock_ms();
  auto built = std::make_shared<foldedindexes>();
  built->source = source;
  build_folded_index(NAME_FILE_NETWORK, &built->files[NAME_FILE_NETWORK]);
  build_folded_index(NAME_FILE_POI, &built->files[NAME_FILE_POI]);
  size_t bytes = 0;
  for (const foldedindex& f : built->files)
    bytes += f.text.capacity() + 4 * (f.start.capacity() + f.unitStart.capacity()) +
             2 * f.units.capacity();
  LOGI("Address search indexes built in %ld ms, %zu bytes\n", clock_ms() - t0, bytes);
  g_indexes = built;
  return g_indexes;
}

// First occurrence of the needle's bytes in text[0, n), or -1.
int32_t find_in(const char* text, int32_t n, const char* needle, int32_t nn) {
  const void* at = memmem(text, static_cast<size_t>(n), needle, static_cast<size_t>(nn));
  return at ? static_cast<int32_t>(static_cast<const char*>(at) - text) : -1;
}

// A required word's text, its length counted once per search.
struct wordtext {
  const char* text;
  int32_t length;
};

bool holds_required_text(const char* text, int32_t n, const std::vector<wordtext>& required) {
  for (const wordtext& w : required)
    if (find_in(text, n, w.text, w.length) < 0) return false;
  return true;
}

// Parent and grandparent of a unit when the unit, its parent and its grandparent all lie
// in the unit table; false otherwise.
bool unit_parents(int32_t id, int32_t* parent, int32_t* grandparent) {
  auto parent_of = [](int32_t u, int32_t* p) {
    if (u < 0 || u >= numberOfOrderItem || orderMap == nullptr ||
        uint64_t{layout::UNIT_RECORD_SIZE} * (static_cast<uint64_t>(u) + 1) > orderMapSize)
      return false;
    *p = static_cast<int32_t>(layout::get_u24(orderMap + uint64_t{layout::UNIT_RECORD_SIZE} * u +
                                               layout::UNIT_PARENT));
    return true;
  };
  int32_t g = 0;
  return parent_of(id, parent) && parent_of(*parent, grandparent) && parent_of(*grandparent, &g);
}

// Start of a record in its file, or null (as the readers refuse it).
const void* record_start(int32_t layer, int32_t position) {
  return layer == kSearchLayerRoads
             ? mapfiles::record(networkMap, networkMapSize, layout::NETWORK_RECORDS, position, 1)
             : mapfiles::record(poiMap, poiMapSize, layout::POI_RECORDS, position, 1);
}

// readFirstPointOfNetwork of a road whose record passed checkNetworkRecord (its unit is
// not 0): the start point's two fields, without decoding the rest of the head.
point road_start(int32_t position) {
  const uint8_t* p = mapfiles::record(networkMap, networkMapSize, layout::NETWORK_RECORDS, position,
                                      layout::ROAD_DELTAS_UNNAMED);
  if (p == nullptr) return readFirstPointOfNetwork(position);
  const int32_t x = static_cast<int32_t>(layout::get_bits(p, layout::ROAD_X));
  const int32_t y = static_cast<int32_t>(layout::get_bits(p, layout::ROAD_Y));
  return point{static_cast<float>(x + layout::ORIGIN_X), static_cast<float>(y + layout::ORIGIN_Y)};
}

// getReversePointers of the fast form: the same records in the same order, without the
// names copied. The records that pass are gathered a few at a time and fetched ahead, as
// they lie anywhere in their file.
void collect_name(const foldedindex& index, int32_t file, int32_t entry, int32_t filterLevel,
                  int32_t filterId, int32_t layer, int32_t matchPos, addresshit* hits,
                  int32_t* used) {
  const nameindexentry e = readNameIndexEntry(file, entry);
  if (!e.valid) return;
  const namerecordview v = readNameRecordView(file, e.nameOffset);
  if (!v.valid) return;
  const uint16_t* units = index.units.data() + index.unitStart[static_cast<size_t>(entry)];
  constexpr int32_t kBatch = 16;
  struct passing {
    int32_t position, unitId, parent, grandparent;
  };
  passing batch[kBatch];
  int32_t k = 0;
  while (k < v.pointerCount && *used < kAddressHitCapacity) {
    int32_t n = 0;
    for (; k < v.pointerCount && n < kBatch && *used + n < kAddressHitCapacity; k++) {
      const int32_t unitId = units[k];
      if (unitId == 0) continue;
      int32_t parent = 0;
      int32_t grandparent = 0;
      // The unit table is read in place: it is a heap copy that a reload may put at the
      // same address, so nothing derived from it is kept.
      if (!unit_parents(unitId, &parent, &grandparent)) {
        // A unit outside the table: read it the plain way, for its log lines.
        orderitem unit = readOrderItem(unitId);
        parent = unit.parent;
        grandparent = unit.grandparent;
        freeOrderItem(&unit);
      }
      orderitem unit = {};
      unit.id = unitId;
      unit.parent = parent;
      unit.grandparent = grandparent;
      if (!passes_filter(unit, filterLevel, filterId)) continue;
      const int32_t position = nameRecordPointer(v, k);
      if (const void* r = record_start(layer, position)) __builtin_prefetch(r);
      batch[n++] = {position, unitId, parent, grandparent};
    }
    for (int32_t b = 0; b < n; b++) {
      addresshit& h = hits[(*used)++];
      h.nameText = reinterpret_cast<const char*>(v.text);
      h.nameLength = v.length;
      addressresult& r = h.result;
      r.name = {nullptr, 0, 0};
      r.position = batch[b].position;
      r.provinceId = batch[b].grandparent;
      r.districtId = batch[b].parent;
      r.orderId = batch[b].unitId;
      r.matchPos = matchPos;
      r.distance = -1;
      r.layer = layer;
      const point at = layer == kSearchLayerRoads ? road_start(r.position)
                                                  : readLocationOfPoi(r.position);
      r.x = at.x;
      r.y = at.y;
    }
  }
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

// The one-word search of the reference form; with `required`, a name's records are
// collected only when the name holds every required word, so that the cap counts only
// those.
addressresultlist search_word_plain(addressresultlist* out, string query, intlist layers,
                                    int32_t filterLevel, int32_t filterId,
                                    const stringlist* required) {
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

// The one-word search of the fast form: the collected hits, each given its own copy of
// the name as the name readers return it.
addressresultlist search_word_fast(addressresultlist* out, string query, intlist layers,
                                   int32_t filterLevel, int32_t filterId,
                                   const stringlist* required) {
  addressresultlist results = _addressresultlist_new(nullptr);
  std::vector<addresshit> hits(kAddressHitCapacity);
  const int32_t n =
      collectAddressHits(query, layers, filterLevel, filterId, required, 1, hits.data(), nullptr);
  for (int32_t h = 0; h < n && results.used < results.capacity; h++) {
    addressresult r = hits[static_cast<size_t>(h)].result;
    const int32_t len = hits[static_cast<size_t>(h)].nameLength;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
    if (text != nullptr) {
      if (len > 0) std::memcpy(text, hits[static_cast<size_t>(h)].nameText, static_cast<size_t>(len));
      text[len] = 0;
      r.name = {text, len + 1, len + 1};
    }
    results.array[results.used++] = r;
  }
  if (out) *out = results;
  return results;
}

addressresultlist search_word(addressresultlist* out, string query, intlist layers,
                              int32_t filterLevel, int32_t filterId, const stringlist* required) {
  if (global_address_search_plain)
    return search_word_plain(out, query, layers, filterLevel, filterId, required);
  return search_word_fast(out, query, layers, filterLevel, filterId, required);
}

}  // namespace

searchclock searchClockStart(void) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return searchclock{clock_ms(), int64_t{now.tv_sec} * 1000000000 + now.tv_nsec};
}

long searchClockRead(searchclock* c) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const int64_t wall = int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
  if (wall - c->wallNs >= 1000000) *c = searchclock{clock_ms(), wall};
  return c->ms;
}

int32_t collectAddressHits(string query, intlist layers, int32_t filterLevel, int32_t filterId,
                           const stringlist* required, int32_t wanted, addresshit* hits,
                           searchclock* clock) {
  // A layer's time starts at the reading before it.
  searchclock own = {};
  if (clock == nullptr) {
    own = searchClockStart();
    clock = &own;
  }
  long last = searchClockRead(clock);
  const long t0 = last;
  string q;
  _string_copy(&q, query);
  convertQueryToWin1254(&q);
  const bool tooShort = queryLetterCount(q) <= 2;
  convertToComparable(&q);
  int32_t used = 0;
  if ((tooShort && tempaddressSearchLimitOverride == 0) || hits == nullptr) {
    std::free(q.text);
    return 0;
  }
  const std::shared_ptr<const foldedindexes> indexes = folded_indexes();
  const int32_t nn = text_bytes(q);
  static thread_local std::vector<wordtext> words;
  words.clear();
  for (int32_t w = 0; required != nullptr && required->array != nullptr && w < required->used; w++) {
    const string& word = required->array[w];
    if (word.len <= 1) continue;
    // A required word without text is never found, so no name holds it.
    words.push_back({word.text, text_bytes(word)});
    if (words.back().length == 0) wanted = 0;
  }
  for (int32_t k = 0; k < layers.used && layers.array != nullptr; k++) {
    const long tl = last;
    const int32_t layer = layers.array[k];
    const int32_t file = name_file_of(layer);
    const int32_t count = file < 0 ? 0 : numberOfNameIndexItems(file);
    if (count <= 0) continue;

    const int32_t p = binary_probe(file, count, q);
    LOGI("Binary Search Completed in %ld ms\n", searchClockRead(clock) - tl);

    const foldedindex& index = indexes->files[file];
    if (wanted && nn > 0 && index.start.size() == static_cast<size_t>(count) + 1) {
      const int32_t from = p - kScanHalfWindow > 0 ? p - kScanHalfWindow : 0;
      const int32_t to = p + kScanHalfWindow < count ? p + kScanHalfWindow : count;
      const char* base = index.text.data();
      const int32_t* start = index.start.data();
      const int32_t end = start[to];
      int32_t i = from;
      int32_t pos = start[from];
      // Once the list is full the plain scan adds nothing more.
      while (pos < end && used < kAddressHitCapacity) {
        const int32_t g = find_in(base + pos, end - pos, q.text, nn);
        if (g < 0) break;
        const int32_t at = pos + g;
        i = static_cast<int32_t>(std::upper_bound(start + i + 1, start + to + 1, at) - start) - 1;
        const int32_t length = start[i + 1] - start[i] - 1;
        if (holds_required_text(base + start[i], length, words))
          collect_name(index, file, i, filterLevel, filterId, layer, at - start[i], hits, &used);
        pos = start[i + 1];
        i++;
      }
    }
    last = searchClockRead(clock);
    LOGI("Read Completed in %ld ms\n", last - tl);
    LOGI("Layer %d completed in %ld ms \n", k, last - tl);
  }
  std::free(q.text);
  LOGI("Adress Search completed in %ld ms \n ", last - t0);
  return used;
}

addressresultlist adressSearch(addressresultlist* out, string query, intlist layers,
                               int32_t filterLevel, int32_t filterId) {
  return search_word(out, query, layers, filterLevel, filterId, nullptr);
}

addressresultlist adressSearchRequiring(addressresultlist* out, string query, intlist layers,
                                        int32_t filterLevel, int32_t filterId,
                                        stringlist required) {
  return search_word(out, query, layers, filterLevel, filterId, &required);
}
