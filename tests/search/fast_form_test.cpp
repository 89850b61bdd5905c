// The two forms of the address search (the plain scan of the mapped name records and the
// scan of the folded indexes) give the same results in the same order, field for field
// and byte for byte, over queries of every type taken from the sample province and from
// a generated one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "core/list.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "search/address_search.h"
#include "search/fold.h"

#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kPerType = 12;  // the sanitized build is slower by far
#else
constexpr size_t kPerType = 40;
#endif
constexpr int kProvinceBlocks = 40;

// The tests build these as aggregates, such as {"forced", text, true}, so the order of the fields
// is part of how they are used. The defaults make a plain search with no filter, sorted by match
// position, with points of interest ahead of roads.
struct query {
  std::string type;
  std::string text;  // UTF-8 as the host sends it, or Windows-1254
  bool forced = false;
  int32_t level = kFilterNone;
  int32_t id = 0;
  int32_t sort = kSortByMatchPosition;
  float x = 0, y = 0;
  bool roadsFirst = false;
};

// Prefers the sample already in the build folder, recognised by its densitymap file, and otherwise
// has one made in a folder of its own. An empty string means that neither was to be had; callers
// assert on it before loading.
std::string sample_folder() {
  const std::string built = std::string(KARVON_BUILD_DIR) + "/sample";
  if (routepairs::file_exists(built + "/densitymap")) return built;
  const std::string own = std::string(KARVON_BUILD_DIR) + "/search-sample";
  return routepairs::ensure_province(KARVON_MAPGEN, own, 0) ? own : std::string();
}

std::string province_folder() {
  // The block count is part of the folder name, so a changed kProvinceBlocks gets a new folder
  // instead of reusing a province of another size.
  const std::string folder =
      std::string(KARVON_BUILD_DIR) + "/search-province-" + std::to_string(kProvinceBlocks);
  return routepairs::ensure_province(KARVON_MAPGEN, folder, kProvinceBlocks) ? folder
                                                                             : std::string();
}

// The name goes through "%s", so a percent sign in it stays plain text. The source and the
// converted string each have their own buffer, and both are freed here once the result is copied.
std::string utf8_of(const std::string& win1254) {
  string s = _string_new(nullptr, "%s", win1254.c_str());
  string u = _string_convert_win1254_to_utf8(nullptr, s);
  std::string out = u.text ? u.text : "";
  std::free(s.text);
  std::free(u.text);
  return out;
}

// Splits on whitespace; a run of spaces gives no empty word.
std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

std::string upper_ascii(std::string s) {
  // The cast keeps bytes above 0x7F from reaching toupper as negative numbers, which is undefined.
  // In the C locale those bytes come back unchanged, so UTF-8 sequences survive and only a to z
  // change.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Turkish letters (UTF-8) replaced by their plain letters.
std::string plain_letters(std::string s) {
  const char* pairs[][2] = {{"\xC3\xA7", "c"}, {"\xC4\x9F", "g"}, {"\xC4\xB1", "i"},
                            {"\xC3\xB6", "o"}, {"\xC5\x9F", "s"}, {"\xC3\xBC", "u"},
                            {"\xC3\x87", "C"}, {"\xC5\x9E", "S"}, {"\xC4\xB0", "I"}};
  // Each replacement takes out a two-byte sequence and puts in one ASCII letter, so the inner loop
  // has one match fewer each time and ends.
  for (auto& p : pairs)
    for (size_t at; (at = s.find(p[0])) != std::string::npos;) s.replace(at, std::strlen(p[0]), p[1]);
  return s;
}

// Takes n items evenly spaced over the list instead of the first n, so that a sorted list is
// sampled from end to end. With 10 items and n = 4 the indexes are 0, 2, 5 and 7. A list shorter
// than n is returned whole, each item once.
template <class T>
std::vector<T> spread(const std::vector<T>& all, size_t n) {
  std::vector<T> out;
  if (all.empty()) return out;
  n = std::min(n, all.size());
  for (size_t k = 0; k < n; k++) out.push_back(all[k * all.size() / n]);
  return out;
}

struct recordplace {
  int32_t unit;
  float x, y;
};

// A road gives its parent unit and its first point, a point of interest the unit stored in its
// record and its own location. Unit 0 stands for a record that can't be read; such places are
// later left out of the filter and distance queries.
recordplace place_of(int32_t layer, int32_t position) {
  if (layer == kSearchLayerRoads) {
    if (!checkNetworkRecord(position)) return {0, 0, 0};
    const point p = readFirstPointOfNetwork(position);
    return {readParentOfNetwork(position), p.x, p.y};
  }
  const uint8_t* r = mapfiles::record(poiMap, poiMapSize, layout::POI_RECORDS, position,
                                      layout::POI_RECORD_SIZE);
  const point p = readLocationOfPoi(position);
  return {r ? static_cast<int32_t>(layout::get_u16(r + layout::POI_UNIT)) : 0, p.x, p.y};
}

// Queries of every type from the loaded province's names.
std::vector<query> queries_of_loaded() {
  std::vector<std::string> names;  // Windows-1254
  std::vector<recordplace> places;
  std::map<std::string, size_t> wordCount;
  for (int32_t file : {NAME_FILE_NETWORK, NAME_FILE_POI}) {
    const int32_t layer = file == NAME_FILE_NETWORK ? kSearchLayerRoads : kSearchLayerPois;
    for (int32_t i = 0; i < numberOfNameIndexItems(file); i++) {
      const nameindexentry e = readNameIndexEntry(file, i);
      // The offset is followed only when the index entry is valid.
      const namerecordview v = e.valid ? readNameRecordView(file, e.nameOffset) : namerecordview{};
      if (!v.valid || v.length == 0) continue;
      names.emplace_back(reinterpret_cast<const char*>(v.text), static_cast<size_t>(v.length));
      // names and places run in parallel: index k means the same name in both, so nothing may skip
      // one push without the other. A name shared by several records is placed by its first record
      // alone.
      places.push_back(v.pointerCount > 0 ? place_of(layer, nameRecordPointer(v, 0))
                                          : recordplace{0, 0, 0});
      // The map makes the words distinct and puts them in byte order, so the same map files give
      // the same queries on every run.
      for (const std::string& w : words_of(names.back())) wordCount[w]++;
    }
  }
  std::vector<std::string> words;
  for (const auto& [w, n] : wordCount)
    if (w.size() >= 3) words.push_back(w);
  std::vector<std::string> p3, p5, full, two, three;
  for (const std::string& w : words) {
    p3.push_back(w.substr(0, 3));
    // Six letters at least, so that the five-letter prefix is shorter than the word it came from.
    // A three-letter prefix, in contrast, may be a whole word.
    if (w.size() >= 6) p5.push_back(w.substr(0, 5));
    full.push_back(w);
  }
  std::sort(p3.begin(), p3.end());
  // Many words share their first three letters. unique drops only neighbours that are equal, so
  // the list has to be in order first.
  p3.erase(std::unique(p3.begin(), p3.end()), p3.end());
  std::vector<size_t> located;
  for (size_t k = 0; k < names.size(); k++) {
    const std::vector<std::string> w = words_of(names[k]);
    if (w.size() >= 2) two.push_back(w[0] + " " + w[1]);
    if (w.size() >= 3) three.push_back(w[0] + " " + w[1] + " " + w[2]);
    if (places[k].unit > 0) located.push_back(k);
  }
  std::vector<query> out;
  auto add = [&](const std::string& type, const std::vector<std::string>& texts, bool utf8) {
    for (const std::string& t : spread(texts, kPerType)) out.push_back({type, utf8 ? utf8_of(t) : t});
  };
  add("prefix3", p3, true);
  add("prefix5", p5, true);
  add("word", full, true);
  add("word1254", full, false);  // a query that arrives in Windows-1254
  add("two", two, true);
  add("three", three, true);
  for (const std::string& t : spread(full, kPerType)) {
    out.push_back({"capitals", upper_ascii(utf8_of(t))});
    out.push_back({"plain", plain_letters(utf8_of(t))});
    // A word given twice, a double space and the word's own prefix, as in "ankara  ankara ank".
    // The prefix is cut while the text is Windows-1254, one byte a letter; cutting after the
    // conversion could split a UTF-8 sequence.
    out.push_back({"repeated", utf8_of(t) + "  " + utf8_of(t) + " " + utf8_of(t.substr(0, 3))});
  }
  for (size_t k : spread(located, kPerType)) {
    const std::string word = words_of(names[k])[0];
    orderitem u = readOrderItem(places[k].unit);
    // The ids are copied out here because the item is freed before the loop below uses them.
    const int32_t levels[][2] = {{kFilterDistrict, u.parent},
                                 {kFilterProvince, u.grandparent},
                                 {kFilterUnit, places[k].unit}};
    freeOrderItem(&u);
    for (const auto& [level, id] : levels) {
      query q{"filter", utf8_of(word.substr(0, 3))};
      q.level = level;
      q.id = id;
      out.push_back(q);
    }
    query far{"filter-none-passes", utf8_of(word), false, kFilterNoRecord, 0};
    out.push_back(far);
    query d{"distance", utf8_of(word)};
    d.sort = kSortByDistance;
    // The point lies 700 and 300 units off the record, so the record itself isn't at distance
    // zero. The distance-prefix query below searches from the record's exact place instead.
    d.x = places[k].x + 700;
    d.y = places[k].y - 300;
    // k is the name's index, so odd and even names try the two layer orders.
    d.roadsFirst = (k % 2) == 1;
    out.push_back(d);
    query d3{"distance-prefix", utf8_of(word.substr(0, 3))};
    d3.sort = kSortByDistance;
    d3.x = places[k].x;
    d3.y = places[k].y;
    out.push_back(d3);
  }
  for (const std::string& t : spread(p3, kPerType)) {
    out.push_back({"forced", utf8_of(t.substr(0, 1)), true});
    out.push_back({"forced", utf8_of(t.substr(0, 2)), true});
    // The same two letters as the forced query above, but under the plain length limit.
    out.push_back({"short", utf8_of(t.substr(0, 2))});
    query unsorted{"unsorted", utf8_of(t)};
    unsorted.sort = 7;
    out.push_back(unsorted);
  }
  out.push_back({"empty", ""});
  out.push_back({"spaces", "   "});
  out.push_back({"forced-space", " a ", true});
  return out;
}

// One result copied out of its list, so that it can still be compared after the list is freed. The
// defaulted comparison covers every field, the name's length and capacity too, and compares the
// coordinates exactly, with no tolerance.
struct flatresult {
  std::string name;
  int32_t len = 0, capacity = 0, position = 0, provinceId = 0, districtId = 0, orderId = 0,
          matchPos = 0, distance = 0, layer = 0;
  float x = 0, y = 0;
  bool operator==(const flatresult&) const = default;
};

std::vector<flatresult> flatten(const addressresultlist& l) {
  std::vector<flatresult> out;
  for (int32_t i = 0; i < l.used; i++) {
    const addressresult& r = l.array[i];
    // The name is copied by its stored length, not up to the first zero byte, so a difference
    // behind a terminator would show as well. A result without a name gives an empty string.
    out.push_back({r.name.text ? std::string(r.name.text, static_cast<size_t>(r.name.len)) : "",
                   r.name.len, r.name.capacity, r.position, r.provinceId, r.districtId, r.orderId,
                   r.matchPos, r.distance, r.layer, r.x, r.y});
  }
  return out;
}

std::vector<flatresult> run(const query& q, uint8_t plain) {
  // This global picks the form for both searches below: 1 the plain scan, 0 the folded indexes. It
  // is set back to 0 before returning, so code that runs after this helper gets the folded form.
  global_address_search_plain = plain;
  intlist layers;
  _intlist_new(&layers);
  _intlist_add(&layers, q.roadsFirst ? kSearchLayerRoads : kSearchLayerPois);
  _intlist_add(&layers, q.roadsFirst ? kSearchLayerPois : kSearchLayerRoads);
  string text = _string_new(nullptr, "%s", q.text.c_str());
  addressresultlist r =
      q.forced ? twoWordForcedAddressSearch(text, layers, q.level, q.id, q.sort, q.x, q.y)
               : twoWordAddressSearch(text, layers, q.level, q.id, q.sort, q.x, q.y);
  std::vector<flatresult> out = flatten(r);
  _addressresultlist_free(&r);
  // The one-word search of both forms as well.
  addressresultlist one = adressSearch(nullptr, text, layers, q.level, q.id);
  std::vector<flatresult> words = flatten(one);
  _addressresultlist_free(&one);
  // A marker between the two result lists. It keeps a result that moved from one list to the other
  // from going unnoticed, and it means that run returns at least one element, which the counts in
  // expect_forms_agree subtract.
  out.push_back({"--"});
  out.insert(out.end(), words.begin(), words.end());
  std::free(text.text);
  _intlist_free(&layers);
  global_address_search_plain = 0;
  return out;
}

// The search that names only the first few results (the host's) gives the full search's
// results, the first `named` with their names, the others with none.
void expect_named_agrees(const query& q, int32_t named) {
  intlist layers;
  _intlist_new(&layers);
  _intlist_add(&layers, q.roadsFirst ? kSearchLayerRoads : kSearchLayerPois);
  _intlist_add(&layers, q.roadsFirst ? kSearchLayerPois : kSearchLayerRoads);
  string text = _string_new(nullptr, "%s", q.text.c_str());
  addressresultlist full =
      q.forced ? twoWordForcedAddressSearch(text, layers, q.level, q.id, q.sort, q.x, q.y)
               : twoWordAddressSearch(text, layers, q.level, q.id, q.sort, q.x, q.y);
  addressresultlist some = twoWordAddressSearchNamed(text, layers, q.level, q.id, q.sort, q.x,
                                                     q.y, q.forced ? 1 : 0, named);
  std::vector<flatresult> a = flatten(full);
  std::vector<flatresult> b = flatten(some);
  ASSERT_EQ(a.size(), b.size()) << q.text;
  for (size_t i = 0; i < a.size(); i++) {
    // Past the first `named` results the name must be missing. The full search's name fields are
    // then copied in, so that the comparison below still checks every other field. With named = 34
    // and 50 results, 0 to 33 are compared as they came and 34 to 49 after this patch.
    if (static_cast<int32_t>(i) >= named) {
      EXPECT_EQ(some.array[i].name.text, nullptr);
      EXPECT_EQ(b[i].len, 0);
      b[i].name = a[i].name;
      b[i].len = a[i].len;
      b[i].capacity = a[i].capacity;
    }
    ASSERT_TRUE(a[i] == b[i]) << q.text << ": result " << i;
  }
  _addressresultlist_free(&full);
  _addressresultlist_free(&some);
  std::free(text.text);
  _intlist_free(&layers);
}

void expect_forms_agree(const std::string& folder) {
  ASSERT_FALSE(folder.empty()) << "no province";
  mapfiles::load_for_tests(folder.c_str());
  ASSERT_GT(numberOfNetworkNameIndexItem, 0);
  const std::vector<query> queries = queries_of_loaded();
  std::map<std::string, size_t> found;  // results per type, so that no type is vacuous
  size_t total = 0;
  for (const query& q : queries) {
    // Both runs use the same loaded map files and differ only in the form, so a mismatch in size
    // or in any element points at one of the two scans.
    const std::vector<flatresult> plain = run(q, 1);
    const std::vector<flatresult> fast = run(q, 0);
    ASSERT_EQ(plain.size(), fast.size()) << q.type << " \"" << q.text << "\"";
    for (size_t i = 0; i < plain.size(); i++)
      ASSERT_TRUE(plain[i] == fast[i]) << q.type << " \"" << q.text << "\": result " << i
                                       << " plain " << plain[i].name << " @" << plain[i].position
                                       << ", fast " << fast[i].name << " @" << fast[i].position;
    // run has left the folded form selected, so this checks the folded search. A failed ASSERT in
    // the helper returns from the helper only; this loop goes on to the next query.
    expect_named_agrees(q, 34);
    // The separator is not a result. The one-word search's results are counted along with the main
    // search's.
    found[q.type] += plain.size() - 1;
    total += plain.size() - 1;
  }
  // For types not listed, such as short or filter-none-passes, two empty answers count as
  // agreement. A listed type for which no query was made fails too, since looking it up gives a
  // count of 0.
  for (const char* type : {"prefix3", "prefix5", "word", "two", "three", "capitals", "plain",
                           "filter", "distance", "forced"})
    EXPECT_GT(found[type], 0u) << type << " queries found nothing";
  std::printf("%zu queries, %zu results in each form\n", queries.size(), total);
}

TEST(AddressSearchForms, AgreeOnTheSampleProvince) { expect_forms_agree(sample_folder()); }

TEST(AddressSearchForms, AgreeOnAGeneratedProvince) { expect_forms_agree(province_folder()); }

// A reload of other map files is seen by the next search: the folded indexes follow them.
TEST(AddressSearchForms, FollowAReload) {
  const std::string sample = sample_folder();
  const std::string province = province_folder();
  ASSERT_FALSE(sample.empty());
  ASSERT_FALSE(province.empty());
  // Going back to the sample after the province shows that indexes are rebuilt on each change of
  // folder, not only on the first one.
  for (const std::string& folder : {sample, province, sample}) {
    mapfiles::load_for_tests(folder.c_str());
    const std::vector<query> queries = queries_of_loaded();
    // The step picks at most ten queries over the whole list: 95 queries give a step of 10 and the
    // indexes 0, 10, up to 90.
    for (size_t k = 0; k < queries.size(); k += queries.size() / 10 + 1)
      ASSERT_TRUE(run(queries[k], 1) == run(queries[k], 0)) << folder << " " << queries[k].text;
  }
}

}  // namespace
