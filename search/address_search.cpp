#include "search/address_search.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <unordered_set>
#include <memory>
#include <vector>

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

// The reference merge: every word's results with their names, each appended as a copy
// unless a record of the merged list is the same (for the words after the first).
void merge_plain(addressresultlist* merged, const stringlist& words, intlist layers,
                 int32_t filterLevel, int32_t filterId) {
  for (int32_t j = 0; j < words.used; j++) {
    if (words.array[j].len <= 1) continue;
    addressresultlist hits =
        adressSearchRequiring(nullptr, words.array[j], layers, filterLevel, filterId, words);
    for (int32_t h = 0; h < hits.used; h++) {
      const addressresult& hit = hits.array[h];
      if (merged->used >= kMergedResultLimit) break;
      if (j > 0 && already_merged(*merged, hit)) continue;
      _addressresultlist_add_copy(merged, &hit);
    }
    _addressresultlist_free(&hits);
  }
}

// Open-addressing set of (layer, record position) pairs; room for every merged result.
struct mergedset {
  static constexpr uint32_t kSlots = 2048;  // a power of two, over twice the merge limit
  uint64_t keys[kSlots];
  bool used[kSlots];
};

uint64_t merged_key(const addressresult& r) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(r.layer)) << 32) |
         static_cast<uint32_t>(r.position);
}

uint32_t merged_slot(uint64_t key) {
  return static_cast<uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 53) & (mergedset::kSlots - 1);
}

void insert_merged(mergedset* set, uint64_t key) {
  uint32_t slot = merged_slot(key);
  while (set->used[slot]) {
    if (set->keys[slot] == key) return;
    slot = (slot + 1) & (mergedset::kSlots - 1);
  }
  set->used[slot] = true;
  set->keys[slot] = key;
}

bool holds_merged(const mergedset& set, uint64_t key) {
  uint32_t slot = merged_slot(key);
  while (set.used[slot]) {
    if (set.keys[slot] == key) return true;
    slot = (slot + 1) & (mergedset::kSlots - 1);
  }
  return false;
}

// The copy of a stored name that the reference merge makes (_string_copy of what the
// name reader returned): the text up to its first NUL, capacity twice its length.
// Where a merged result's stored name lies, until the name is copied.
struct namesource {
  const char* text;
  int32_t length;
};

string merged_name(namesource source) {
  const void* nul = std::memchr(source.text, 0, static_cast<size_t>(source.length));
  const int32_t n = nul ? static_cast<int32_t>(static_cast<const char*>(nul) - source.text)
                        : source.length;
  string s;
  s.len = n + 1;
  s.capacity = 2 * s.len;
  s.text = static_cast<char*>(std::malloc(static_cast<size_t>(s.capacity)));
  if (s.text == nullptr) return string{nullptr, 0, 0};
  if (n > 0) std::memcpy(s.text, source.text, static_cast<size_t>(n));
  s.text[n] = 0;
  return s;
}

// The merge of the fast form: the same results in the same order, the duplicate test by a
// hash set. The names are not copied yet: `sources` receives where each result's name
// lies, in the list's order.
void merge_fast(addressresultlist* merged, const stringlist& words, intlist layers,
                int32_t filterLevel, int32_t filterId, searchclock* clock,
                std::vector<namesource>* sources) {
  sources->clear();
  // Each thread keeps one hit buffer: a search runs wholly on its caller's thread.
  static thread_local std::unique_ptr<addresshit[]> buffer(new addresshit[kAddressHitCapacity]);
  addresshit* hits = buffer.get();
  mergedset* seen = nullptr;
  for (int32_t j = 0; j < words.used; j++) {
    if (words.array[j].len <= 1) continue;
    // A full list takes nothing more: the word is searched for its log lines only.
    const int32_t wanted = merged->used < kMergedResultLimit ? 1 : 0;
    const int32_t n = collectAddressHits(words.array[j], layers, filterLevel, filterId, &words,
                                         wanted, hits, clock);
    if (n > 0 && j > 0 && seen == nullptr) {
      // Needed once a later word adds: it holds what the earlier words merged.
      seen = static_cast<mergedset*>(std::calloc(1, sizeof(mergedset)));
      if (seen == nullptr) return;
      for (int32_t i = 0; i < merged->used; i++) insert_merged(seen, merged_key(merged->array[i]));
    }
    for (int32_t h = 0; h < n; h++) {
      const addresshit& hit = hits[h];
      if (merged->used >= kMergedResultLimit || merged->used >= merged->capacity) break;
      if (j > 0 && holds_merged(*seen, merged_key(hit.result))) continue;
      merged->array[merged->used++] = hit.result;
      sources->push_back({hit.nameText, hit.nameLength});
      const addressresult& r = hit.result;
      if (seen != nullptr) insert_merged(seen, merged_key(r));
    }
  }
  std::free(seen);
}

// list_quicksort of the results by a key, run over (key, place) pairs: the sort's moves
// depend on the keys alone, so the results end in the very order that sorting the
// records themselves gives, with an eighth of the bytes moved.
// `sources` (one per result) is put in the same order.
template <class Key>
void sort_results(addressresultlist* list, Key key, std::vector<namesource>* sources) {
  if (list == nullptr || list->array == nullptr || list->used < 2) return;
  struct keyed {
    int32_t key;
    int32_t place;
  };
  const size_t n = static_cast<size_t>(list->used);
  static thread_local std::vector<keyed> order;
  static thread_local std::vector<addressresult> copy;
  order.resize(n);
  for (size_t i = 0; i < n; i++) order[i] = {key(list->array[i]), static_cast<int32_t>(i)};
  list_quicksort(order.data(), list->used, [](const keyed& k) { return k.key; });
  copy.assign(list->array, list->array + n);
  for (size_t i = 0; i < n; i++) list->array[i] = copy[static_cast<size_t>(order[i].place)];
  static thread_local std::vector<namesource> names;
  names = *sources;
  for (size_t i = 0; i < n; i++) (*sources)[i] = names[static_cast<size_t>(order[i].place)];
}

// sortByDistance from the points the results already hold: they were read from the very
// records that distanceToPoi and distanceToNetwork read again.
void sort_by_kept_point(addressresultlist* list, float x, float y,
                        std::vector<namesource>* sources) {
  if (list == nullptr || list->array == nullptr) return;
  for (int32_t i = 0; i < list->used; i++) {
    addressresult& r = list->array[i];
    if (r.layer == kSearchLayerPois)
      r.distance = geomath::truncate_to_int32(_vector_distance(point{r.x, r.y}, point{x, y}),
                                              "distanceToPoi");
    else if (r.layer == kSearchLayerRoads)
      r.distance = geomath::truncate_to_int32(_vector_distance(point{r.x, r.y}, point{x, y}),
                                              "distanceToNetwork");
  }
  sort_results(list, [](const addressresult& r) { return r.distance; }, sources);
}

// `named`: the fast form copies the names of the first `named` results only (the others
// keep {none, 0, 0}); the plain form names every result.
addressresultlist multi_word_search(string query, intlist layers, int32_t filterLevel,
                                    int32_t filterId, int32_t sortMode, float x, float y,
                                    int32_t named) {
  // The fast form times its log lines from this reading on.
  searchclock clock = searchClockStart();
  const long t0 = clock.ms;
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
  static thread_local std::vector<namesource> sources;
  const bool plain = global_address_search_plain != 0;
  if (plain)
    merge_plain(&merged, words, layers, filterLevel, filterId);
  else
    merge_fast(&merged, words, layers, filterLevel, filterId, &clock, &sources);
  _stringlist_free(&words);

  if (sortMode == kSortByDistance && !plain)
    sort_by_kept_point(&merged, x, y, &sources);
  else if (sortMode == kSortByDistance)
    sortByDistance(&merged, x, y);
  else if (sortMode == kSortByMatchPosition && !plain)
    sort_results(&merged, [](const addressresult& r) { return r.matchPos; }, &sources);
  else if (sortMode == kSortByMatchPosition)
    sortByName(&merged);
  if (!plain) {
    // The sort moved whole records; the names follow them now.
    for (int32_t i = 0; i < merged.used && i < named; i++)
      merged.array[i].name = merged_name(sources[static_cast<size_t>(i)]);
  }

  const long t1 = global_address_search_plain ? clock_ms() : searchClockRead(&clock);
  LOGI("TOTAL: Adress Search completed in %ld ms \n ", t1 - t0);
  return merged;
}

}  // namespace

addressresultlist twoWordAddressSearch(string query, intlist layers, int32_t filterLevel,
                                       int32_t filterId, int32_t sortMode, float x, float y) {
  return multi_word_search(query, layers, filterLevel, filterId, sortMode, x, y, INT32_MAX);
}

addressresultlist twoWordForcedAddressSearch(string query, intlist layers, int32_t filterLevel,
                                             int32_t filterId, int32_t sortMode, float x, float y) {
  tempaddressSearchLimitOverride = 1;
  addressresultlist r =
      multi_word_search(query, layers, filterLevel, filterId, sortMode, x, y, INT32_MAX);
  tempaddressSearchLimitOverride = 0;
  return r;
}

addressresultlist twoWordAddressSearchNamed(string query, intlist layers, int32_t filterLevel,
                                            int32_t filterId, int32_t sortMode, float x, float y,
                                            int32_t forced, int32_t named) {
  if (forced) tempaddressSearchLimitOverride = 1;
  addressresultlist r =
      multi_word_search(query, layers, filterLevel, filterId, sortMode, x, y, named);
  if (forced) tempaddressSearchLimitOverride = 0;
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
