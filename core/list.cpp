/*
 * Gives the int, float and 16-bit lists their C entry points, mostly one-line calls into the
 * listops templates, and gathers each type's functions in a constant table. A header passed by
 * value is a view: it shares its array with the caller's header, so growth through one copy can
 * leave the others with a stale pointer, and only one of them may be freed. Sorting goes through
 * the shared quicksort, while merging, searching and removal work directly on the array.
 */
#include "core/list.h"

#include "core/sort.h"
#include "platform/android_log.h"

// ---- intlist -------------------------------------------------------------------

extern "C" intlist _intlist_new(intlist* l) { return listops::make(l); }
extern "C" void _intlist_free(intlist* l) { listops::release(l); }
extern "C" void _intlist_add(intlist* l, int32_t value) { listops::add(l, value); }
extern "C" void _intlist_add_unsafe(intlist* l, int32_t value) { listops::add_unsafe(l, value); }
extern "C" void _intlist_expand(intlist* l, int n) { listops::expand(l, n); }
extern "C" void _intlist_clr(intlist* l) { listops::clr(l); }

// Unlike `expand`, an exact fit does not grow.
extern "C" void _intlist_merge(intlist* a, const intlist* b) {
  if (!listops::check(a, "_intlist_merge") || !listops::check(b, "_intlist_merge")) return;
  // A list without storage counts as empty whatever its used says, and a is then left untouched.
  const int32_t n = b->array ? b->used : 0;
  if (n <= 0) return;
  const int64_t total = static_cast<int64_t>(a->used) + n;
  // With 5 used of capacity 8, merging 3 gives a total of 8 and keeps the storage, while merging 4
  // gives 9 and reallocates to 18.
  if (total > a->capacity || a->array == nullptr) listops::reserve_exact(a, static_cast<int32_t>(2 * total));
  // b may be a itself: its storage is then the one just reallocated.
  std::memmove(a->array + a->used, b->array, sizeof(int32_t) * static_cast<size_t>(n));
  // n was read before the copy, so merging a list of 3 into itself ends at 6.
  a->used += n;
}

// The former array of dst is not released, so a list that already owns storage must be freed
// first. The returned header and *dst share the new array: free it through one of them.
extern "C" intlist _intlist_copy(intlist* dst, const intlist* src) {
  if (!src) {
    LOGI("_intlist_copy: null source\n");
    return listops::make(dst);
  }
  return listops::clone(dst, *src);
}

extern "C" void _intlist_print(intlist l) {
  for (int32_t i = 0; i < l.used && l.array; i++) LOGI("%d  %d\n", i, l.array[i]);
}

extern "C" void _intlist_sort(intlist* l) {
  if (!listops::check(l, "_intlist_sort")) return;
  list_quicksort(l->array, l->used, [](int32_t v) { return v; });
}

extern "C" int32_t _intlist_contains(intlist l, int32_t value) {
  for (int32_t i = 0; i < l.used && l.array; i++)
    if (l.array[i] == value) return 1;
  return 0;
}

extern "C" int32_t _intlist_remove_from_index(intlist* l, int index) {
  if (!listops::check(l, "_intlist_remove_from_index")) return 0;
  if (index < 0 || index >= l->used) return 0;
  // The two regions overlap, hence memmove. Removing index 1 of 4 shifts 2 elements down in order;
  // removing the last shifts 0.
  std::memmove(l->array + index, l->array + index + 1, sizeof(int32_t) * static_cast<size_t>(l->used - index - 1));
  l->used--;
  return 1;
}

// Filled by position, so the order must match the slots of intlist_module. free, clr and sort have
// the same type, and exchanging them would still compile.
constinit const intlist_module intl = {
    _intlist_new,  _intlist_free,  _intlist_add,  _intlist_add_unsafe, _intlist_expand,   _intlist_merge,
    _intlist_clr,  _intlist_copy,  _intlist_print, _intlist_sort,      _intlist_contains, _intlist_remove_from_index,
};

// ---- floatlist -----------------------------------------------------------------

extern "C" floatlist _floatlist_new(floatlist* l) { return listops::make(l); }
extern "C" void _floatlist_add(floatlist* l, float value) { listops::add(l, value); }
extern "C" void _floatlist_free(floatlist* l) { listops::release(l); }
extern "C" void _floatlist_add_unsafe(floatlist* l, float value) { listops::add_unsafe(l, value); }
extern "C" void _floatlist_expand(floatlist* l, int n) { listops::expand(l, n); }
extern "C" void _floatlist_clr(floatlist* l) { listops::clr(l); }
// Unlike clone, this needs a valid header in dst, whose count, capacity and array decide whether
// to reallocate.
extern "C" void _floatlist_copy(floatlist* dst, floatlist src) { listops::copy_into(dst, src); }

extern "C" floatlist _floatlist_clone(floatlist* dst, const floatlist* src) {
  if (!src) {
    LOGI("_floatlist_clone: null source\n");
    return listops::make(dst);
  }
  return listops::clone(dst, *src);
}

extern "C" void _floatlist_print(floatlist l) {
  for (int32_t i = 0; i < l.used && l.array; i++) LOGI("%f\n", static_cast<double>(l.array[i]));
}

// Only a strictly better value replaces the current best: ties keep the earliest.
template <class Better>
static int32_t floatlist_best(const floatlist& l, Better better) {
  if (l.used <= 0 || !l.array) return -1;
  // A NaN compares false either way: at index 0 it stays the best, further on it is passed over.
  int32_t best = 0;
  for (int32_t i = 1; i < l.used; i++)
    if (better(l.array[i], l.array[best])) best = i;
  return best;
}

extern "C" int32_t _floatlist_smallest(floatlist l) {
  return floatlist_best(l, [](float a, float b) { return a < b; });
}

extern "C" int32_t _floatlist_largest(floatlist l) {
  return floatlist_best(l, [](float a, float b) { return a > b; });
}

// The slot order differs from intl: add comes before free here.
constinit const floatlist_module fl = {
    _floatlist_new,  _floatlist_add,   _floatlist_free,  _floatlist_add_unsafe, _floatlist_expand, _floatlist_clr,
    _floatlist_copy, _floatlist_clone, _floatlist_print, _floatlist_smallest,   _floatlist_largest,
};

// ---- ushortlist ----------------------------------------------------------------

extern "C" ushortlist _ushortlist_new(ushortlist* l) { return listops::make(l); }
extern "C" void _ushortlist_free(ushortlist* l) { listops::release(l); }
extern "C" void _ushortlist_add(ushortlist* l, uint16_t value) { listops::add(l, value); }
extern "C" void _ushortlist_add_unsafe(ushortlist* l, uint16_t value) { listops::add_unsafe(l, value); }
extern "C" void _ushortlist_expand(ushortlist* l, int n) { listops::expand(l, n); }
extern "C" void _ushortlist_copy(ushortlist* dst, ushortlist src) { listops::copy_into(dst, src); }
extern "C" void _ushortlist_clr(ushortlist* l) { listops::clr(l); }

constinit const ushortlist_module sintl = {
    _ushortlist_new,    _ushortlist_free, _ushortlist_add, _ushortlist_add_unsafe,
    _ushortlist_expand, _ushortlist_copy, _ushortlist_clr,
};
