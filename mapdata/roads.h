// Road records of "network": decoders by record position (byte offset from the
// record area at byte 72) and the byte helpers the decoders share.
//
// Every decoder checks that the record lies inside the mapped file: first its 15-byte
// head (18 when named), then, once the point count and encoding are known, the whole
// record. A refused position is logged once per call and yields an empty geometry
// (room for 8 points, none used), a zero point or zero values. checkNetworkRecord
// tells in advance whether a position holds a whole record.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// The fields of a road record's head, as stored (coordinates still packed).
struct roadheader {
  int32_t named;       // 1 when a name offset follows the unit
  int32_t x;           // start x, metres from the x origin
  int32_t y;           // start y, metres from the y origin
  int32_t encoding;    // delta encoding 0..3
  int32_t count;       // point count n, start point included
  int32_t fromNode;
  int32_t toNode;
  int32_t direction;   // direction code 0..7
  int32_t restricted;  // 0 or 1
  int32_t unit;        // administrative unit id
  int32_t nameOffset;  // into the road name area; 0 when unnamed
  int32_t size;        // whole record in bytes
};

// 1 when a whole road record lies at the position, else 0 (never logs).
int32_t checkNetworkRecord(int32_t position);
// Decodes the head into *out; 1 on success, 0 (zeroed *out, one log line) when refused.
int32_t readNetworkHeader(int32_t position, roadheader* out);

geometry readGeometry_v2(int32_t position);
point readFirstPointOfNetwork(int32_t position);
int32_t readFromNodeOfNetwork(int32_t position);
int32_t readToNodeOfNetwork(int32_t position);
int32_t readFromNode(int32_t position);
int32_t readToNode(int32_t position);
int32_t readParentOfNetwork(int32_t position);
int32_t readDirectionFlow(int32_t position);

// Byte helpers (little-endian, byte by byte). The caller guarantees the bytes exist.
int32_t getIntFrom2Byte(const uint8_t* data, int32_t pos);
int32_t getIntFrom3Byte(const uint8_t* data, int32_t pos);
int32_t getIntFrom4Byte(const uint8_t* data, int32_t pos);
int32_t getBit(int32_t value, int32_t n);
void printBits(int32_t value);

}  // extern "C"
