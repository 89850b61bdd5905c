// Administrative units of "orderfile" (unit id i at byte 6i: uint24 parent, uint24
// name offset into "orderAdress"). Ids 1..81 are the provinces; record 0 is the
// sentinel "no unit". An id outside 0..numberOfOrderItem-1 reads as parent 0 with
// an empty name, logged once per call.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

struct orderitem {
  int32_t id;
  int32_t parent;
  int32_t grandparent;
  string name;             // Windows-1254, len counting the NUL
  string parentName;
  string grandparentName;
};

struct orderitemsimple {
  int32_t id;
  int32_t level;  // 0 province, 1 district, 2 below a district
  int32_t parent;
  string name;
};

orderitem readOrderItem(int32_t id);
orderitemsimple readOrderItemSimple(int32_t id);
void freeOrderItem(orderitem* item);
void printOrderItem(orderitem item);

}  // extern "C"
