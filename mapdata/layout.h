// Byte layout of the map files: header sizes, record area starts, record sizes,
// bit fields and delta encodings. The decoders in mapdata/ and the map writer in
// tools/mapwriter/ both take every offset, width and bias from here, so that the
// two cannot drift apart.
//
// All multi-byte values are little-endian and read byte by byte; bit strings are
// read least significant bit first (bit k is bit k % 8 of byte k / 8).
#pragma once

#include <cstdint>

namespace layout {

// ---- packed coordinates (road and node records only) ---------------------------
inline constexpr int32_t ORIGIN_X = 2840000;
inline constexpr int32_t ORIGIN_Y = 4080000;

// A field of a bit string: first bit and width in bits (at most 32).
struct bitfield {
  uint32_t offset;
  uint32_t width;
};

inline constexpr uint32_t bitfield_end(bitfield f) { return f.offset + f.width; }
inline constexpr uint64_t bitfield_max(bitfield f) { return (uint64_t{1} << f.width) - 1; }

// Reads a bit field from a bit string that is at least bitfield_end(f) bits long.
inline uint32_t get_bits(const uint8_t* p, bitfield f) {
  uint32_t first = f.offset / 8;
  uint32_t last = (f.offset + f.width - 1) / 8;
  uint64_t v = 0;
  for (uint32_t i = last + 1; i-- > first;) v = (v << 8) | p[i];
  v >>= f.offset % 8;
  return static_cast<uint32_t>(v & bitfield_max(f));
}

// Writes a bit field, keeping every other bit of the string.
inline void put_bits(uint8_t* p, bitfield f, uint32_t value) {
  uint64_t v = value & bitfield_max(f);
  for (uint32_t k = 0; k < f.width; ++k) {
    uint32_t bit = f.offset + k;
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if ((v >> k) & 1) {
      p[bit / 8] |= mask;
    } else {
      p[bit / 8] &= static_cast<uint8_t>(~mask);
    }
  }
}

inline uint32_t get_u16(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8; }
inline uint32_t get_u24(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline uint32_t get_u32(const uint8_t* p) {
  return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void put_u8(uint8_t* p, uint32_t v) { p[0] = static_cast<uint8_t>(v); }
inline void put_u16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u24(uint8_t* p, uint32_t v) {
  put_u16(p, v);
  p[2] = static_cast<uint8_t>(v >> 16);
}
inline void put_u32(uint8_t* p, uint32_t v) {
  put_u24(p, v);
  p[3] = static_cast<uint8_t>(v >> 24);
}

inline constexpr uint32_t U16_MAX = 0xFFFF;
inline constexpr uint32_t U24_MAX = 0xFFFFFF;

// ---- headers and sections ---------------------------------------------------------
inline constexpr uint32_t SECTION_ENTRY_SIZE = 8;    // uint32 offset, uint32 size
inline constexpr uint32_t SECTION_TRAILER_SIZE = 8;  // uint32 root offset, uint32 depth
inline constexpr uint32_t HEADER_RESERVED = 8;       // bytes 0-7 of every tree header

inline constexpr uint32_t BUILDING_HEADER_SIZE = 16;
inline constexpr uint32_t BUILDING_RECORDS = 16;
inline constexpr uint32_t NETWORK_HEADER_SIZE = 72;
inline constexpr uint32_t NETWORK_RECORDS = 72;
inline constexpr int NETWORK_TREES = 8;
inline constexpr uint32_t POI_HEADER_READ = 72;  // the loader reads 72 bytes, uses 8-15
inline constexpr uint32_t POI_HEADER_SIZE = 16;
inline constexpr uint32_t POI_RECORDS = 16;
inline constexpr uint32_t FIVE_TREE_HEADER_SIZE = 48;  // "region2", "orderpolygon2"
inline constexpr uint32_t FIVE_TREE_RECORDS = 48;
inline constexpr int FIVE_TREES = 5;
inline constexpr uint32_t REST_HEADER_SIZE = 24;
inline constexpr uint32_t REST_RECORDS = 24;

// "permanent" (overview header)
inline constexpr uint32_t PERMANENT_HEADER_SIZE = 128;
inline constexpr uint32_t PERMANENT_OFFSET_PERMANENT_FEATURE = 8;
inline constexpr uint32_t PERMANENT_OFFSET_SIMPLE_FEATURE = 16;
inline constexpr uint32_t PERMANENT_ORDER_LABEL_ENTRIES = 24;  // 3 entries
inline constexpr uint32_t PERMANENT_XNETWORK_ENTRIES = 48;     // 2 entries
inline constexpr uint32_t PERMANENT_XEXTREME_ENTRIES = 64;     // 2 entries
inline constexpr uint32_t PERMANENT_SNETWORK_ENTRIES = 80;     // 6 entries
inline constexpr int ORDER_LABEL_TREES = 3;
inline constexpr int XNETWORK_TREES = 2;
inline constexpr int SNETWORK_TREES = 6;
// Not read from "permanent": administrative label records start at this byte of the
// road name file (inside its reserved header bytes 16-127 and beyond).
inline constexpr uint32_t ORDER_LABEL_FEATURE_OFFSET = 64;

// Name files ("networkAdress", "poiAdress", "orderAdress")
inline constexpr uint32_t NAME_HEADER_SIZE = 128;
inline constexpr uint32_t NAME_HEADER_AREA = 0;        // uint32 name area offset
inline constexpr uint32_t NAME_HEADER_INDEX = 8;       // uint32 index offset
inline constexpr uint32_t NAME_HEADER_INDEX_SIZE = 12; // uint32 index size in bytes
inline constexpr uint32_t NAME_INDEX_ENTRY_SIZE = 4;
inline constexpr uint32_t NAME_INDEX_OFFSET_MASK = 0x7FFFFFFF;
inline constexpr uint32_t NAME_INDEX_SEARCHABLE = 0x80000000u;
inline constexpr uint32_t NAME_MAX_LENGTH = 255;
inline constexpr uint32_t NAME_MAX_POINTERS = 0xFFFF;
// A name record: uint8 n, n bytes, uint16 m, m uint32 reverse pointers.
inline constexpr uint32_t name_record_size(uint32_t n, uint32_t m) { return 3 + n + 4 * m; }

// "densitymap"
inline constexpr uint32_t DENSITY_HEADER_READ = 128;
inline constexpr uint32_t DENSITY_HEADER_SIZE = 24;  // cells start here
inline constexpr uint32_t DENSITY_MIN_X = 0, DENSITY_MIN_Y = 4, DENSITY_MAX_X = 8, DENSITY_MAX_Y = 12;
inline constexpr uint32_t DENSITY_COLUMNS = 16, DENSITY_ROWS = 20;
inline constexpr uint32_t DENSITY_CELL_BYTES = 2;
inline constexpr float DENSITY_CELL_METRES = 5000.0f;

// ---- tree kinds --------------------------------------------------------------------
inline constexpr int32_t KIND_BUILDING = 0;
inline constexpr int32_t KIND_NETWORK = 1;
inline constexpr int32_t KIND_SIMPLE_NETWORK = 2;
inline constexpr int32_t KIND_EXTRA_SIMPLE_NETWORK = 3;
inline constexpr int32_t KIND_REGION = 5;
inline constexpr int32_t KIND_ORDER_POLYGON = 6;
inline constexpr int32_t KIND_ORDER_LABEL = 7;
inline constexpr int32_t KIND_POI = 8;
inline constexpr int32_t KIND_RESTRICTION = 9;

// ---- R-tree nodes -------------------------------------------------------------------
inline constexpr uint32_t RTREE_NODE_HEADER = 14;  // four uint24 corners, uint16 n
inline constexpr uint32_t RTREE_ENTRY_SIZE = 4;
inline constexpr uint32_t RTREE_MIN_X = 0, RTREE_MIN_Y = 3, RTREE_MAX_X = 6, RTREE_MAX_Y = 9;
inline constexpr uint32_t RTREE_COUNT = 12;
inline constexpr int32_t RTREE_MIN_DEPTH = 2;
inline constexpr int32_t RTREE_MAX_DEPTH = 7;
inline constexpr uint32_t rtree_node_size(uint32_t n) { return RTREE_NODE_HEADER + RTREE_ENTRY_SIZE * n; }

// ---- delta encodings (road, pattern and building geometries) -----------------------
struct delta_encoding {
  uint32_t bytes;   // bytes per delta
  uint32_t width;   // bits of each of dx, dy
  int32_t bias;     // stored value = delta + bias
};
inline constexpr delta_encoding DELTA_ENCODINGS[4] = {
    {2, 8, 128}, {3, 12, 2048}, {4, 16, 32768}, {5, 20, 524288}};
inline constexpr int32_t delta_min(int e) { return -DELTA_ENCODINGS[e].bias; }
inline constexpr int32_t delta_max(int e) { return DELTA_ENCODINGS[e].bias - 1; }

inline void get_delta(const uint8_t* p, int e, int32_t* dx, int32_t* dy) {
  const delta_encoding& d = DELTA_ENCODINGS[e];
  *dx = static_cast<int32_t>(get_bits(p, {0, d.width})) - d.bias;
  *dy = static_cast<int32_t>(get_bits(p, {d.width, d.width})) - d.bias;
}
inline void put_delta(uint8_t* p, int e, int32_t dx, int32_t dy) {
  const delta_encoding& d = DELTA_ENCODINGS[e];
  put_bits(p, {0, d.width}, static_cast<uint32_t>(dx + d.bias));
  put_bits(p, {d.width, d.width}, static_cast<uint32_t>(dy + d.bias));
}

// ---- road records ("network") -------------------------------------------------------
inline constexpr bitfield ROAD_NAMED{0, 1};
inline constexpr bitfield ROAD_X{1, 22};
inline constexpr bitfield ROAD_Y{23, 21};
inline constexpr bitfield ROAD_ENCODING{44, 2};
inline constexpr bitfield ROAD_COUNT{46, 10};
inline constexpr bitfield ROAD_FROM_NODE{56, 22};
inline constexpr bitfield ROAD_TO_NODE{78, 22};
inline constexpr bitfield ROAD_DIRECTION{100, 3};
inline constexpr bitfield ROAD_RESTRICTED{103, 1};
inline constexpr uint32_t ROAD_BITS_BYTES = 13;
inline constexpr uint32_t ROAD_DIRECTION_BYTE = 12;  // readDirectionFlow: byte 12 >> 4
inline constexpr uint32_t ROAD_UNIT = 13;            // uint16
inline constexpr uint32_t ROAD_NAME = 15;            // uint24, when named
inline constexpr uint32_t ROAD_DELTAS_UNNAMED = 15;
inline constexpr uint32_t ROAD_DELTAS_NAMED = 18;
inline constexpr uint32_t ROAD_MAX_POINTS = 1023;
inline constexpr uint32_t road_record_size(bool named, uint32_t n, int encoding) {
  return (named ? ROAD_DELTAS_NAMED : ROAD_DELTAS_UNNAMED) +
         (n > 1 ? (n - 1) * DELTA_ENCODINGS[encoding].bytes : 0);
}

// ---- pattern geometry (simplified roads, regions, administrative areas) ------------
inline constexpr uint32_t PATTERN_X = 0;  // uint24
inline constexpr uint32_t PATTERN_Y = 3;  // uint24
inline constexpr bitfield PATTERN_ENCODING{48, 2};
inline constexpr bitfield PATTERN_COUNT{50, 14};
inline constexpr uint32_t PATTERN_DELTAS = 8;
inline constexpr uint32_t PATTERN_MAX_POINTS = 16383;
inline constexpr uint32_t pattern_size(uint32_t n, int encoding) {
  return PATTERN_DELTAS + (n > 1 ? (n - 1) * DELTA_ENCODINGS[encoding].bytes : 0);
}
inline constexpr uint32_t REGION_CLASS = 0;    // uint8 land-use class, then a pattern
inline constexpr uint32_t REGION_PATTERN = 1;

// ---- extra-simple road ("permanent") -------------------------------------------------
inline constexpr uint32_t XSIMPLE_COUNT = 0;  // uint16 n, then n x (uint24 x, uint24 y)
inline constexpr uint32_t XSIMPLE_POINTS = 2;
inline constexpr uint32_t XSIMPLE_POINT_SIZE = 6;

// ---- building record -------------------------------------------------------------------
inline constexpr uint32_t BUILDING_HEIGHT = 0;  // uint8 class h: height 3h + 15 m
inline constexpr uint32_t BUILDING_PATTERN = 1; // a pattern geometry from byte 1
inline constexpr int32_t BUILDING_HEIGHT_STEP = 3;
inline constexpr int32_t BUILDING_HEIGHT_BASE = 15;

// ---- POI record ------------------------------------------------------------------------
inline constexpr uint32_t POI_RECORD_SIZE = 16;
inline constexpr uint32_t POI_X = 0, POI_Y = 3;  // uint24
inline constexpr uint32_t POI_NAME = 6;          // uint32
inline constexpr uint32_t POI_UNIT = 10;         // uint16
inline constexpr uint32_t POI_CATEGORY = 12;     // uint8

// ---- administrative label record (in the road name file) -----------------------------
inline constexpr uint32_t LABEL_X = 0, LABEL_Y = 3;  // uint24
inline constexpr uint32_t LABEL_K = 6;               // uint8 k, then k + 1 text bytes
inline constexpr uint32_t LABEL_TEXT = 7;

// ---- node records ("nodes_v2") --------------------------------------------------------
inline constexpr uint32_t NODE_RECORD_SIZE = 9;
inline constexpr bitfield NODE_X{0, 22};
inline constexpr bitfield NODE_Y{22, 21};
inline constexpr bitfield NODE_LINKS{43, 29};

// ---- link blocks ("navigation_v2") ----------------------------------------------------
inline constexpr uint32_t LINK_RECORD_SIZE = 11;
inline constexpr uint32_t LINK_MAX = 8;
inline constexpr bitfield LINK_TARGET{0, 22};
inline constexpr bitfield LINK_ROAD{22, 27};
inline constexpr bitfield LINK_LENGTH{49, 15};
inline constexpr bitfield LINK_FRC{64, 5};
inline constexpr bitfield LINK_TYPE{69, 3};
inline constexpr bitfield LINK_SPEED{72, 8};
inline constexpr bitfield LINK_ACCESS{80, 2};
inline constexpr int32_t ACCESS_NONE = 0;
inline constexpr int32_t ACCESS_TOLL = 1;
inline constexpr int32_t ACCESS_RESTRICTED = 2;
inline constexpr int32_t ACCESS_TOLL_FERRY = 3;
inline constexpr int32_t SPEED_CLASSES = 160;

// ---- administrative units ("orderfile") -----------------------------------------------
inline constexpr uint32_t UNIT_RECORD_SIZE = 6;
inline constexpr uint32_t UNIT_PARENT = 0;  // uint24
inline constexpr uint32_t UNIT_NAME = 3;    // uint24
inline constexpr int32_t PROVINCE_MAX_ID = 81;

// ---- restrictions ("rest") --------------------------------------------------------------
inline constexpr uint32_t R2_RECORD_SIZE = 9;    // three uint24 node ids
inline constexpr uint32_t R3_RECORD_SIZE = 12;   // four uint24 node ids
inline constexpr uint32_t CUSTOM_RESTRICTION_SIZE = 21;

}  // namespace layout
