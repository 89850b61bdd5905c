// Small tables: turn-restriction records of "rest" (record area at byte 24) and the
// density grid of "densitymap" (5000 m cells).
//
// A refused restriction position gives {0, 0, 0(, 0)} and one log line. The density
// mean only reads stored cells: a cell index outside the stored columns x rows counts
// as 0 (the divisor is unchanged).
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

struct restriction2 {
  int32_t A, B, C;  // driving A -> B -> C is banned
};

struct restriction3 {
  int32_t A, B, C, D;
};

restriction2 readR2(int32_t position);
restriction3 readR3(int32_t position);
restriction3 readCustomRestriction(int32_t index);

// Integer mean of the density cells of a box (metres). Cell (c, r), counted from the
// grid's minimum, is the stored cell r x W + c with W = maxX - minX of the grid bounds;
// the upper indices are clamped to W and H, and a cell that is not stored counts as 0.
int32_t readDensity(float minx, float miny, float maxx, float maxy);
int32_t readAverageDensity(float minx, float miny, float maxx, float maxy);
int32_t readDensityOfArea(float minx, float miny, float maxx, float maxy);

}  // extern "C"
