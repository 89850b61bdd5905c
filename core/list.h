// Growable lists of ints, floats and 16-bit indices, behind the common
// {array, used, capacity} header of core/values.h.
//
// Every operation is reached through the module table of its type (`intl`, `fl`,
// `sintl`, slots in fixed order) and is also exported by its own name.
// Constructors fill the header the caller passes (a null pointer is allowed: the
// header is then only returned) and return it. A list never shrinks: `clr` keeps
// the storage, only `free` releases it. `add` on a header of capacity 0 (after
// `free`) grows it to 8.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "core/values.h"
#include "platform/android_log.h"

extern "C" {

// ---- intlist -------------------------------------------------------------------
intlist _intlist_new(intlist* l);
void _intlist_free(intlist* l);
void _intlist_add(intlist* l, int32_t value);
void _intlist_add_unsafe(intlist* l, int32_t value);
void _intlist_expand(intlist* l, int n);
void _intlist_merge(intlist* a, const intlist* b);
void _intlist_clr(intlist* l);
intlist _intlist_copy(intlist* dst, const intlist* src);
void _intlist_print(intlist l);
void _intlist_sort(intlist* l);
int32_t _intlist_contains(intlist l, int32_t value);
int32_t _intlist_remove_from_index(intlist* l, int index);

struct intlist_module {
  intlist (*new_)(intlist* l);                          // 0
  void (*free)(intlist* l);                             // 1
  void (*add)(intlist* l, int32_t value);               // 2
  void (*add_unsafe)(intlist* l, int32_t value);        // 3
  void (*expand)(intlist* l, int n);                    // 4
  void (*merge)(intlist* a, const intlist* b);          // 5
  void (*clr)(intlist* l);                              // 6
  intlist (*copy)(intlist* dst, const intlist* src);    // 7
  void (*print)(intlist l);                             // 8
  void (*sort)(intlist* l);                             // 9
  int32_t (*contains)(intlist l, int32_t value);        // 10
  int32_t (*remove_from_index)(intlist* l, int index);  // 11
};
extern const intlist_module intl;

// ---- floatlist -----------------------------------------------------------------
floatlist _floatlist_new(floatlist* l);
void _floatlist_add(floatlist* l, float value);
void _floatlist_free(floatlist* l);
void _floatlist_add_unsafe(floatlist* l, float value);
void _floatlist_expand(floatlist* l, int n);
void _floatlist_clr(floatlist* l);
// Copies into an existing destination; its storage grows to the source's capacity
// only when the source holds more elements than the destination.
void _floatlist_copy(floatlist* dst, floatlist src);
floatlist _floatlist_clone(floatlist* dst, const floatlist* src);
void _floatlist_print(floatlist l);
// Index of the smallest / largest element, the earliest on ties; -1 when empty.
int32_t _floatlist_smallest(floatlist l);
int32_t _floatlist_largest(floatlist l);

struct floatlist_module {
  floatlist (*new_)(floatlist* l);                          // 0
  void (*add)(floatlist* l, float value);                   // 1
  void (*free)(floatlist* l);                               // 2
  void (*add_unsafe)(floatlist* l, float value);            // 3
  void (*expand)(floatlist* l, int n);                      // 4
  void (*clr)(floatlist* l);                                // 5
  void (*copy)(floatlist* dst, floatlist src);              // 6
  floatlist (*clone)(floatlist* dst, const floatlist* src); // 7
  void (*print)(floatlist l);                               // 8
  int32_t (*smallest)(floatlist l);                         // 9
  int32_t (*largest)(floatlist l);                          // 10
};
extern const floatlist_module fl;

// ---- ushortlist (triangle indices) ---------------------------------------------
ushortlist _ushortlist_new(ushortlist* l);
void _ushortlist_free(ushortlist* l);
void _ushortlist_add(ushortlist* l, uint16_t value);
void _ushortlist_add_unsafe(ushortlist* l, uint16_t value);
void _ushortlist_expand(ushortlist* l, int n);
void _ushortlist_copy(ushortlist* dst, ushortlist src);  // like _floatlist_copy
void _ushortlist_clr(ushortlist* l);

struct ushortlist_module {
  ushortlist (*new_)(ushortlist* l);                // 0
  void (*free)(ushortlist* l);                      // 1
  void (*add)(ushortlist* l, uint16_t value);       // 2
  void (*add_unsafe)(ushortlist* l, uint16_t value);// 3
  void (*expand)(ushortlist* l, int n);             // 4
  void (*copy)(ushortlist* dst, ushortlist src);    // 5
  void (*clr)(ushortlist* l);                       // 6
};
extern const ushortlist_module sintl;

}  // extern "C"

// The growth rules shared by every list type (also used by the point lists and the
// string list). Internal to the core library's list modules.
namespace listops {

template <class L>
using element_t = std::remove_pointer_t<decltype(L::array)>;

constexpr int32_t kInitialCapacity = 8;

// Reallocates the storage to `capacity` elements (never below what is in use).
template <class L>
void reserve_exact(L* l, int32_t capacity) {
  if (capacity < l->used) capacity = l->used;
  if (capacity < 1) capacity = 1;
  l->array = static_cast<element_t<L>*>(std::realloc(l->array, sizeof(element_t<L>) * static_cast<size_t>(capacity)));
  l->capacity = capacity;
}

template <class L>
L make(L* l) {
  L h{};
  h.array = static_cast<element_t<L>*>(std::malloc(sizeof(element_t<L>) * kInitialCapacity));
  h.used = 0;
  h.capacity = kInitialCapacity;
  if (l) *l = h;
  return h;
}

template <class L>
void release(L* l) {
  if (!l) return;
  std::free(l->array);
  l->array = nullptr;
  l->used = 0;
  l->capacity = 0;
}

// Grows when full: to twice the count, or to 8 for a header without storage.
template <class L>
void make_room_for_one(L* l) {
  if (l->used >= l->capacity || l->array == nullptr)
    reserve_exact(l, l->used > 0 ? 2 * l->used : kInitialCapacity);
}

template <class L>
bool check(const L* l, const char* op) {
  if (l) return true;
  LOGI("%s: null list\n", op);
  return false;
}

template <class L>
void add(L* l, element_t<L> e) {
  if (!check(l, "add")) return;
  make_room_for_one(l);
  l->array[l->used++] = e;
}

// No room check: the caller reserved it with expand.
template <class L>
void add_unsafe(L* l, element_t<L> e) {
  l->array[l->used++] = e;
}

// Grows already when used + n reaches the capacity (an exact fit still grows).
template <class L>
void expand(L* l, int n) {
  if (!check(l, "expand")) return;
  if (n < 0) {
    LOGI("expand: negative count %d\n", n);
    return;
  }
  const int64_t need = static_cast<int64_t>(l->used) + n;
  if (2 * need > INT32_MAX) {
    LOGI("expand: %d more elements do not fit\n", n);
    return;
  }
  if (need >= l->capacity && need > 0) reserve_exact(l, static_cast<int32_t>(2 * need));
}

template <class L>
void clr(L* l) {
  if (check(l, "clr")) l->used = 0;
}

// A new, independent list: capacity 8, or the source's capacity when it holds more
// than 8 elements; the storage always holds that capacity before the copy.
template <class L>
L clone(L* dst, const L& src) {
  L h = make<L>(nullptr);
  if (src.used > kInitialCapacity) reserve_exact(&h, src.capacity > src.used ? src.capacity : src.used);
  if (src.used > 0 && src.array) std::memcpy(h.array, src.array, sizeof(element_t<L>) * static_cast<size_t>(src.used));
  h.used = src.used > 0 && src.array ? src.used : 0;
  if (dst) *dst = h;
  return h;
}

// Copies into an existing list: its storage takes the source's capacity only when
// the source holds more elements than it does.
template <class L>
void copy_into(L* dst, const L& src) {
  if (!check(dst, "copy")) return;
  const int32_t n = src.used > 0 && src.array ? src.used : 0;
  if (n > 0 && src.array == dst->array) {
    // An earlier view of the same storage: the elements are already in place.
    dst->used = n < dst->capacity ? n : dst->capacity;
    return;
  }
  if (n > dst->used || n > dst->capacity || (n > 0 && dst->array == nullptr))
    reserve_exact(dst, src.capacity > n ? src.capacity : n);
  if (n > 0) std::memmove(dst->array, src.array, sizeof(element_t<L>) * static_cast<size_t>(n));
  dst->used = n;
}

}  // namespace listops
