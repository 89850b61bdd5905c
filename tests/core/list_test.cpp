/*
 * Exercises the growable list types through their function tables: first the wiring of the tables,
 * then growth rules shared by the types, then the operations particular to each list. A single
 * table of growth cases is run over eight list types by way of small per-type adapters, so a
 * capacity rule is written once and checked for each of them. The remaining tests build a list,
 * act on it and compare the contents along with the header fields array, used and capacity,
 * because callers depend on when storage moves and how much room is reserved. Storage is released
 * by hand, so a new test has to free each header that owns an array. Logging is checked by
 * starting a capture before the calls and reading the lines afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "tests/common/testkit.h"

namespace {

// ---- module tables ---------------------------------------------------------------

// Each table is exactly its slots, in order, and each slot is the exported function.
TEST(ListTables, SlotsHoldTheExportedOperationsInOrder) {
  // The size checks catch a slot that is added or removed without this test being updated; the
  // pairs below catch a slot wired to another function. Both need changing when a table gains an
  // operation.
  static_assert(sizeof(intlist_module) == 12 * sizeof(void*));
  static_assert(sizeof(floatlist_module) == 11 * sizeof(void*));
  static_assert(sizeof(ushortlist_module) == 7 * sizeof(void*));
  static_assert(sizeof(geometry_module) == 17 * sizeof(void*));
  static_assert(sizeof(igeometry_module) == 4 * sizeof(void*));
  static_assert(sizeof(geometry3_module) == 4 * sizeof(void*));
  static_assert(sizeof(igeometry3_module) == 4 * sizeof(void*));

  // Casting to a plain pointer lets functions with different signatures sit in one vector and be
  // compared by address.
  const std::vector<std::pair<const void*, const void*>> intl_slots = {
      {(void*)intl.new_, (void*)_intlist_new},       {(void*)intl.free, (void*)_intlist_free},
      {(void*)intl.add, (void*)_intlist_add},        {(void*)intl.add_unsafe, (void*)_intlist_add_unsafe},
      {(void*)intl.expand, (void*)_intlist_expand},  {(void*)intl.merge, (void*)_intlist_merge},
      {(void*)intl.clr, (void*)_intlist_clr},        {(void*)intl.copy, (void*)_intlist_copy},
      {(void*)intl.print, (void*)_intlist_print},    {(void*)intl.sort, (void*)_intlist_sort},
      {(void*)intl.contains, (void*)_intlist_contains},
      {(void*)intl.remove_from_index, (void*)_intlist_remove_from_index},
  };
  const std::vector<std::pair<const void*, const void*>> fl_slots = {
      {(void*)fl.new_, (void*)_floatlist_new},     {(void*)fl.add, (void*)_floatlist_add},
      {(void*)fl.free, (void*)_floatlist_free},    {(void*)fl.add_unsafe, (void*)_floatlist_add_unsafe},
      {(void*)fl.expand, (void*)_floatlist_expand}, {(void*)fl.clr, (void*)_floatlist_clr},
      {(void*)fl.copy, (void*)_floatlist_copy},    {(void*)fl.clone, (void*)_floatlist_clone},
      {(void*)fl.print, (void*)_floatlist_print},  {(void*)fl.smallest, (void*)_floatlist_smallest},
      {(void*)fl.largest, (void*)_floatlist_largest},
  };
  const std::vector<std::pair<const void*, const void*>> sintl_slots = {
      {(void*)sintl.new_, (void*)_ushortlist_new},     {(void*)sintl.free, (void*)_ushortlist_free},
      {(void*)sintl.add, (void*)_ushortlist_add},      {(void*)sintl.add_unsafe, (void*)_ushortlist_add_unsafe},
      {(void*)sintl.expand, (void*)_ushortlist_expand}, {(void*)sintl.copy, (void*)_ushortlist_copy},
      {(void*)sintl.clr, (void*)_ushortlist_clr},
  };
  const std::vector<std::pair<const void*, const void*>> geo_slots = {
      {(void*)geo.new_, (void*)_geometry_new},
      {(void*)geo.add, (void*)_geometry_add},
      {(void*)geo.add_unsafe, (void*)_geometry_add_unsafe},
      {(void*)geo.free, (void*)_geometry_free},
      {(void*)geo.expand, (void*)_geometry_expand},
      {(void*)geo.clr, (void*)_geometry_clr},
      {(void*)geo.copy, (void*)_geometry_copy},
      {(void*)geo.clone, (void*)_geometry_clone},
      {(void*)geo.get_length, (void*)_geometry_get_length},
      {(void*)geo.get_center, (void*)_geometry_get_center},
      {(void*)geo.get_mbr, (void*)_geometry_get_mbr},
      {(void*)geo.print, (void*)_geometry_print},
      {(void*)geo.snap, (void*)_geometry_snap},
      {(void*)geo.reverse, (void*)_geometry_reverse},
      {(void*)geo.merge, (void*)_geometry_merge},
      {(void*)geo.sort_by_x, (void*)_geometry_sort_by_x},
      {(void*)geo.sort_by_y, (void*)_geometry_sort_by_y},
  };
  // The three tables of four slots share one vector, so slots 0 to 3 in a failure message belong
  // to igeo, 4 to 7 to geo3 and 8 to 11 to igeo3.
  const std::vector<std::pair<const void*, const void*>> small_slots = {
      {(void*)igeo.new_, (void*)_igeometry_new},   {(void*)igeo.add, (void*)_igeometry_add},
      {(void*)igeo.free, (void*)_igeometry_free},  {(void*)igeo.clr, (void*)_igeometry_clr},
      {(void*)geo3.new_, (void*)_geometry3_new},   {(void*)geo3.add, (void*)_geometry3_add},
      {(void*)geo3.free, (void*)_geometry3_free},  {(void*)geo3.clr, (void*)_geometry3_clr},
      {(void*)igeo3.new_, (void*)_igeometry3_new}, {(void*)igeo3.add, (void*)_igeometry3_add},
      {(void*)igeo3.free, (void*)_igeometry3_free}, {(void*)igeo3.clr, (void*)_igeometry3_clr},
  };
  for (const auto* slots : {&intl_slots, &fl_slots, &sintl_slots, &geo_slots, &small_slots})
    for (size_t i = 0; i < slots->size(); i++) EXPECT_EQ((*slots)[i].first, (*slots)[i].second) << "slot " << i;
}

// ---- growth, for every list type ---------------------------------------------------

// One list type: how to make an element from a number and read the number back.
template <class L>
struct kind;

// The general template has no body, so running the growth table on a type without a specialization
// fails to compile. An element made from k must read back as k through value, since the table
// checks that slot i holds i.
template <>
struct kind<intlist> {
  static constexpr const char* name = "intlist";
  static void add(intlist* l, int k) { intl.add(l, k); }
  static int value(const intlist& l, int i) { return l.array[i]; }
  static void expand(intlist* l, int n) { intl.expand(l, n); }
  static void clr(intlist* l) { intl.clr(l); }
  static void release(intlist* l) { intl.free(l); }
};
template <>
struct kind<floatlist> {
  static constexpr const char* name = "floatlist";
  static void add(floatlist* l, int k) { fl.add(l, static_cast<float>(k)); }
  static int value(const floatlist& l, int i) { return static_cast<int>(l.array[i]); }
  static void expand(floatlist* l, int n) { fl.expand(l, n); }
  static void clr(floatlist* l) { fl.clr(l); }
  static void release(floatlist* l) { fl.free(l); }
};
template <>
struct kind<ushortlist> {
  static constexpr const char* name = "ushortlist";
  static void add(ushortlist* l, int k) { sintl.add(l, static_cast<uint16_t>(k)); }
  static int value(const ushortlist& l, int i) { return l.array[i]; }
  static void expand(ushortlist* l, int n) { sintl.expand(l, n); }
  static void clr(ushortlist* l) { sintl.clr(l); }
  static void release(ushortlist* l) { sintl.free(l); }
};
// Only x is read back by value; y gets the negated number and plays no part in the growth checks.
template <>
struct kind<geometry> {
  static constexpr const char* name = "geometry";
  static void add(geometry* l, int k) { geo.add(l, static_cast<float>(k), static_cast<float>(-k)); }
  static int value(const geometry& l, int i) { return static_cast<int>(l.array[i].x); }
  static void expand(geometry* l, int n) { geo.expand(l, n); }
  static void clr(geometry* l) { geo.clr(l); }
  static void release(geometry* l) { geo.free(l); }
};
template <>
struct kind<igeometry> {
  static constexpr const char* name = "igeometry";
  static void add(igeometry* l, int k) { igeo.add(l, k, -k); }
  static int value(const igeometry& l, int i) { return l.array[i].x; }
  // Empty because igeo has no expand slot. It exists so that the switch in run_growth_table
  // compiles for this type; the has_expand test skips those rows before it could be reached.
  static void expand(igeometry*, int) {}
  static void clr(igeometry* l) { igeo.clr(l); }
  static void release(igeometry* l) { igeo.free(l); }
};
template <>
struct kind<geometry3> {
  static constexpr const char* name = "geometry3";
  static void add(geometry3* l, int k) { geo3.add(l, static_cast<float>(k), 1, 2); }
  static int value(const geometry3& l, int i) { return static_cast<int>(l.array[i].x); }
  static void expand(geometry3*, int) {}
  static void clr(geometry3* l) { geo3.clr(l); }
  static void release(geometry3* l) { geo3.free(l); }
};
template <>
struct kind<igeometry3> {
  static constexpr const char* name = "igeometry3";
  static void add(igeometry3* l, int k) { igeo3.add(l, k, 7, 8); }
  static int value(const igeometry3& l, int i) { return l.array[i].x; }
  static void expand(igeometry3*, int) {}
  static void clr(igeometry3* l) { igeo3.clr(l); }
  static void release(igeometry3* l) { igeo3.free(l); }
};
// Elements are strings here, so the number is formatted on the way in and parsed on the way out.
// The empty expand and clr bodies only satisfy the compiler, as run_growth_table skips both
// operations for this type.
template <>
struct kind<stringlist> {
  static constexpr const char* name = "stringlist";
  static void add(stringlist* l, int k) { strl.add(l, _string_new(nullptr, "%d", k)); }
  static int value(const stringlist& l, int i) { return std::atoi(l.array[i].text); }
  static void expand(stringlist*, int) {}
  static void clr(stringlist*) {}
  static void release(stringlist* l) { strl.free(l); }
};

// The failure trace prints the numeric value, so 0 is add, 1 is expand and 2 is clr.
enum class op { add, expand, clr };

// One row: how to prepare a list, the single operation to apply, and the header expected before
// and after it.
struct growth_case {
  op operation;
  int n;              // elements given to expand
  int used_before;    // elements added after `new` (or none after `free`)
  bool after_free;    // start from a freed header {none, 0, 0}
  // Checked before the operation runs, so a wrong setup is reported as such and not as a fault of
  // the operation.
  int capacity_before;
  int capacity_after;
  int used_after;
};

// The rows pin two different rules. An add grows only when the list is full, doubling the capacity
// or going from 0 to 8. An expand grows as soon as used + n reaches the capacity, to twice that
// sum: 9 + 12 = 21 is past 16 and gives 42, while 5 + 2 = 7 stays under 8 and changes nothing.
// With 0 + 0 on a freed header the doubled sum is 0, so no storage appears.
const growth_case kGrowth[] = {
    {op::add, 0, 0, false, 8, 8, 1},
    {op::add, 0, 7, false, 8, 8, 8},
    {op::add, 0, 8, false, 8, 16, 9},    // the ninth add
    {op::add, 0, 15, false, 16, 16, 16},
    {op::add, 0, 16, false, 16, 32, 17},  // the seventeenth add
    {op::add, 0, 0, true, 0, 8, 1},      // add after free grows to 8
    {op::expand, 3, 5, false, 8, 16, 5},  // 5 + 3 reaches 8: an exact fit grows
    {op::expand, 2, 5, false, 8, 8, 5},
    {op::expand, 0, 8, false, 8, 16, 8},
    {op::expand, 12, 9, false, 16, 42, 9},
    {op::expand, 4, 0, true, 0, 8, 0},
    {op::expand, 0, 0, true, 0, 0, 0},  // nothing to reserve: no storage either
    {op::clr, 0, 9, false, 16, 16, 0},
};

// Runs each applicable row on a fresh list of type L. Setup adds 0, 1, 2 and so on, which makes
// every element equal to its index and lets the later loop detect lost or reordered elements after
// a reallocation.
template <class L>
void run_growth_table() {
  using K = kind<L>;
  for (const growth_case& c : kGrowth) {
    // A type that gains an expand operation must be removed from this condition and given a real
    // adapter body, otherwise its expand rows stay skipped.
    const bool has_expand = !std::is_same_v<L, igeometry> && !std::is_same_v<L, geometry3> &&
                            !std::is_same_v<L, igeometry3> && !std::is_same_v<L, stringlist>;
    if (c.operation == op::expand && !has_expand) continue;
    if (c.operation == op::clr && std::is_same_v<L, stringlist>) continue;
    SCOPED_TRACE(::testing::Message() << K::name << " op " << static_cast<int>(c.operation) << " n " << c.n
                                      << " used " << c.used_before << (c.after_free ? " after free" : ""));
    L l = listops::make<L>(nullptr);
    // Releasing at once leaves a header with no array and zero counts, the starting point for the
    // rows that grow from nothing.
    if (c.after_free) K::release(&l);
    for (int k = 0; k < c.used_before; k++) K::add(&l, k);
    // A fatal assertion returns from this function only, so the remaining rows for L are dropped
    // while the caller goes on to the next list type.
    ASSERT_EQ(l.capacity, c.capacity_before);
    switch (c.operation) {
      case op::add:
        // The new element is numbered used_before, which is also its index, so the check that slot
        // i holds i covers it too.
        K::add(&l, c.used_before);
        break;
      case op::expand:
        K::expand(&l, c.n);
        break;
      case op::clr:
        K::clr(&l);
        break;
    }
    EXPECT_EQ(l.capacity, c.capacity_after);
    EXPECT_EQ(l.used, c.used_after);
    for (int i = 0; i < l.used; i++) EXPECT_EQ(K::value(l, i), i);
    // The reserved room is really there.
    for (int k = l.used; k < l.capacity; k++) K::add(&l, k);
    // Filling the last free slot must not grow the list: only an add that finds no room does. For
    // the ninth-add row, seven more adds take used from 9 to 16 and the capacity stays 16.
    EXPECT_EQ(l.capacity, c.capacity_after);
    // Release must also accept a header that already has no storage, which is what the freed row
    // with expand by 0 hands it.
    K::release(&l);
    EXPECT_EQ(l.array, nullptr);
    EXPECT_EQ(l.used, 0);
    EXPECT_EQ(l.capacity, 0);
  }
}

TEST(ListGrowth, TableForEveryListType) {
  run_growth_table<intlist>();
  run_growth_table<floatlist>();
  run_growth_table<ushortlist>();
  run_growth_table<geometry>();
  run_growth_table<igeometry>();
  run_growth_table<geometry3>();
  run_growth_table<igeometry3>();
  run_growth_table<stringlist>();
}

TEST(ListGrowth, NewFillsTheGivenHeaderAndReturnsIt) {
  intlist a{};
  // The returned header and a point at the same storage, so just one of them may be freed.
  const intlist r = intl.new_(&a);
  EXPECT_EQ(r.array, a.array);
  EXPECT_EQ(a.used, 0);
  EXPECT_EQ(a.capacity, 8);
  intl.free(&a);
  geometry g = geo.new_(nullptr);  // a null header: only returned
  EXPECT_EQ(g.capacity, 8);
  geo.free(&g);
}

TEST(ListGrowth, ClrKeepsTheStorage) {
  floatlist l = fl.new_(nullptr);
  for (int i = 0; i < 20; i++) fl.add(&l, 1.0f);
  // Taken after the last add, because growth to 16 and then 32 may move the block and leave an
  // earlier pointer stale.
  float* storage = l.array;
  fl.clr(&l);
  EXPECT_EQ(l.array, storage);
  EXPECT_EQ(l.capacity, 32);
  EXPECT_EQ(l.used, 0);
  fl.free(&l);
}

TEST(ListGrowth, AddUnsafeAfterExpandFillsTheReservedRoom) {
  ushortlist l = sintl.new_(nullptr);
  sintl.expand(&l, 100);
  // Fatal on purpose: add_unsafe relies on the caller for room, so the loop must not start unless
  // 100 slots exist.
  ASSERT_GE(l.capacity, 100);
  for (int i = 0; i < 100; i++) sintl.add_unsafe(&l, static_cast<uint16_t>(i));
  EXPECT_EQ(l.used, 100);
  EXPECT_EQ(l.array[99], 99);
  sintl.free(&l);
}

TEST(ListGrowth, NullHeaderIsLoggedNotFollowed) {
  testkit::capture_log();
  intl.add(nullptr, 1);
  fl.expand(nullptr, 3);
  geo.clr(nullptr);
  EXPECT_TRUE(testkit::log_contains("null list"));
  // The null case reports 0, the same result as an index that is out of range.
  EXPECT_EQ(intl.remove_from_index(nullptr, 0), 0);
}

// ---- intlist ---------------------------------------------------------------------

intlist ints(std::initializer_list<int> values) {
  intlist l = intl.new_(nullptr);
  for (int v : values) intl.add(&l, v);
  return l;
}

std::vector<int> items(const intlist& l) { return std::vector<int>(l.array, l.array + l.used); }

// Unlike expand, merge accepts an exact fit: 5 + 3 = 8 stays at 8. Once the sum passes the
// capacity the new size is twice the sum, so 5 + 4 = 9 gives 18, not the 16 that repeated adds
// would reach.
TEST(IntList, MergeGrowsOnlyPastTheCapacity) {
  struct row {
    int a, b, capacity_after;
  };
  for (const row& r : {row{5, 3, 8}, row{5, 4, 18}, row{0, 0, 8}, row{8, 1, 18}}) {
    intlist a = intl.new_(nullptr);
    intlist b = intl.new_(nullptr);
    for (int i = 0; i < r.a; i++) intl.add(&a, i);
    // The second list carries on the numbering of the first, so a correct merge reads 0, 1, 2 and
    // so on across the join.
    for (int i = 0; i < r.b; i++) intl.add(&b, r.a + i);
    intl.merge(&a, &b);
    EXPECT_EQ(a.capacity, r.capacity_after) << r.a << " + " << r.b;
    ASSERT_EQ(a.used, r.a + r.b);
    for (int i = 0; i < a.used; i++) EXPECT_EQ(a.array[i], i);
    EXPECT_EQ(b.used, r.b);  // b unchanged
    intl.free(&a);
    intl.free(&b);
  }
}

TEST(IntList, MergeIntoItselfDoublesTheContent) {
  intlist a = ints({1, 2, 3, 4, 5});
  // Source and destination are the same header, and 5 + 5 = 10 exceeds the capacity of 8, so the
  // storage is reallocated in mid-operation. The source count has to be settled before used
  // changes, and the elements have to be read from the block that is valid after the growth.
  intl.merge(&a, &a);
  EXPECT_EQ(items(a), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
  intl.free(&a);
}

// The copy's storage is reallocated to the capacity it takes before the elements go in.
TEST(IntList, CopyTakesTheSourceCapacityOnlyAboveEightElements) {
  struct row {
    int used, capacity, copy_capacity;
  };
  // Capacity follows the source only when more than eight elements are used. A source with 5 used
  // of 64 yields a copy of 8, while 9 used of 16 yields 16.
  for (const row& r : {row{5, 64, 8}, row{20, 32, 32}, row{8, 8, 8}, row{9, 16, 16}, row{0, 8, 8}}) {
    intlist src = intl.new_(nullptr);
    // Resizing by hand sets the capacity independently of the element count, which adds alone
    // could not do: 5 elements would never lead to 64 slots. The adds that follow fit, so they
    // leave that capacity as it is.
    src.array = static_cast<int32_t*>(std::realloc(src.array, sizeof(int32_t) * r.capacity));
    src.capacity = r.capacity;
    for (int i = 0; i < r.used; i++) intl.add(&src, 100 + i);
    // Not passed through new_ first, since intl.copy gives the destination storage of its own.
    // This differs from fl.copy, which works on a list that already exists.
    intlist copy;
    const intlist returned = intl.copy(&copy, &src);
    EXPECT_EQ(returned.array, copy.array);
    EXPECT_EQ(copy.capacity, r.copy_capacity) << r.used << "/" << r.capacity;
    EXPECT_NE(copy.array, src.array);
    ASSERT_EQ(items(copy), items(src));
    for (int i = copy.used; i < copy.capacity; i++) intl.add_unsafe(&copy, i);  // the room is there
    // Writing to slot 0 is valid even for the row with no elements, because every row has at least
    // 8 slots; only the comparison afterwards needs an element.
    src.array[0] = -1;
    if (r.used > 0) {
      EXPECT_EQ(copy.array[0], 100);  // independent
    }
    intl.free(&copy);
    intl.free(&src);
  }
}

// Valid indexes run from 0 to used - 1 and return 1, with later elements moving down to close the
// gap. Index 4 in a list of four, -1 and 100 return 0 and leave the contents alone.
TEST(IntList, RemoveFromIndex) {
  struct row {
    int index, result;
    std::vector<int> after;
  };
  const std::vector<row> rows = {
      {0, 1, {2, 3, 4}}, {1, 1, {1, 3, 4}}, {3, 1, {1, 2, 3}}, {4, 0, {1, 2, 3, 4}}, {-1, 0, {1, 2, 3, 4}},
      {100, 0, {1, 2, 3, 4}},
  };
  for (const row& r : rows) {
    intlist l = ints({1, 2, 3, 4});
    EXPECT_EQ(intl.remove_from_index(&l, r.index), r.result) << r.index;
    EXPECT_EQ(items(l), r.after) << r.index;
    intl.free(&l);
  }
}

TEST(IntList, ContainsAndPrint) {
  testkit::capture_log();
  intlist l = ints({7, -3, 7});
  EXPECT_EQ(intl.contains(l, -3), 1);
  EXPECT_EQ(intl.contains(l, 3), 0);
  intlist empty = intl.new_(nullptr);
  // New storage may hold anything, so the search must be bounded by used and not by capacity.
  EXPECT_EQ(intl.contains(empty, 0), 0);
  intl.print(l);
  const auto lines = testkit::log_lines();
  // Fatal, so the indexing below cannot run past the captured lines. The count also shows that
  // building and searching the lists logged nothing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "0  7");
  EXPECT_EQ(lines[1], "1  -3");
  EXPECT_EQ(lines[2], "2  7");
  intl.free(&l);
  intl.free(&empty);
}

// ---- floatlist and ushortlist copies ------------------------------------------------

TEST(FloatList, CopyIntoALargerDestinationKeepsItsStorage) {
  floatlist dst = fl.new_(nullptr);
  for (int i = 0; i < 10; i++) fl.add(&dst, -1);
  float* storage = dst.array;
  floatlist src = fl.new_(nullptr);
  for (int i = 0; i < 3; i++) fl.add(&src, static_cast<float>(i));
  fl.copy(&dst, src);
  EXPECT_EQ(dst.array, storage);
  EXPECT_EQ(dst.capacity, 16);
  ASSERT_EQ(dst.used, 3);
  EXPECT_EQ(dst.array[2], 2.0f);
  fl.free(&dst);
  fl.free(&src);
}

// Twenty elements do not fit in 8 slots, so the destination takes the source's capacity of 32 and
// not just the 20 it needs.
TEST(FloatList, CopyOfALongerSourceReallocatesToItsCapacity) {
  floatlist dst = fl.new_(nullptr);
  fl.add(&dst, -1);
  floatlist src = fl.new_(nullptr);
  for (int i = 0; i < 20; i++) fl.add(&src, static_cast<float>(i));
  fl.copy(&dst, src);
  EXPECT_EQ(dst.capacity, 32);
  ASSERT_EQ(dst.used, 20);
  for (int i = 0; i < 20; i++) EXPECT_EQ(dst.array[i], static_cast<float>(i));
  // Writes the slots from 20 to 31 without a capacity check, so a memory checker would notice a
  // capacity larger than the real block.
  for (int i = dst.used; i < dst.capacity; i++) fl.add_unsafe(&dst, 0);
  fl.free(&dst);
  fl.free(&src);
}

// Copying an earlier view of a list back into it (the same storage) keeps the storage.
TEST(FloatList, CopyFromAViewOfTheSameStorage) {
  floatlist l = fl.new_(nullptr);
  for (int i = 0; i < 5; i++) fl.add(&l, static_cast<float>(i));
  // A plain copy of the header: it shares the array but keeps used at 5 when clr sets the list's
  // own count to 0. The elements survive the clear, and as 5 fits in 8 no reallocation invalidates
  // the view.
  const floatlist view = l;
  fl.clr(&l);
  fl.copy(&l, view);
  EXPECT_EQ(l.array, view.array);
  ASSERT_EQ(l.used, 5);
  EXPECT_EQ(l.array[4], 4.0f);
  // Only one of the two headers is freed, as both refer to the same block.
  fl.free(&l);
}

TEST(FloatList, CloneIsBuiltLikeIntlistCopy) {
  for (int n : {3, 20}) {
    floatlist src = fl.new_(nullptr);
    // Halves are exact in single precision, so equality is valid and a conversion to integer on
    // the way would show up.
    for (int i = 0; i < n; i++) fl.add(&src, static_cast<float>(i) / 2);
    floatlist clone;
    fl.clone(&clone, &src);
    // With 3 elements the clone has 8 slots; with 20 it takes the source's 32.
    EXPECT_EQ(clone.capacity, n > 8 ? src.capacity : 8);
    ASSERT_EQ(clone.used, n);
    EXPECT_NE(clone.array, src.array);
    for (int i = 0; i < n; i++) EXPECT_EQ(clone.array[i], src.array[i]);
    for (int i = clone.used; i < clone.capacity; i++) fl.add_unsafe(&clone, 0);
    fl.free(&clone);
    fl.free(&src);
  }
}

// Covers both directions on one destination: 40 elements force growth from 8 to the source's 64,
// then a single element is copied without shrinking or moving that storage.
TEST(UshortList, CopyLikeFloatlistCopy) {
  ushortlist dst = sintl.new_(nullptr);
  ushortlist src = sintl.new_(nullptr);
  for (int i = 0; i < 40; i++) sintl.add(&src, static_cast<uint16_t>(i));
  sintl.copy(&dst, src);
  EXPECT_EQ(dst.capacity, 64);
  ASSERT_EQ(dst.used, 40);
  EXPECT_EQ(dst.array[39], 39);
  uint16_t* storage = dst.array;
  ushortlist small = sintl.new_(nullptr);
  sintl.add(&small, 5);
  sintl.copy(&dst, small);
  EXPECT_EQ(dst.array, storage);
  EXPECT_EQ(dst.capacity, 64);
  EXPECT_EQ(dst.used, 1);
  EXPECT_EQ(dst.array[0], 5);
  sintl.free(&dst);
  sintl.free(&src);
  sintl.free(&small);
}

// The results are indexes, not values, with -1 for an empty list. A tie keeps the first hit: in 1,
// 3, 3, 0, 0 the largest is at index 1 and the smallest at index 3.
TEST(FloatList, SmallestAndLargestKeepTheEarliestTie) {
  struct row {
    std::vector<float> values;
    int smallest, largest;
  };
  const std::vector<row> rows = {
      {{2, 1, 1}, 1, 0}, {{}, -1, -1}, {{4}, 0, 0}, {{1, 3, 3, 0, 0}, 3, 1}, {{-1, -1, -1}, 0, 0},
  };
  for (const row& r : rows) {
    floatlist l = fl.new_(nullptr);
    for (float v : r.values) fl.add(&l, v);
    EXPECT_EQ(fl.smallest(l), r.smallest);
    EXPECT_EQ(fl.largest(l), r.largest);
    fl.free(&l);
  }
}

TEST(FloatList, PrintLogsEachValue) {
  testkit::capture_log();
  floatlist l = fl.new_(nullptr);
  fl.add(&l, 1.5f);
  fl.add(&l, -2);
  fl.print(l);
  const auto lines = testkit::log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1.500000");
  EXPECT_EQ(lines[1], "-2.000000");
  fl.free(&l);
}

// ---- geometry ----------------------------------------------------------------------

geometry points(std::initializer_list<point> ps) {
  geometry g = geo.new_(nullptr);
  for (const point& p : ps) geo.add(&g, p.x, p.y);
  return g;
}

TEST(PointList, LengthAndCenter) {
  geometry one = points({{3, 4}});
  EXPECT_EQ(geo.get_length(one), 0.0);
  geometry empty = geo.new_(nullptr);
  EXPECT_EQ(geo.get_length(empty), 0.0);
  const point c0 = geo.get_center(empty);
  // An empty list has no centre, so callers get NaN in both components and must check used first
  // if they cannot handle that.
  EXPECT_TRUE(std::isnan(c0.x) && std::isnan(c0.y));
  geometry path = points({{0, 0}, {3, 4}, {3, 10}, {0, 6}});
  // The segments are (3, 4), (0, 6) and (-3, -4), with lengths 5, 6 and 5. The path is not closed:
  // the way from the last point back to the first is not counted.
  EXPECT_DOUBLE_EQ(geo.get_length(path), 5.0 + 6.0 + 5.0);
  // The expected centre equals the mean of the points: 6 / 4 = 1.5 for x and 20 / 4 = 5 for y.
  const point c = geo.get_center(path);
  EXPECT_FLOAT_EQ(c.x, 1.5f);
  EXPECT_FLOAT_EQ(c.y, 5.0f);
  for (geometry* g : {&one, &empty, &path}) geo.free(g);
}

TEST(PointList, LengthDifferencesAreTakenInSinglePrecision) {
  // 1e8 - 1 rounds back to 1e8 in single precision (99999999 in double).
  geometry g = points({{1, 0}, {1e8f, 0}});
  // Compared exactly, since 1e8 is representable in both precisions; subtracting in double would
  // give 99999999 and fail here.
  EXPECT_EQ(geo.get_length(g), 1e8);
  geo.free(&g);
}

TEST(PointList, BoundingBox) {
  struct row {
    std::vector<point> ps;
    vector4 box;
  };
  // In the first row neither point is a corner of the box, and in the last each side comes from a
  // different point, so the four extremes have to be tracked separately. The negative values catch
  // a maximum or minimum that wrongly starts from zero.
  const std::vector<row> rows = {
      {{{0, 10}, {5, 0}}, {0, 0, 5, 10}},
      {{{2, 3}}, {2, 3, 2, 3}},
      {{}, {0, 0, 0, 0}},  // empty: no element is read
      {{{-1, -2}, {4, 7}, {-3, 1}, {2, 9}}, {-3, -2, 4, 9}},
  };
  for (const row& r : rows) {
    geometry g = geo.new_(nullptr);
    for (const point& p : r.ps) geo.add(&g, p.x, p.y);
    const vector4 b = geo.get_mbr(g);
    EXPECT_EQ(b.minx, r.box.minx);
    EXPECT_EQ(b.miny, r.box.miny);
    EXPECT_EQ(b.maxx, r.box.maxx);
    EXPECT_EQ(b.maxy, r.box.maxy);
    geo.free(&g);
  }
  // A freed header has no storage at all.
  geometry freed = points({{1, 1}});
  geo.free(&freed);
  const vector4 b = geo.get_mbr(freed);
  EXPECT_EQ(b.minx, 0);
  EXPECT_EQ(b.maxy, 0);
}

TEST(PointList, ReverseMergeSnapSimplify) {
  geometry g = points({{1, 1}, {2, 2}, {3, 3}});
  geo.reverse(&g);
  EXPECT_EQ(g.array[0].x, 3);
  EXPECT_EQ(g.array[2].x, 1);
  geometry b = points({{9, 9}});
  geo.merge(&g, b);
  ASSERT_EQ(g.used, 4);
  EXPECT_EQ(g.array[3].y, 9);
  geo.merge(&g, g);  // into itself
  ASSERT_EQ(g.used, 8);
  for (int i = 0; i < 4; i++) EXPECT_EQ(g.array[4 + i].x, g.array[i].x);
  geometry none = geo.new_(nullptr);
  // Merging an empty list must leave the count unchanged, so it is saved first.
  const int before = g.used;
  geo.merge(&g, none);
  EXPECT_EQ(g.used, before);
  const geometry s = geo.snap(g);
  EXPECT_EQ(s.array, nullptr);
  EXPECT_EQ(s.used, 0);
  EXPECT_EQ(s.capacity, 0);
  geometry simple = _geometry_simplify(g, 1.0f);
  EXPECT_EQ(simple.used, 0);
  EXPECT_EQ(simple.capacity, 8);
  // The snapped result is left out because it has no array, while the simplified one holds 8 slots
  // despite being empty and needs freeing.
  for (geometry* h : {&g, &b, &none, &simple}) geo.free(h);
}

TEST(PointList, CopyAndCloneAreIndependent) {
  geometry src = geo.new_(nullptr);
  for (int i = 0; i < 20; i++) geo.add(&src, static_cast<float>(i), 0);
  // Neither destination is prepared with new_, as copy and clone each supply fresh storage. Twenty
  // elements are above eight, so both take the source's capacity of 32.
  geometry copy;
  geo.copy(&copy, &src);
  geometry clone;
  geo.clone(&clone, src);
  for (geometry* g : {&copy, &clone}) {
    EXPECT_EQ(g->capacity, 32);
    ASSERT_EQ(g->used, 20);
    EXPECT_NE(g->array, src.array);
    EXPECT_EQ(g->array[19].x, 19);
    while (g->used < g->capacity) geo.add_unsafe(g, 0, 0);
  }
  geometry small = points({{1, 2}});
  geometry small_copy;
  geo.copy(&small_copy, &small);
  // With one element the copy gets the basic 8 slots.
  EXPECT_EQ(small_copy.capacity, 8);
  for (geometry* g : {&src, &copy, &clone, &small, &small_copy}) geo.free(g);
}

TEST(PointList, PrintLogsCountThenPoints) {
  testkit::capture_log();
  geometry g = points({{1, 2}, {3.5f, -4}});
  geo.print(g);
  const auto lines = testkit::log_lines();
  // One line for the count and one for each point, so two points give three lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "total points 2");
  EXPECT_EQ(lines[1], "x: 1.000000  y:2.000000");
  EXPECT_EQ(lines[2], "x: 3.500000  y:-4.000000");
  geo.free(&g);
}

// Each component gets a different value, so a swapped or repeated component cannot pass unnoticed.
TEST(PointList, TriplesKeepTheirComponentsInOrder) {
  geometry3 g = geo3.new_(nullptr);
  geo3.add(&g, 1, 2, 3);
  EXPECT_EQ(g.array[0].x, 1);
  EXPECT_EQ(g.array[0].y, 2);
  EXPECT_EQ(g.array[0].z, 3);
  geo3.free(&g);
  igeometry3 p = igeo3.new_(nullptr);
  igeo3.add(&p, 11, 22, 33);
  EXPECT_EQ(p.array[0].x, 11);
  EXPECT_EQ(p.array[0].y, 22);
  EXPECT_EQ(p.array[0].z, 33);
  igeo3.free(&p);
  igeometry q = igeo.new_(nullptr);
  igeo.add(&q, -5, 6);
  EXPECT_EQ(q.array[0].x, -5);
  EXPECT_EQ(q.array[0].y, 6);
  igeo.free(&q);
}

}  // namespace
