// Road record decoders. A record's length is known only from its head, so the head
// is checked first and then the whole record.
#include "mapdata/roads.h"

#include "core/pointlist.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "platform/android_log.h"

namespace {

using namespace layout;

// The head bytes that must exist before the point count and encoding can be read.
const uint8_t* roadHead(int32_t position) {
  // Only the unnamed head is demanded here, because whether a name follows is itself read from the
  // head. The three name bytes are therefore not yet covered by this check.
  return mapfiles::record(networkMap, networkMapSize, NETWORK_RECORDS, position, ROAD_DELTAS_UNNAMED);
}

// Decodes the head and checks the whole record; null when refused (no log).
const uint8_t* checkedRoad(int32_t position, roadheader* h) {
  const uint8_t* p = roadHead(position);
  if (p == nullptr) return nullptr;
  // The head is decoded into a local, so a refused record leaves *h untouched; roadOrLog is what
  // clears it for the callers.
  roadheader r = {};
  r.named = static_cast<int32_t>(get_bits(p, ROAD_NAMED));
  r.x = static_cast<int32_t>(get_bits(p, ROAD_X));
  r.y = static_cast<int32_t>(get_bits(p, ROAD_Y));
  r.encoding = static_cast<int32_t>(get_bits(p, ROAD_ENCODING));
  r.count = static_cast<int32_t>(get_bits(p, ROAD_COUNT));
  r.fromNode = static_cast<int32_t>(get_bits(p, ROAD_FROM_NODE));
  r.toNode = static_cast<int32_t>(get_bits(p, ROAD_TO_NODE));
  r.direction = static_cast<int32_t>(get_bits(p, ROAD_DIRECTION));
  r.restricted = static_cast<int32_t>(get_bits(p, ROAD_RESTRICTED));
  r.unit = static_cast<int32_t>(get_u16(p + ROAD_UNIT));
  r.size = static_cast<int32_t>(road_record_size(r.named != 0, static_cast<uint32_t>(r.count), r.encoding));
  // The size comes from the record's own flag, count and encoding, so this second check must come
  // before any read past the head, such as the name offset or the deltas.
  if (mapfiles::record(networkMap, networkMapSize, NETWORK_RECORDS, position,
                       static_cast<uint64_t>(r.size)) == nullptr) {
    return nullptr;
  }
  // In an unnamed record the deltas start where a name would be, so reading these bytes there
  // would give delta data.
  r.nameOffset = r.named ? static_cast<int32_t>(get_u24(p + ROAD_NAME)) : 0;
  if (h) *h = r;
  return p;
}

const uint8_t* roadOrLog(int32_t position, roadheader* h, const char* what) {
  const uint8_t* p = checkedRoad(position, h);
  if (p == nullptr) {
    LOGI("%s: no road record at position %d of \"network\" (%llu bytes)\n", what, position,
         static_cast<unsigned long long>(networkMapSize));
    // Callers pass an uninitialised header, and several return one of its fields without looking
    // at the pointer. This reset is what turns a refused position into 0 for them.
    if (h) *h = roadheader{};
  }
  return p;
}

}  // namespace

extern "C" {

int32_t checkNetworkRecord(int32_t position) { return checkedRoad(position, nullptr) ? 1 : 0; }

int32_t readNetworkHeader(int32_t position, roadheader* out) {
  roadheader h;
  const uint8_t* p = roadOrLog(position, &h, "readNetworkHeader");
  // Written on refusal too, so the caller's old contents do not survive a failed read.
  if (out) *out = h;
  return p ? 1 : 0;
}

geometry readGeometry_v2(int32_t position) {
  geometry g;
  _geometry_new(&g);
  roadheader h;
  const uint8_t* p = roadOrLog(position, &h, "readGeometry_v2");
  if (p == nullptr) return g;
  // The packed coordinate and the origin are added as integers and converted once. A float holds
  // whole numbers exactly up to 16777216, so below that the running sums in the loop stay exact as
  // well.
  float x = static_cast<float>(h.x + ORIGIN_X);
  float y = static_cast<float>(h.y + ORIGIN_Y);
  _geometry_add(&g, x, y);
  const uint8_t* cursor = p + (h.named ? ROAD_DELTAS_NAMED : ROAD_DELTAS_UNNAMED);
  const uint32_t step = DELTA_ENCODINGS[h.encoding].bytes;
  // Room for the remaining points is reserved in one go, as the loop appends with the unsafe
  // variant. The start point is already in the list, hence count - 1.
  if (h.count > 1) _geometry_expand(&g, h.count - 1);
  // A count of n means n - 1 deltas, each relative to the point before. Start (100, 200) with
  // deltas (5, -3) and (2, 4) gives (105, 197) and (107, 201). A count of 0 or 1 leaves just the
  // start point.
  for (int32_t i = 0; i + 1 < h.count; ++i) {
    int32_t dx, dy;
    get_delta(cursor, h.encoding, &dx, &dy);
    x += static_cast<float>(dx);
    y += static_cast<float>(dy);
    _geometry_add_unsafe(&g, x, y);
    cursor += step;
  }
  return g;
}

point readFirstPointOfNetwork(int32_t position) {
  roadheader h;
  if (roadOrLog(position, &h, "readFirstPointOfNetwork") == nullptr) return point{0, 0};
  return point{static_cast<float>(h.x + ORIGIN_X), static_cast<float>(h.y + ORIGIN_Y)};
}

int32_t readFromNodeOfNetwork(int32_t position) {
  roadheader h;
  roadOrLog(position, &h, "readFromNodeOfNetwork");
  return h.fromNode;
}

int32_t readToNodeOfNetwork(int32_t position) {
  roadheader h;
  roadOrLog(position, &h, "readToNodeOfNetwork");
  return h.toNode;
}

int32_t readFromNode(int32_t position) { return readFromNodeOfNetwork(position); }
int32_t readToNode(int32_t position) { return readToNodeOfNetwork(position); }

int32_t readParentOfNetwork(int32_t position) {
  roadheader h;
  roadOrLog(position, &h, "readParentOfNetwork");
  return h.unit;
}

int32_t readDirectionFlow(int32_t position) {
  const uint8_t* p = roadOrLog(position, nullptr, "readDirectionFlow");
  // Takes the upper four bits of the byte: 0x35 gives 3. A refused position gives 0 too, so the
  // result alone does not tell the two apart.
  return p ? p[ROAD_DIRECTION_BYTE] >> 4 : 0;
}

int32_t getIntFrom2Byte(const uint8_t* data, int32_t pos) {
  return data ? static_cast<int32_t>(get_u16(data + pos)) : 0;
}
int32_t getIntFrom3Byte(const uint8_t* data, int32_t pos) {
  return data ? static_cast<int32_t>(get_u24(data + pos)) : 0;
}
int32_t getIntFrom4Byte(const uint8_t* data, int32_t pos) {
  // Values from 2^31 up come out negative: four 0xFF bytes give -1.
  return data ? static_cast<int32_t>(get_u32(data + pos)) : 0;
}

int32_t getBit(int32_t value, int32_t n) {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such bit
  // numbers give 0.
  if (n < 0 || n > 31) return 0;
  return static_cast<int32_t>((static_cast<uint32_t>(value) >> n) & 1u);
}

void printBits(int32_t value) {
  LOGI("%d : ", value);
  // Lowest bit first, and just the low eight: 6 comes out as 0, 1, 1, 0, 0, 0, 0, 0.
  for (int32_t i = 0; i < 8; ++i) LOGI("%d", getBit(value, i));
  LOGI("\n");
}

}  // extern "C"
