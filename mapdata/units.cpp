// Administrative units: the heap copy of "orderfile" and the names of "orderAdress".
#include "mapdata/units.h"

#include <cstdlib>

#include "core/str.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "platform/android_log.h"

namespace {

using namespace layout;

struct unitrecord {
  bool valid;
  int32_t parent;
  int32_t nameOffset;
};

// The end of the record, not its start, is checked against orderMapSize, so a file shorter than
// its declared count gives an invalid unit instead of a read past the map. With 6-byte records, id
// 81 needs 492 bytes. The product is taken in 64 bits so a large id cannot wrap around.
unitrecord unitAt(int32_t id) {
  if (id < 0 || id >= numberOfOrderItem || orderMap == nullptr ||
      uint64_t{UNIT_RECORD_SIZE} * (static_cast<uint64_t>(id) + 1) > orderMapSize) {
    return {false, 0, 0};
  }
  const uint8_t* p = orderMap + uint64_t{UNIT_RECORD_SIZE} * static_cast<uint64_t>(id);
  return {true, static_cast<int32_t>(get_u24(p + UNIT_PARENT)),
          static_cast<int32_t>(get_u24(p + UNIT_NAME))};
}

// Gives a heap NUL rather than a literal because freeOrderItem passes every name to free. The
// length 1 counts that NUL; if malloc fails, text is null with length 0, which free also accepts.
string emptyName() {
  char* text = static_cast<char*>(malloc(1));
  if (text == nullptr) return string{nullptr, 0, 0};
  text[0] = '\0';
  return string{text, 1, 1};
}

string nameOf(const unitrecord& u) { return u.valid ? readOrderName(u.nameOffset) : emptyName(); }

void logOutOfRange(const char* what, int32_t id) {
  LOGI("%s: unit %d is outside \"orderfile\" (%d units)\n", what, id, numberOfOrderItem);
}

}  // namespace

extern "C" {

orderitem readOrderItem(int32_t id) {
  orderitem item = {};
  item.id = id;
  unitrecord self = unitAt(id);
  if (!self.valid) {
    logOutOfRange("readOrderItem", id);
    item.name = emptyName();
    item.parentName = emptyName();
    item.grandparentName = emptyName();
    return item;
  }
  // A parent of 0 is a normal lookup that reaches the sentinel record 0. An invalid parent carries
  // parent 0 as well, so the grandparent lookup below then reads record 0.
  unitrecord parent = unitAt(self.parent);
  if (!parent.valid) logOutOfRange("readOrderItem", self.parent);
  unitrecord grandparent = unitAt(parent.parent);
  // Stays silent when the parent itself was invalid, since its parent field is then a filler 0 and
  // the bad id is already logged.
  if (parent.valid && !grandparent.valid) logOutOfRange("readOrderItem", parent.parent);
  item.parent = self.parent;
  item.grandparent = parent.parent;
  item.name = nameOf(self);
  item.parentName = nameOf(parent);
  item.grandparentName = nameOf(grandparent);
  return item;
}

orderitemsimple readOrderItemSimple(int32_t id) {
  orderitemsimple item = {};
  item.id = id;
  unitrecord self = unitAt(id);
  if (!self.valid) logOutOfRange("readOrderItemSimple", id);
  item.parent = self.parent;
  // The level comes from id ranges alone, without walking up the tree: unit 500 under province 34
  // is level 1, and a unit under 500 is level 2.
  if (id <= PROVINCE_MAX_ID) {
    item.level = 0;
  } else {
    item.level = self.parent > PROVINCE_MAX_ID ? 2 : 1;
  }
  item.name = nameOf(self);
  return item;
}

// The item must own its three texts. Nulling them afterwards makes a second call on the same item
// harmless, but copies of the struct still hold the old pointers.
void freeOrderItem(orderitem* item) {
  if (item == nullptr) return;
  free(item->name.text);
  free(item->parentName.text);
  free(item->grandparentName.text);
  item->name = item->parentName = item->grandparentName = string{nullptr, 0, 0};
}

void printOrderItem(orderitem item) {
  _string_printWin1254(item.name);
  LOGI("   ");
  _string_printWin1254(item.parentName);
  LOGI("   ");
  _string_printWin1254(item.grandparentName);
  LOGI("   \n");
}

}  // extern "C"
