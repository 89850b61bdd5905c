#include "search/address_search.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_set>

#include "core/geomath.h"
#include "core/sort.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "platform/android_log.h"
#include "search/fold.h"

namespace {

long clock_ms() { return static_cast<long>(clock() / 1000); }

// Words of three letters or more are searched (and required); shorter ones only in a
// forced search.
constexpr int32_t kMinWordLetters = 3;

bool already_merged(const addressresultlist& merged, const addressresult& r) {
  // Roads and POIs have record positions in different files: both must agree.
  for (int32_t i = 0; i < merged.used; i++) {
    if (merged.array[i].position == r.position && merged.array[i].layer == r.layer) return true;
  }
  return false;
}

addressresultlist multi_word_search(string query, intlist layers, int32_t filterLevel,
                                    int32_t filterId, int32_t sortMode, float x, float y) {
  const long t0 = clock_ms();
  addressresultlist merged = _addressresultlist_new(nullptr);

  // Windows-1254 from here on, so that a Turkish letter is one byte.
  string text;
  _string_copy(&text, query);
  convertQueryToWin1254(&text);
  if (queryLetterCount(text) < kMinWordLetters && tempaddressSearchLimitOverride == 0) {
    std::free(text.text);
    return merged;
  }

  stringlist words;
  _string_split(&words, text, ' ');
  std::free(text.text);
  for (int32_t w = 0; w < words.used; w++) {
    string* word = &words.array[w];
    if (queryLetterCount(*word) >= kMinWordLetters || tempaddressSearchLimitOverride != 0)
      convertToComparable(word);
    else
      _string_clr(word);  // neither searched nor required; its text goes with the list
  }
  // A word given again finds the same names and requires nothing new: it is searched
  // and required once, else a text of many copies of one word costs copies squared.
  std::unordered_set<std::string_view> seen;
  for (int32_t w = 0; w < words.used; w++) {
    string* word = &words.array[w];
    if (word->len > 1 && !seen.insert(std::string_view(word->text, static_cast<size_t>(word->len))).second)
      _string_clr(word);
  }

  // Every word is searched, also once the list is full (each search logs its lines).
  // Each word's search collects only names that hold every required word: were they
  // checked afterwards, a sibling name with more records (the same first word) could
  // fill the word's cap and leave nothing to keep.
  for (int32_t j = 0; j < words.used; j++) {
    if (words.array[j].len <= 1) continue;
    addressresultlist hits =
        adressSearchRequiring(nullptr, words.array[j], layers, filterLevel, filterId, words);
    for (int32_t h = 0; h < hits.used; h++) {
      const addressresult& hit = hits.array[h];
      if (merged.used >= kMergedResultLimit) break;
      if (j > 0 && already_merged(merged, hit)) continue;
      _addressresultlist_add_copy(&merged, &hit);
    }
    _addressresultlist_free(&hits);
  }
  _stringlist_free(&words);

  if (sortMode == kSortByDistance)
    sortByDistance(&merged, x, y);
  else if (sortMode == kSortByMatchPosition)
    sortByName(&merged);

  LOGI("TOTAL: Adress Search completed in %ld ms \n ", clock_ms() - t0);
  return merged;
}

}  // namespace

addressresultlist twoWordAddressSearch(string query, intlist layers, int32_t filterLevel,
                                       int32_t filterId, int32_t sortMode, float x, float y) {
  return multi_word_search(query, layers, filterLevel, filterId, sortMode, x, y);
}

addressresultlist twoWordForcedAddressSearch(string query, intlist layers, int32_t filterLevel,
                                             int32_t filterId, int32_t sortMode, float x, float y) {
  tempaddressSearchLimitOverride = 1;
  addressresultlist r = multi_word_search(query, layers, filterLevel, filterId, sortMode, x, y);
  tempaddressSearchLimitOverride = 0;
  return r;
}

void sortByName(addressresultlist* list) {
  if (list == nullptr || list->array == nullptr) return;
  list_quicksort(list->array, list->used, [](const addressresult& r) { return r.matchPos; });
}

void sortByDistance(addressresultlist* list, float x, float y) {
  if (list == nullptr || list->array == nullptr) return;
  for (int32_t i = 0; i < list->used; i++) {
    addressresult& r = list->array[i];
    if (r.layer == kSearchLayerPois)
      r.distance = distanceToPoi(r.position, x, y);
    else if (r.layer == kSearchLayerRoads)
      r.distance = distanceToNetwork(r.position, x, y);
  }
  list_quicksort(list->array, list->used, [](const addressresult& r) { return r.distance; });
}

int32_t distanceToPoi(int32_t position, float x, float y) {
  return geomath::truncate_to_int32(_vector_distance(readLocationOfPoi(position), point{x, y}),
                                    "distanceToPoi");
}

int32_t distanceToNetwork(int32_t position, float x, float y) {
  return geomath::truncate_to_int32(
      _vector_distance(readFirstPointOfNetwork(position), point{x, y}), "distanceToNetwork");
}

void test_orders(void) {
  for (int32_t id = 10000; id < 12000 && id < numberOfOrderItem; id++) {
    orderitem item = readOrderItem(id);
    printOrderItem(item);
    freeOrderItem(&item);
  }
}

void test_poi_name_index(void) {}
