#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/sort.h"

namespace {

// Pick results carry the key in the second element and an identity in the first.
igeometry3 picks(const std::vector<std::pair<int, int>>& key_id) {
  igeometry3 l = igeo3.new_(nullptr);
  for (const auto& [key, id] : key_id) igeo3.add(&l, id, key, 100 + id);
  return l;
}

std::vector<std::pair<int, int>> key_id_of(const igeometry3& l) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < l.used; i++) out.emplace_back(l.array[i].y, l.array[i].x);
  return out;
}

// The order the algorithm gives to equal keys, traced by hand through its steps.
TEST(ListSort, TieOrderOfTheDocumentedSteps) {
  struct row {
    const char* what;
    std::vector<std::pair<int, int>> input;     // {key, id}
    std::vector<std::pair<int, int>> expected;  // {key, id}
  };
  const std::vector<row> rows = {
      {"keys 5, 5, 3: the two 5s are exchanged", {{5, 1}, {5, 2}, {3, 3}}, {{3, 3}, {5, 2}, {5, 1}}},
      {"four elements: insertion phase only", {{3, 1}, {1, 2}, {3, 3}, {1, 4}}, {{1, 2}, {1, 4}, {3, 1}, {3, 3}}},
      {"six elements: one partition, then insertion",
       {{2, 1}, {1, 2}, {2, 3}, {1, 4}, {2, 5}, {1, 6}},
       {{1, 6}, {1, 2}, {1, 4}, {2, 5}, {2, 1}, {2, 3}}},
      {"one element", {{7, 1}}, {{7, 1}}},
      {"none", {}, {}},
  };
  for (const row& r : rows) {
    igeometry3 l = picks(r.input);
    _igeometry3_sort(&l);
    EXPECT_EQ(key_id_of(l), r.expected) << r.what;
    for (int i = 0; i < l.used; i++) EXPECT_EQ(l.array[i].z, 100 + l.array[i].x) << "payload kept";
    igeo3.free(&l);
  }
}

// Random lists of every size up to 200 with many duplicates: keys as std::sort gives
// them, and the same elements (each id once).
TEST(ListSort, MatchesStdSortOnRandomInputs) {
  std::mt19937 rng(12345);
  for (int n = 0; n <= 200; n++) {
    for (int range : {2, 5, n + 1, 1000000}) {
      std::uniform_int_distribution<int> dist(-range, range);
      std::vector<std::pair<int, int>> input;
      for (int i = 0; i < n; i++) input.emplace_back(dist(rng), i);

      std::vector<int> keys;
      for (const auto& p : input) keys.push_back(p.first);
      std::sort(keys.begin(), keys.end());

      igeometry3 p = picks(input);
      _igeometry3_sort(&p);
      std::vector<int> ids;
      for (int i = 0; i < p.used; i++) {
        ASSERT_EQ(p.array[i].y, keys[i]) << "n " << n << " at " << i;
        ids.push_back(p.array[i].x);
        // Each id's key stayed with it.
        ASSERT_EQ(p.array[i].y, input[p.array[i].x].first);
      }
      std::sort(ids.begin(), ids.end());
      for (int i = 0; i < n; i++) ASSERT_EQ(ids[i], i);
      igeo3.free(&p);

      intlist l = intl.new_(nullptr);
      for (const auto& e : input) intl.add(&l, e.first);
      intl.sort(&l);
      ASSERT_EQ(std::vector<int>(l.array, l.array + l.used), keys) << "n " << n;
      intl.free(&l);

      // Points by x (payload in y) and by y (payload in x).
      geometry g = geo.new_(nullptr);
      for (const auto& e : input) geo.add(&g, static_cast<float>(e.first) / 4, static_cast<float>(e.second));
      geo.sort_by_x(&g);
      for (int i = 0; i < g.used; i++) {
        ASSERT_EQ(g.array[i].x, static_cast<float>(keys[i]) / 4);
        ASSERT_EQ(g.array[i].x, static_cast<float>(input[static_cast<int>(g.array[i].y)].first) / 4);
      }
      for (int i = 0; i < g.used; i++) std::swap(g.array[i].x, g.array[i].y);
      geo.sort_by_y(&g);
      for (int i = 0; i < g.used; i++) ASSERT_EQ(g.array[i].y, static_cast<float>(keys[i]) / 4);
      geo.free(&g);
    }
  }
}

TEST(ListSort, SortedReversedAndConstantInputs) {
  for (int n : {5, 6, 17, 200, 5000}) {
    intlist up = intl.new_(nullptr);
    intlist down = intl.new_(nullptr);
    intlist flat = intl.new_(nullptr);
    for (int i = 0; i < n; i++) {
      intl.add(&up, i);
      intl.add(&down, n - i);
      intl.add(&flat, 3);
    }
    intl.sort(&up);
    intl.sort(&down);
    intl.sort(&flat);
    for (int i = 0; i < n; i++) {
      ASSERT_EQ(up.array[i], i);
      ASSERT_EQ(down.array[i], i + 1);
      ASSERT_EQ(flat.array[i], 3);
    }
    for (intlist* l : {&up, &down, &flat}) intl.free(l);
  }
}

// The template asks only "less than" and works on any element type.
TEST(ListSort, TemplateSortsByTheKeyGiven) {
  struct item {
    double weight;
    char tag;
  };
  std::vector<item> v = {{2.5, 'a'}, {-1, 'b'}, {2.5, 'c'}, {0, 'd'}, {9, 'e'}, {-1, 'f'}, {3, 'g'}};
  int comparisons = 0;
  list_quicksort(v.data(), static_cast<int>(v.size()), [&](const item& it) {
    comparisons++;
    return it.weight;
  });
  for (size_t i = 1; i < v.size(); i++) EXPECT_LE(v[i - 1].weight, v[i].weight);
  EXPECT_GT(comparisons, 0);
}

// Keys that do not order (NaN) must not send the insertion walk past the front.
TEST(ListSort, UnorderedFloatKeysStayInBounds) {
  geometry g = geo.new_(nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (float x : {nan, 5.0f, nan, 3.0f, 1.0f, nan, 0.0f, -2.0f, nan, 4.0f}) geo.add(&g, x, 0);
  geo.sort_by_x(&g);
  EXPECT_EQ(g.used, 10);
  int nans = 0;
  for (int i = 0; i < g.used; i++) nans += std::isnan(g.array[i].x) ? 1 : 0;
  EXPECT_EQ(nans, 4);
  geo.free(&g);
}

}  // namespace
