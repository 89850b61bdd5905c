// Name records of the three name files ("networkAdress" roads, "poiAdress" points of
// interest, "orderAdress" administrative units) and their sorted indexes.
//
// A name record lies at base + name area offset + name offset: uint8 n, n bytes of
// Windows-1254 text, uint16 m, m uint32 reverse pointers (record positions of the
// features bearing the name). Readers return a new NUL-terminated copy of the n bytes
// whose `capacity` is the size of its allocation; `len` is n for road names and n + 1
// (counting the NUL) for POI and unit names. Every read is bounded by the file: a
// record that does not lie wholly inside is refused with one log line and yields an
// allocated empty text (`len` 0 for roads, 1 otherwise). readNameFromFeature_v2 gives
// {no text, 0, 0} for an unnamed road and for a refused road position.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// Which name file: road, point-of-interest or administrative-unit names.
enum namefile { NAME_FILE_NETWORK = 0, NAME_FILE_POI = 1, NAME_FILE_ORDER = 2 };

// A name record read in place, checked against its file.
struct namerecordview {
  int32_t valid;            // 1 when the whole record lies inside its file
  const uint8_t* text;      // n bytes, not NUL-terminated
  int32_t length;           // n
  int32_t pointerCount;     // m
  const uint8_t* pointers;  // m little-endian uint32 values
};

// One 4-byte index entry: name offset (31 bits) and searchable flag (bit 31).
struct nameindexentry {
  int32_t valid;  // 1 when the index holds entry i
  int32_t nameOffset;
  int32_t searchable;
};

namerecordview readNameRecordView(int32_t file, int64_t nameOffset);
// Reverse pointer k of a checked view (the view must be valid and k < pointerCount).
int32_t nameRecordPointer(namerecordview view, int32_t k);
nameindexentry readNameIndexEntry(int32_t file, int32_t index);
int32_t numberOfNameIndexItems(int32_t file);

string readName_v2(int32_t offset);
string readNameAsLabel(int32_t offset);
string readNameFromFeature_v2(int32_t position);
string readPoiName(int32_t offset);
string readOrderName(int32_t offset);
string readPoiNameFromFeature(int32_t position);
intlist readPoiReversePointers(int32_t position);

struct orderlabel {
  string text;  // k + 1 bytes and a NUL; len k + 2
  float x;
  float y;
};
orderlabel readOrderLabel(int32_t position);

}  // extern "C"
