// The one-word and multi-word address search over writer-made name indexes.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "mapdata/areas.h"
#include "mapdata/roads.h"
#include "tests/common/case_names.h"
#include "tests/search/search_fixture.h"

namespace {

using namespace searchtest;

// ---- queries to result sets ----------------------------------------------------------

struct querycase {
  const char* query;
  std::vector<int32_t> roads;  // input road indexes
  std::vector<int32_t> pois;   // input POI indexes
};

hitset expected(const smallmap& m, const querycase& c) {
  hitset s;
  for (int32_t r : c.roads) s.insert(m.R(r));
  for (int32_t p : c.pois) s.insert(m.P(p));
  return s;
}

class QueryTable : public ::testing::TestWithParam<querycase> {};

std::string queryName(const ::testing::TestParamInfo<querycase>& info) {
  return testkit::readable_name(info.param.query);
}

TEST_P(QueryTable, FindsExactlyTheNamedRecords) {
  const smallmap m = load_small_map();
  EXPECT_EQ(search(GetParam().query), expected(m, GetParam())) << GetParam().query;
}

const std::vector<int32_t> kAtaturk = {kAtaturk1, kAtaturk2, kAtaturk3};
const std::vector<int32_t> kCankaya = {kCaddeCankaya, kCankayaCaddesi};

INSTANTIATE_TEST_SUITE_P(
    TurkishLetters, QueryTable,
    ::testing::Values(
        // One district name in UTF-8 and Windows-1254, capitals and small letters.
        querycase{"\xC3\x87" "ankaya", kCankaya, {kCankayaParki}},
        querycase{"\xC3\x87" "ANKAYA", kCankaya, {kCankayaParki}},
        querycase{"cankaya", kCankaya, {kCankayaParki}},
        querycase{"CANKAYA", kCankaya, {kCankayaParki}},
        querycase{"\xC7" "ANKAYA", kCankaya, {kCankayaParki}},
        querycase{"\xE7" "ankaya", kCankaya, {kCankayaParki}},
        // Dotted and dotless i: İnönü, inönü, ınönü, INONU, i + combining dot.
        querycase{"\xC4\xB0n\xC3\xB6n\xC3\xBC", {kInonu}, {}},
        querycase{"in\xC3\xB6n\xC3\xBC", {kInonu}, {}},
        querycase{"\xC4\xB1n\xC3\xB6n\xC3\xBC", {kInonu}, {}},
        querycase{"INONU", {kInonu}, {}},
        querycase{"i\xCC\x87n\xC3\xB6n\xC3\xBC", {kInonu}, {}},
        querycase{"\xDDN\xD6N\xDC", {kInonu}, {}},
        querycase{"\xC5\x9E" "ehitler", {kSehitler}, {}},
        querycase{"\xC5\x9F" "EH\xC4\xB0TLER", {kSehitler}, {}},
        querycase{"g\xC3\xBCl", {kGul}, {kGulEczanesi}},
        querycase{"G\xC3\x9CL", {kGul}, {kGulEczanesi}}),
    queryName);

INSTANTIATE_TEST_SUITE_P(
    Words, QueryTable,
    ::testing::Values(
        // Several words in any order, every searched word required.
        querycase{"atat\xC3\xBCrk bulvar\xC4\xB1", kAtaturk, {}},
        querycase{"bulvar\xC4\xB1 atat\xC3\xBCrk", kAtaturk, {}},
        querycase{"BULVARI   ATATURK ", kAtaturk, {}},
        querycase{"atat\xC3\xBCrk park\xC4\xB1", {}, {kAtaturkParki}},
        querycase{"atat\xC3\xBCrk caddesi", {}, {}},
        querycase{"atat\xC3\xBCrk", kAtaturk, {kAtaturkParki}},
        // A 3-letter word is searched and required, a 2-letter one neither.
        querycase{"ataturk cad", {}, {}},
        querycase{"ataturk cd", kAtaturk, {kAtaturkParki}},
        // Letters, not UTF-8 bytes: "çiç" has three letters, "çi" two.
        querycase{"\xC3\xA7i\xC3\xA7", {kCicek}, {}},
        querycase{"\xC3\xA7i", {}, {}},
        querycase{"g\xC3\xBCl \xC3\xA7i", {kGul}, {kGulEczanesi}},
        // Letters that Windows-1254 lacks count one each too: "əa" and "中文" are two.
        querycase{"\xC9\x99" "a atat\xC3\xBCrk", kAtaturk, {kAtaturkParki}},
        querycase{"\xE4\xB8\xAD\xE6\x96\x87 atat\xC3\xBCrk", kAtaturk, {kAtaturkParki}},
        querycase{"caddesi \xC3\xA7" "ankaya", {kCankayaCaddesi}, {}},
        querycase{"cadde \xC3\xA7" "ankaya", kCankaya, {kCankayaParki}},
        // Substring anywhere, also inside a broken partial match.
        querycase{"aab", {kAaab}, {}},
        // The name that sorts last in the index.
        querycase{"z\xC3\xBCmr\xC3\xBCt", {kZumrut}, {}},
        querycase{"sokak", {kGul, kCicek, kZumrut, kCinarSokak}, {}},
        // A record without unit never passes.
        querycase{"kay\xC4\xB1p", {}, {}},
        querycase{"xyz", {}, {}},
        querycase{"", {}, {}},
        querycase{"   ", {}, {}}),
    queryName);

// ---- administrative filters ------------------------------------------------------------

struct filtercase {
  int32_t level;
  int32_t id;
  std::vector<int32_t> roads;
  std::vector<int32_t> pois;
};

class FilterTable : public ::testing::TestWithParam<filtercase> {};

std::string filterName(const ::testing::TestParamInfo<filtercase>& info) {
  auto number = [](int32_t v) { return v < 0 ? "minus_" + std::to_string(-static_cast<int64_t>(v)) : std::to_string(v); };
  return "level_" + number(info.param.level) + "_unit_" + number(info.param.id);
}

TEST_P(FilterTable, ReturnsExactlyTheUnitsRecords) {
  const smallmap m = load_small_map();
  const filtercase& f = GetParam();
  EXPECT_EQ(search("atat\xC3\xBCrk", f.level, f.id), expected(m, {"", f.roads, f.pois}));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FilterTable,
    ::testing::Values(filtercase{0, 0, {kAtaturk1, kAtaturk2, kAtaturk3}, {kAtaturkParki}},
                      filtercase{1, 6, {kAtaturk1, kAtaturk2}, {kAtaturkParki}},
                      filtercase{1, 71, {kAtaturk3}, {}},
                      filtercase{1, 34, {}, {}},
                      filtercase{2, 100, {kAtaturk1}, {}},
                      filtercase{2, 101, {kAtaturk2}, {kAtaturkParki}},
                      filtercase{2, 102, {kAtaturk3}, {}},
                      filtercase{3, 1000, {kAtaturk1}, {}},
                      filtercase{3, 1002, {kAtaturk2}, {kAtaturkParki}},
                      filtercase{3, 1003, {kAtaturk3}, {}},
                      filtercase{kFilterNoRecord, 0, {}, {}},
                      filtercase{kFilterNoRecord, 1000, {}, {}}),
    filterName);

// ---- one word, results of one name ---------------------------------------------------------

TEST(IndexSearch, NameBorneByThreeRoadsGivesThreeResults) {
  const smallmap m = load_small_map();
  intlist layers = layers_of({1});
  string q = text_of("bulvar");
  addressresultlist r = adressSearch(nullptr, q, layers, 0, 0);
  ASSERT_EQ(r.used, 3);
  hitset got;
  for (int32_t i = 0; i < r.used; i++) {
    const addressresult& a = r.array[i];
    EXPECT_STREQ(a.name.text, "ATAT\xDCRK BULVARI");  // as stored, not folded
    EXPECT_EQ(a.name.len, 16);                        // NUL counted
    EXPECT_EQ(a.matchPos, 8);
    EXPECT_EQ(a.distance, -1);
    EXPECT_EQ(a.layer, 1);
    const point first = readFirstPointOfNetwork(a.position);
    EXPECT_EQ(a.x, first.x);
    EXPECT_EQ(a.y, first.y);
    got.insert({a.layer, a.position});
  }
  EXPECT_EQ(got, (hitset{m.R(kAtaturk1), m.R(kAtaturk2), m.R(kAtaturk3)}));
  // The caller's query is left as it was.
  EXPECT_STREQ(q.text, "bulvar");
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
}

TEST(IndexSearch, ResultCarriesTheUnitChain) {
  const smallmap m = load_small_map();
  intlist layers = layers_of({8});
  string q = text_of("atat\xC3\xBCrk");
  addressresultlist r = adressSearch(nullptr, q, layers, 0, 0);
  ASSERT_EQ(r.used, 1);
  EXPECT_EQ(r.array[0].position, m.poi(kAtaturkParki));
  EXPECT_EQ(r.array[0].orderId, 1002);
  EXPECT_EQ(r.array[0].districtId, 101);
  EXPECT_EQ(r.array[0].provinceId, 6);
  EXPECT_EQ(r.array[0].x, static_cast<float>(kX0 + 600));
  EXPECT_EQ(r.array[0].y, static_cast<float>(kY0 + 20));
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
}

TEST(IndexSearch, TwoLettersAreNotSearchedWhateverTheirBytes) {
  const smallmap m = load_small_map();
  intlist layers = layers_of({1});
  // "çi" and "中i" are two letters (three and four UTF-8 bytes); "çiç" is three.
  const std::pair<const char*, hitset> cases[] = {{"\xC3\xA7i", {}},
                                                  {"\xE4\xB8\xADi", {}},
                                                  {"\xC3\xA7i\xC3\xA7", {m.R(kCicek)}}};
  for (const auto& [word, want] : cases) {
    string q = text_of(word);
    addressresultlist r = adressSearch(nullptr, q, layers, 0, 0);
    hitset got;
    for (int32_t i = 0; i < r.used; i++) got.insert({r.array[i].layer, r.array[i].position});
    EXPECT_EQ(got, want) << word;
    _addressresultlist_free(&r);
    std::free(q.text);
  }
  _intlist_free(&layers);
}

TEST(IndexSearch, UnknownLayerCodeFindsNothing) {
  load_small_map();
  EXPECT_TRUE(search("atat\xC3\xBCrk", 0, 0, false, {5, 0, -1}).empty());
}

TEST(IndexSearch, LogsItsTimingLines) {
  testkit::capture_log();
  load_small_map();
  search("atat\xC3\xBCrk");
  EXPECT_TRUE(testkit::log_contains("Binary Search Completed in "));
  EXPECT_TRUE(testkit::log_contains("Read Completed in "));
  EXPECT_TRUE(testkit::log_contains("Layer 1 completed in "));
  EXPECT_TRUE(testkit::log_contains("Adress Search completed in "));
  EXPECT_TRUE(testkit::log_contains("TOTAL: Adress Search completed in "));
}

// ---- forced search ---------------------------------------------------------------------

TEST(ForcedSearch, OneLetterIsSearchedAndTheNextPlainSearchIsNot) {
  const smallmap m = load_small_map();
  const hitset forced = search("\xC3\xA7", 0, 0, true);  // "ç": one letter
  EXPECT_TRUE(forced.count(m.R(kCicek)));
  EXPECT_TRUE(forced.count(m.R(kCankayaCaddesi)));
  EXPECT_FALSE(forced.count(m.R(kGul)));
  EXPECT_EQ(tempaddressSearchLimitOverride, 0);
  EXPECT_TRUE(search("ab").empty());
  EXPECT_TRUE(search("\xC3\xA7i").empty());
  EXPECT_EQ(search("ab", 0, 0, true), (hitset{m.R(kAaab)}));
}

TEST(ForcedSearch, ShortWordsAreRequiredWhenForced) {
  const smallmap m = load_small_map();
  EXPECT_EQ(search("atat\xC3\xBCrk pa", 0, 0, true), (hitset{m.P(kAtaturkParki)}));
}

// ---- sorting -----------------------------------------------------------------------------

addressresultlist raw_search(const std::string& query, int32_t sortMode, float x, float y) {
  intlist layers = layers_of({8, 1});
  string q = text_of(query);
  addressresultlist r = twoWordAddressSearch(q, layers, 0, 0, sortMode, x, y);
  _intlist_free(&layers);
  std::free(q.text);
  return r;
}

TEST(Sorting, ByDistanceFromThePoiPointAndTheRoadsFirstPoint) {
  load_small_map();
  const float x = kX0 + 500, y = kY0 + 700;
  addressresultlist r = raw_search("a", 1, x, y);  // too short: nothing
  EXPECT_EQ(r.used, 0);
  _addressresultlist_free(&r);
  r = raw_search("ar", 1, x, y);
  EXPECT_EQ(r.used, 0);
  _addressresultlist_free(&r);

  intlist layers = layers_of({8, 1});
  string q = text_of("a");
  r = twoWordForcedAddressSearch(q, layers, 0, 0, 1, x, y);
  ASSERT_GT(r.used, 10);
  for (int32_t i = 0; i < r.used; i++) {
    const addressresult& a = r.array[i];
    const point p = a.layer == 8 ? readLocationOfPoi(a.position) : readFirstPointOfNetwork(a.position);
    const double d = std::sqrt(double(p.x - x) * (p.x - x) + double(p.y - y) * (p.y - y));
    EXPECT_EQ(a.distance, static_cast<int32_t>(d)) << i;
    if (i > 0) {
      EXPECT_LE(r.array[i - 1].distance, a.distance) << i;
    }
  }
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
}

TEST(Sorting, PoiAt120mBeforeRoadStarting130mAwayThatPassesCloser) {
  const smallmap m = load_small_map();
  addressresultlist r = raw_search("\xC3\xA7\xC4\xB1nar", 1, kPX, kPY);
  ASSERT_EQ(r.used, 2);
  EXPECT_EQ(r.array[0].layer, 8);
  EXPECT_EQ(r.array[0].position, m.poi(kCinarParki));
  EXPECT_EQ(r.array[0].distance, 120);
  EXPECT_EQ(r.array[1].layer, 1);
  EXPECT_EQ(r.array[1].position, m.road(kCinarSokak));
  EXPECT_EQ(r.array[1].distance, 130);
  _addressresultlist_free(&r);
  // Sorted by match position the distances stay unset.
  r = raw_search("\xC3\xA7\xC4\xB1nar", 0, kPX, kPY);
  for (int32_t i = 0; i < r.used; i++) EXPECT_EQ(r.array[i].distance, -1);
  _addressresultlist_free(&r);
}

TEST(Sorting, ByMatchPositionNotAlphabetical) {
  const smallmap m = load_small_map();
  addressresultlist r = raw_search("caddes", 0, 0, 0);
  ASSERT_GE(r.used, 3);
  for (int32_t i = 1; i < r.used; i++) EXPECT_LE(r.array[i - 1].matchPos, r.array[i].matchPos);
  _addressresultlist_free(&r);

  r = raw_search("cankaya", 0, 0, 0);
  ASSERT_EQ(r.used, 3);
  // "ÇANKAYA CADDESİ" and "ÇANKAYA CADDE PARKI" (0) before "CADDE ÇANKAYA" (6).
  EXPECT_EQ(r.array[0].matchPos, 0);
  EXPECT_EQ(r.array[1].matchPos, 0);
  EXPECT_EQ(r.array[2].matchPos, 6);
  EXPECT_EQ(r.array[2].position, m.road(kCaddeCankaya));
  _addressresultlist_free(&r);
}

TEST(Sorting, HandMadeListsOfEverySize) {
  std::mt19937 rng(7);
  for (int32_t n = 0; n <= 40; n++) {
    addressresultlist l = _addressresultlist_new(nullptr);
    for (int32_t i = 0; i < n; i++) {
      addressresult a{};
      a.matchPos = static_cast<int32_t>(rng() % 6);
      a.position = i;
      l.array[l.used++] = a;
    }
    sortByName(&l);
    std::multiset<int32_t> seen;
    for (int32_t i = 0; i < l.used; i++) {
      if (i > 0) {
        EXPECT_LE(l.array[i - 1].matchPos, l.array[i].matchPos) << n;
      }
      seen.insert(l.array[i].position);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(n));
    _addressresultlist_free(&l);
  }
}

// ---- merging: layers apart ---------------------------------------------------------------

// A POI and a road with the same record position (both 0), where only the second word
// reaches the road: 1200 names sort between "cadde çankaya" and "çankaya...", so the
// window of the first word does not reach back to it.
TEST(Merging, RoadIsNotDroppedForAPoiAtTheSamePosition) {
  mapwriter::mapinput in;
  add_units(&in);
  in.roads.push_back(make_road("CADDE \xC7" "ANKAYA", 1000, 0));
  in.roads.push_back(make_road("\xC7" "ANKAYA CADDES\xDD", 1000, 1));
  char name[32];
  for (int32_t i = 0; i < 1200; i++) {
    std::snprintf(name, sizeof name, "CAE%04d", i);
    in.roads.push_back(make_road(name, 1003, i + 2));
  }
  in.pois.push_back({kX0, kY0, "\xC7" "ANKAYA CADDE PARKI", true, 1, 1000});
  const mapwriter::result res = load_folder(in, "merge");
  ASSERT_EQ(res.roadPositions[0][0], 0);
  ASSERT_EQ(res.poiPositions[0], 0);
  // Precondition: the first word alone misses the road.
  EXPECT_EQ(search("\xC3\xA7" "ankaya", 0, 0, false, {1}),
            (hitset{{1, res.roadPositions[1][0]}}));
  EXPECT_EQ(search("\xC3\xA7" "ankaya cadde"),
            (hitset{{8, 0}, {1, 0}, {1, res.roadPositions[1][0]}}));
}

// ---- the 512 cap -----------------------------------------------------------------------

TEST(Cap, OneNameOf700RoadsGives511) {
  mapwriter::mapinput in;
  add_units(&in);
  for (int32_t i = 0; i < 700; i++) in.roads.push_back(make_road("ORTAK SOKAK", 1000, i));
  load_folder(in, "cap1");
  intlist layers = layers_of({1});
  string q = text_of("ortak");
  addressresultlist one = adressSearch(nullptr, q, layers, 0, 0);
  EXPECT_EQ(one.used, 512);
  _addressresultlist_free(&one);
  EXPECT_EQ(search("ortak").size(), 511u);
  // Every word runs its index search, also once the first one has filled the list.
  testkit::capture_log();
  const auto word_searches = [] {
    int32_t n = 0;
    for (const std::string& line : testkit::log_lines())
      n += line.rfind("Adress Search completed in ", 0) == 0 ? 1 : 0;
    return n;
  };
  const int32_t before = word_searches();
  EXPECT_EQ(search("ortak sokak").size(), 511u);
  EXPECT_EQ(word_searches() - before, 2);
  _intlist_free(&layers);
  std::free(q.text);
}

TEST(Cap, SixHundredFiftyNamesGive511) {
  mapwriter::mapinput in;
  add_units(&in);
  char name[32];
  for (int32_t i = 0; i < 650; i++) {
    std::snprintf(name, sizeof name, "KARANF\xDDL %03d", i);
    in.roads.push_back(make_road(name, 1000 + i % 4, i));
  }
  load_folder(in, "cap2");
  EXPECT_EQ(search("karanf\xC4\xB1l").size(), 511u);
  // Each of the four units' share passes its filter.
  EXPECT_EQ(search("karanfil", 3, 1001).size(), 163u);
}

// A name typed in full finds that name although a sibling name with the same first word
// (and one with the same last word) has more records than the cap: only records whose
// name holds every word take room in a word's list.
TEST(Cap, AFullNameIsFoundWhenSiblingNamesFillTheCap) {
  mapwriter::mapinput in;
  add_units(&in);
  int32_t i = 0;
  for (int32_t k = 0; k < 600; k++) in.roads.push_back(make_road("ATAT\xDCRK CADDES\xDD", 1000, i++));
  for (int32_t k = 0; k < 600; k++) in.roads.push_back(make_road("\xD6ZG\xDCRL\xDCK BULVARI", 1000, i++));
  const int32_t first = i;
  for (int32_t k = 0; k < 5; k++) in.roads.push_back(make_road("\xD6ZG\xDCRL\xDCK CADDES\xDD", 1001 + k % 2, i++));
  const mapwriter::result res = load_folder(in, "siblings");
  hitset full, in1001;
  for (int32_t k = first; k < first + 5; k++) {
    full.insert({1, res.roadPositions[k][0]});
    if ((k - first) % 2 == 0) in1001.insert({1, res.roadPositions[k][0]});
  }
  // Precondition: each word alone fills its list with a sibling's records.
  intlist layers = layers_of({1});
  for (const char* word : {"ozgurluk", "caddesi"}) {
    string q = text_of(word);
    addressresultlist one = adressSearch(nullptr, q, layers, 0, 0);
    EXPECT_EQ(one.used, 512) << word;
    _addressresultlist_free(&one);
    std::free(q.text);
  }
  _intlist_free(&layers);

  const std::string ozgurluk = "\xC3\x96zg\xC3\xBCrl\xC3\xBCk";  // UTF-8
  EXPECT_EQ(search(ozgurluk + " caddesi"), full);
  EXPECT_EQ(search("OZGURLUK CADDES\xC4\xB0"), full);
  EXPECT_EQ(search("caddesi " + ozgurluk), full);
  EXPECT_EQ(search(ozgurluk + " cad"), full);
  EXPECT_EQ(search(ozgurluk + " caddesi", 3, 1001), in1001);
  // The siblings themselves still fill the cap.
  EXPECT_EQ(search(ozgurluk + " bulvar\xC4\xB1").size(), 511u);
  EXPECT_EQ(search("atat\xC3\xBCrk caddesi").size(), 511u);
}

// ---- index edges -------------------------------------------------------------------------

TEST(IndexEdges, EmptyIndexIsSkippedAndLastEntriesAreScanned) {
  mapwriter::mapinput in;
  add_units(&in);
  // No POIs: the POI index is empty.
  const char* names[] = {"ALFA", "BETA", "GAMA", "DELTA", "EPSILON", "ZETA", "ETA", "TETA"};
  int32_t i = 0;
  for (const char* n : names) in.roads.push_back(make_road(n, 1000, i++));
  const mapwriter::result res = load_folder(in, "edges");
  // "zeta" and "teta" are the last two entries of the index.
  EXPECT_EQ(search("zeta"), (hitset{{1, res.roadPositions[5][0]}}));
  EXPECT_EQ(search("teta"), (hitset{{1, res.roadPositions[7][0]}}));
  EXPECT_EQ(search("eta").size(), 4u);  // beta, zeta, eta, teta
}

TEST(IndexEdges, UnsearchableTailDoesNotRunOffTheIndex) {
  mapwriter::mapinput in;
  add_units(&in);
  for (int32_t i = 0; i < 300; i++) {
    char name[32];
    std::snprintf(name, sizeof name, "SOKAK %03d", i);
    mapwriter::road r = make_road(name, 1000, i);
    r.searchable = i < 20;  // every entry above the first 20 is left out of the probes
    in.roads.push_back(r);
  }
  const mapwriter::result res = load_folder(in, "tail");
  EXPECT_EQ(search("sokak 299"), (hitset{{1, res.roadPositions[299][0]}}));
  EXPECT_EQ(search("sokak 005"), (hitset{{1, res.roadPositions[5][0]}}));
}

TEST(IndexEdges, EntryAccessorsAreBounded) {
  load_small_map();
  EXPECT_EQ(getNetworkNameAdressFromIndex(-1), 0);
  EXPECT_EQ(getNetworkNameAdressFromIndex(numberOfNetworkNameIndexItem), 0);
  EXPECT_EQ(isNetworkNameSearchable(numberOfNetworkNameIndexItem), 0);
  EXPECT_EQ(isPoiNameSearchable(-5), 0);
  EXPECT_EQ(isPoiNameReal(numberOfPoiNameIndexItem), 0);
  EXPECT_EQ(isNetworkNameSearchable(0), 1);
  EXPECT_EQ(isPoiNameSearchable(0), 1);
}

TEST(IndexEdges, NothingLoadedFindsNothing) {
  mapfiles::reset_for_tests();  // an earlier test of this process may have loaded a map
  EXPECT_TRUE(search("ataturk").empty());
  EXPECT_TRUE(search("a", 0, 0, true).empty());
}

// ---- memory ------------------------------------------------------------------------------

TEST(Memory, TenThousandSearchesLeaveTheHeapFlat) {
  load_small_map();
  // Word lengths of every kind: short cleared words, required words, Turkish letters.
  const char* query = "atat\xC3\xBCrk bu cd \xC3\xA7" "ankaya sokak";
  for (int32_t i = 0; i < 100; i++) search(query);
  const size_t before = mallinfo2().uordblks;
  for (int32_t i = 0; i < 10000; i++) {
    intlist layers = layers_of({8, 1});
    string q = text_of(query);
    addressresultlist r = (i % 2) ? twoWordForcedAddressSearch(q, layers, 1, 6, 1, kX0, kY0)
                                  : twoWordAddressSearch(q, layers, 0, 0, 0, 0, 0);
    _addressresultlist_free(&r);
    _intlist_free(&layers);
    std::free(q.text);
  }
  const size_t after = mallinfo2().uordblks;
  // Under the sanitizers mallinfo2 reports nothing and LeakSanitizer does the check.
  EXPECT_LT(after, before + 64 * 1024) << before << " -> " << after;
}

}  // namespace
