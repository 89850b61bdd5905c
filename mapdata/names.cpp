// Name records and name indexes of the three name files, read from the mappings
// with every byte bounded by its file.
#include "mapdata/names.h"

#include <cstdlib>
#include <cstring>

#include "core/list.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "platform/android_log.h"

namespace {

using namespace layout;

// Bundles one name file's mapping, the offsets of its name area and sorted index, and its entry
// count, so that the same bounds-checked code serves road, POI and unit names. The public readers
// pick a file by number through infoOf, then either view the record in place or copy its text out.
struct namefileinfo {
  const uint8_t* base;
  uint64_t size;
  uint32_t area;
  uint32_t index;
  int32_t count;
  const char* name;
};

// Reads the globals at each call, so it reflects whatever is loaded then. An unknown file number
// gives a null base and count 0, which the later checks refuse just like a file that did not load.
namefileinfo infoOf(int32_t file) {
  switch (file) {
    case NAME_FILE_NETWORK:
      return {networkNameMap, networkNameMapSize, OFFSET_NETWORK_NAME_FILE,
              OFFSET_NETWORK_NAME_INDEX, numberOfNetworkNameIndexItem, "networkAdress"};
    case NAME_FILE_POI:
      return {poiNameMap, poiNameMapSize, OFFSET_POI_NAME_FILE, OFFSET_POI_NAME_INDEX,
              numberOfPoiNameIndexItem, "poiAdress"};
    case NAME_FILE_ORDER:
      return {orderNameMap, orderNameMapSize, OFFSET_ORDER_NAME_FILE, OFFSET_ORDER_NAME_INDEX,
              numberOfOrderNameIndexItem, "orderAdress"};
    default:
      return {nullptr, 0, 0, 0, 0, "?"};
  }
}

// The record's size depends on n and then on m, so the bounds are checked in three steps, each
// before the next field is read. With n = 5 and m = 2 the text starts at byte 1, m at byte 6 and
// the pointers at byte 8. A refused record leaves the view all zero.
namerecordview view(const namefileinfo& f, int64_t nameOffset) {
  namerecordview v = {};
  if (nameOffset < 0) return v;
  // The sum is taken in 64 bits so that a large offset cannot wrap round to a place inside the
  // file.
  uint64_t at = uint64_t{f.area} + static_cast<uint64_t>(nameOffset);
  if (!mapfiles::inside(f.base, f.size, at, 1)) return v;
  uint32_t n = f.base[at];
  if (!mapfiles::inside(f.base, f.size, at, name_record_size(n, 0))) return v;
  uint32_t m = get_u16(f.base + at + 1 + n);
  if (!mapfiles::inside(f.base, f.size, at, name_record_size(n, m))) return v;
  v.valid = 1;
  v.text = f.base + at + 1;
  v.length = static_cast<int32_t>(n);
  v.pointerCount = static_cast<int32_t>(m);
  v.pointers = f.base + at + 3 + n;
  return v;
}

// A new NUL-terminated copy of n bytes; `capacity` is what was allocated.
string copyText(const uint8_t* text, int32_t n, int32_t lenExtra) {
  // The extra byte holds the NUL, so even an empty name gets its own allocation.
  char* buffer = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (buffer == nullptr) return string{nullptr, 0, 0};
  if (n > 0) memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = '\0';
  // For 5 bytes of text the capacity is 6, and len is 5 with lenExtra 0 or 6 with lenExtra 1.
  return string{buffer, n + lenExtra, n + 1};
}

// The name at an offset of a name area: `len` n + lenExtra; an empty text when the
// record does not lie inside the file.
string readNameFrom(int32_t file, int64_t offset, int32_t lenExtra, const char* what) {
  namefileinfo f = infoOf(file);
  // Only the name bytes are needed, not the reverse pointers.
  if (offset >= 0) {
    uint64_t at = uint64_t{f.area} + static_cast<uint64_t>(offset);
    if (mapfiles::inside(f.base, f.size, at, 1)) {
      uint32_t n = f.base[at];
      if (mapfiles::inside(f.base, f.size, at, 1 + uint64_t{n})) {
        return copyText(f.base + at + 1, static_cast<int32_t>(n), lenExtra);
      }
    }
  }
  LOGI("%s: no name record at offset %lld of \"%s\" (%llu bytes)\n", what,
       static_cast<long long>(offset), f.name, static_cast<unsigned long long>(f.size));
  return copyText(nullptr, 0, lenExtra);
}

}  // namespace

extern "C" {

namerecordview readNameRecordView(int32_t file, int64_t nameOffset) {
  return view(infoOf(file), nameOffset);
}

int32_t nameRecordPointer(namerecordview v, int32_t k) {
  // A refused k gives 0, which a stored pointer could also be, so callers that must tell them
  // apart check the view and the range first.
  if (!v.valid || k < 0 || k >= v.pointerCount) return 0;
  return static_cast<int32_t>(get_u32(v.pointers + 4 * k));
}

int32_t numberOfNameIndexItems(int32_t file) { return infoOf(file).count; }

nameindexentry readNameIndexEntry(int32_t file, int32_t index) {
  namefileinfo f = infoOf(file);
  nameindexentry e = {};
  if (index < 0 || index >= f.count) return e;
  uint64_t at = uint64_t{f.index} + uint64_t{NAME_INDEX_ENTRY_SIZE} * static_cast<uint64_t>(index);
  // The count is a separate value from the file size, so being below it does not prove that the
  // entry lies in the file.
  if (!mapfiles::inside(f.base, f.size, at, NAME_INDEX_ENTRY_SIZE)) return e;
  uint32_t v = get_u32(f.base + at);
  e.valid = 1;
  // One word carries both fields: 0x80000010 gives name offset 16 with searchable 1.
  e.nameOffset = static_cast<int32_t>(v & NAME_INDEX_OFFSET_MASK);
  e.searchable = (v & NAME_INDEX_SEARCHABLE) ? 1 : 0;
  return e;
}

string readName_v2(int32_t offset) { return readNameFrom(NAME_FILE_NETWORK, offset, 0, "readName_v2"); }

string readNameAsLabel(int32_t offset) {
  return readNameFrom(NAME_FILE_NETWORK, offset, 0, "readNameAsLabel");
}

string readNameFromFeature_v2(int32_t position) {
  const uint8_t* head =
      mapfiles::record(networkMap, networkMapSize, NETWORK_RECORDS, position, ROAD_BITS_BYTES);
  if (head == nullptr) {
    LOGI("readNameFromFeature_v2: no road record at position %d of \"network\"\n", position);
    return string{nullptr, 0, 0};
  }
  // The flag is tested before the longer named header is required, so an unnamed road is not
  // refused for lacking bytes it does not have.
  if (get_bits(head, ROAD_NAMED) == 0) return string{nullptr, 0, 0};
  const uint8_t* p =
      mapfiles::record(networkMap, networkMapSize, NETWORK_RECORDS, position, ROAD_DELTAS_NAMED);
  if (p == nullptr) {
    LOGI("readNameFromFeature_v2: no road record at position %d of \"network\"\n", position);
    return string{nullptr, 0, 0};
  }
  return readNameAsLabel(static_cast<int32_t>(get_u24(p + ROAD_NAME)));
}

string readPoiName(int32_t offset) { return readNameFrom(NAME_FILE_POI, offset, 1, "readPoiName"); }

string readOrderName(int32_t offset) {
  return readNameFrom(NAME_FILE_ORDER, offset, 1, "readOrderName");
}

string readPoiNameFromFeature(int32_t position) {
  const uint8_t* p = mapfiles::record(poiMap, poiMapSize, POI_RECORDS, position, POI_RECORD_SIZE);
  if (p == nullptr) {
    LOGI("readPoiNameFromFeature: no POI record at position %d of \"poi\"\n", position);
    return copyText(nullptr, 0, 1);
  }
  // Widening the unsigned value to 64 bits keeps offsets of 2^31 and above positive, leaving the
  // file bounds to decide.
  return readNameFrom(NAME_FILE_POI, int64_t{get_u32(p + POI_NAME)}, 1, "readPoiNameFromFeature");
}

intlist readPoiReversePointers(int32_t position) {
  intlist l;
  _intlist_new(&l);
  // The name record starts one byte after the given position, so 100 reads offset 101. The 64-bit
  // sum keeps the largest position from overflowing.
  namerecordview v = view(infoOf(NAME_FILE_POI), int64_t{position} + 1);
  if (!v.valid) {
    LOGI("readPoiReversePointers: no name record at offset %lld of \"poiAdress\"\n",
         static_cast<long long>(position) + 1);
    return l;
  }
  // Room for all the pointers is requested once, before the loop appends with the unsafe add.
  _intlist_expand(&l, v.pointerCount);
  for (int32_t k = 0; k < v.pointerCount; ++k) _intlist_add_unsafe(&l, nameRecordPointer(v, k));
  return l;
}

orderlabel readOrderLabel(int32_t position) {
  orderlabel label = {};
  const uint8_t* p = mapfiles::record(networkNameMap, networkNameMapSize, ORDER_LABEL_FEATURE_OFFSET,
                                      position, LABEL_TEXT);
  uint32_t k = p ? p[LABEL_K] : 0;
  // The stored k is one less than the text length, so k = 4 needs 5 text bytes after the fixed
  // part. The null test comes first, and k is read only once the fixed part is known to be inside.
  if (p == nullptr || mapfiles::record(networkNameMap, networkNameMapSize, ORDER_LABEL_FEATURE_OFFSET,
                                       position, LABEL_TEXT + uint64_t{k} + 1) == nullptr) {
    LOGI("readOrderLabel: no label record at position %d of \"networkAdress\"\n", position);
    label.text = copyText(nullptr, 0, 1);
    return label;
  }
  label.text = copyText(p + LABEL_TEXT, static_cast<int32_t>(k + 1), 1);
  // A 24-bit value fits a float exactly, so the coordinates lose nothing here.
  label.x = static_cast<float>(get_u24(p + LABEL_X));
  label.y = static_cast<float>(get_u24(p + LABEL_Y));
  return label;
}

}  // extern "C"
