// Keystroke latency of the address search per query type, side by side with SQLite FTS5
// over the same names with prefix indexes (prefix='2 3 4') returning the 34 results
// that the host hands to Java.
//
// The province comes from KARVON_BENCH_PROVINCE when set (the build's sample is
// build/sample), else it is generated once with `mapgen --blocks 600` into the build
// folder (about 2.3 million named roads and POIs). The FTS5 table is built here, in
// memory, with one row per named road or POI, its district and its point, and the very
// names of the two name files folded the way the engine folds them (so "Çankaya" and
// "cankaya" are the same token on both sides). The queries are taken from the data,
// several of each type, run in turn: 3-letter and 5-letter prefixes of common words,
// full words, two and three words of names, a full word in capitals, a full word
// without its Turkish letters, a 3-letter prefix within one district, a full word
// sorted by distance and the forced one-letter query.
//
// Each type runs four ways in the same run: the engine's search, its plain reference
// form (global_address_search_plain, what the search was before its folded indexes), the
// host's call (the names of the 34 results handed to Java only) and FTS5. The first search builds the engine's folded indexes; their build time and size
// are printed before the runs.
//
// The engine logs its timing lines on every search; they are sent to /dev/null here
// (the writes still happen), as they would go to the system log on a device.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
#include "search/index_search.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN "mapgen"
#endif
#ifndef KARVON_SEARCH_BENCH_BLOCKS
#define KARVON_SEARCH_BENCH_BLOCKS 600
#endif

namespace {

// Results the host passes to Java, and the FTS5 limit.
constexpr int kJavaResults = 34;
// Queries of each type, run in turn.
constexpr size_t kQueriesPerType = 8;

struct benchquery {
  std::string text;  // UTF-8, as the host sends it
  bool forced = false;
  int32_t district = 0;  // 0: no filter
  bool byDistance = false;
  float x = 0, y = 0;  // metres, for the distance sort
};

struct querytype {
  std::string label;
  std::vector<benchquery> queries;
};

sqlite3* g_db = nullptr;
std::vector<querytype> g_types;
size_t g_names = 0;    // distinct names of both indexes
size_t g_records = 0;  // roads and POIs bearing them (rows of the FTS5 table)

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string province_folder() {
  if (const char* env = std::getenv("KARVON_BENCH_PROVINCE"); env && *env) return env;
  const std::string folder = std::string(KARVON_BUILD_DIR) + "/bench-search-province-" +
                             std::to_string(KARVON_SEARCH_BENCH_BLOCKS);
  if (!exists(folder + "/network")) {
    const std::string cmd = std::string(KARVON_MAPGEN) + " --blocks " +
                            std::to_string(KARVON_SEARCH_BENCH_BLOCKS) + " " + folder +
                            " > /dev/null";
    std::fprintf(stdout, "generating %s\n", folder.c_str());
    if (std::system(cmd.c_str()) != 0) std::fprintf(stdout, "failed: %s\n", cmd.c_str());
  }
  return folder;
}

// Windows-1254 bytes of a name -> UTF-8.
std::string utf8_of(const std::string& win1254) {
  string s;
  _string_new(&s, "%s", win1254.c_str());
  string u = _string_convert_win1254_to_utf8(nullptr, s);
  std::string out = u.text ? u.text : "";
  std::free(s.text);
  std::free(u.text);
  return out;
}

// The engine's query fold of a UTF-8 text, back in UTF-8 for SQLite.
std::string folded_utf8(const std::string& utf8) {
  string s;
  _string_new(&s, "%s", utf8.c_str());
  convertQueryToComparable(&s);
  std::string win(s.text, static_cast<size_t>(s.len - 1));
  std::free(s.text);
  return utf8_of(win);
}

std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string t;
  while (in >> t) w.push_back(t);
  return w;
}

// UTF-8 of the Turkish lower-case letters, their capitals and their plain letters.
struct turkishletter {
  const char* lower;
  const char* upper;
  const char* plain;
};
constexpr turkishletter kTurkish[] = {
    {"\xC3\xA7", "\xC3\x87", "c"}, {"\xC4\x9F", "\xC4\x9E", "g"}, {"\xC4\xB1", "I", "i"},
    {"\xC3\xB6", "\xC3\x96", "o"}, {"\xC5\x9F", "\xC5\x9E", "s"}, {"\xC3\xBC", "\xC3\x9C", "u"},
};

std::string capitals(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool done = false;
    for (const turkishletter& t : kTurkish) {
      const size_t n = std::strlen(t.lower);
      if (utf8.compare(i, n, t.lower) == 0) {
        out += t.upper;
        i += n;
        done = true;
        break;
      }
    }
    if (done) continue;
    const unsigned char c = static_cast<unsigned char>(utf8[i++]);
    out += c == 'i' ? std::string("\xC4\xB0") : std::string(1, static_cast<char>(std::toupper(c)));
  }
  return out;
}

std::string without_turkish(const std::string& utf8) {
  std::string out = utf8;
  for (const turkishletter& t : kTurkish) {
    for (size_t at; (at = out.find(t.lower)) != std::string::npos;)
      out.replace(at, std::strlen(t.lower), t.plain);
  }
  return out;
}

bool has_turkish(const std::string& utf8) {
  for (const turkishletter& t : kTurkish)
    if (utf8.find(t.lower) != std::string::npos) return true;
  return false;
}

// Letters only (ASCII letters and the two-byte Turkish ones), at least three bytes.
bool letters(const std::string& w) {
  for (unsigned char c : w)
    if (c < 0x80 && !std::isalpha(c)) return false;
  return w.size() >= 3;
}

struct namedrecord {
  int32_t layer;
  int32_t position;
  int32_t district;
  float x, y;
};

// District (the unit's parent) and point of a record; district -1 when it has no unit.
namedrecord record_of(int32_t layer, int32_t position) {
  namedrecord r{layer, position, -1, 0, 0};
  int32_t unit = 0;
  point at{0, 0};
  if (layer == kSearchLayerRoads) {
    if (checkNetworkRecord(position)) {
      unit = readParentOfNetwork(position);
      at = readFirstPointOfNetwork(position);
    }
  } else {
    at = readLocationOfPoi(position);
    const uint8_t* p = mapfiles::record(poiMap, poiMapSize, layout::POI_RECORDS, position,
                                        layout::POI_RECORD_SIZE);
    unit = p ? static_cast<int32_t>(layout::get_u16(p + layout::POI_UNIT)) : 0;
  }
  if (unit != 0) {
    orderitem u = readOrderItem(unit);
    r.district = u.parent;
    freeOrderItem(&u);
  }
  r.x = at.x;
  r.y = at.y;
  return r;
}

// Picks up to kQueriesPerType items spread over the candidates.
template <class T>
std::vector<T> spread(const std::vector<T>& all) {
  std::vector<T> out;
  if (all.empty()) return out;
  const size_t n = std::min(all.size(), kQueriesPerType);
  for (size_t k = 0; k < n; k++) out.push_back(all[k * all.size() / n]);
  return out;
}

// Reads every name of both indexes, fills the FTS5 table and picks the queries.
void prepare() {
  g_db = nullptr;
  sqlite3_open(":memory:", &g_db);
  sqlite3_exec(g_db,
               "CREATE VIRTUAL TABLE names USING fts5(name, district UNINDEXED, x UNINDEXED, "
               "y UNINDEXED, prefix='2 3 4')",
               nullptr, nullptr, nullptr);
  sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO names(rowid, name, district, x, y) VALUES(?, ?, ?, ?, ?)",
                     -1, &ins, nullptr);

  std::vector<std::string> roadNames;  // UTF-8, index order
  std::vector<std::vector<namedrecord>> roadRecords;
  std::map<std::string, size_t> wordCount;
  for (int32_t file : {NAME_FILE_NETWORK, NAME_FILE_POI}) {
    const int32_t layer = file == NAME_FILE_NETWORK ? kSearchLayerRoads : kSearchLayerPois;
    const int32_t count = numberOfNameIndexItems(file);
    for (int32_t i = 0; i < count; i++) {
      const nameindexentry e = readNameIndexEntry(file, i);
      if (!e.valid) continue;
      const namerecordview v = readNameRecordView(file, e.nameOffset);
      if (!v.valid) continue;
      const std::string name(reinterpret_cast<const char*>(v.text), static_cast<size_t>(v.length));
      const std::string utf8 = utf8_of(name);
      const std::string folded = folded_utf8(utf8);
      std::vector<namedrecord> records;
      // One row per road or POI that bears the name, as an app's feature table has.
      for (int32_t k = 0; k < v.pointerCount; k++) {
        const namedrecord r = record_of(layer, nameRecordPointer(v, k));
        sqlite3_bind_int64(ins, 1, (static_cast<int64_t>(file) << 32) | r.position);
        sqlite3_bind_text(ins, 2, folded.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 3, r.district);
        sqlite3_bind_double(ins, 4, r.x);
        sqlite3_bind_double(ins, 5, r.y);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        g_records++;
        if (file == NAME_FILE_NETWORK) records.push_back(r);
      }
      g_names++;
      if (file == NAME_FILE_NETWORK) {
        roadNames.push_back(utf8);
        roadRecords.push_back(records);
      }
      for (const std::string& w : words_of(folded))
        if (w.size() >= 3) wordCount[w]++;
    }
  }
  sqlite3_finalize(ins);
  sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr);

  // Words by how many names hold them, the most common first.
  std::vector<std::pair<size_t, std::string>> common;
  for (const auto& [w, n] : wordCount)
    if (letters(w)) common.push_back({n, w});
  std::sort(common.begin(), common.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> prefix3, prefix5;
  for (const auto& c : common) {
    const std::string p3 = c.second.substr(0, 3);
    if (prefix3.size() < kQueriesPerType &&
        std::find(prefix3.begin(), prefix3.end(), p3) == prefix3.end())
      prefix3.push_back(p3);
    if (c.second.size() >= 6 && prefix5.size() < kQueriesPerType) {
      const std::string p5 = c.second.substr(0, 5);
      if (std::find(prefix5.begin(), prefix5.end(), p5) == prefix5.end()) prefix5.push_back(p5);
    }
  }

  // Words and word runs of road names, as a user would type them (UTF-8, Turkish letters).
  std::vector<std::string> full, two, three;
  std::vector<std::pair<std::string, namedrecord>> located;
  std::vector<int32_t> districts;
  for (size_t k = 0; k < roadNames.size(); k += 7) {
    const std::vector<std::string> w = words_of(roadNames[k]);
    if (!w.empty() && letters(w[0]) && has_turkish(w[0])) {
      full.push_back(w[0]);
      if (!roadRecords[k].empty()) located.push_back({w[0], roadRecords[k][0]});
    }
    if (w.size() >= 2 && letters(w[0]) && letters(w[1])) two.push_back(w[0] + " " + w[1]);
    if (w.size() >= 3 && letters(w[0]) && letters(w[1]) && letters(w[2]))
      three.push_back(w[0] + " " + w[1] + " " + w[2]);
    for (const namedrecord& r : roadRecords[k])
      if (r.district > 0) districts.push_back(r.district);
  }
  if (three.empty())
    for (const std::string& t : two) three.push_back(t + " " + words_of(t)[0]);

  auto plain = [](const std::vector<std::string>& texts) {
    std::vector<benchquery> out;
    for (const std::string& t : spread(texts)) out.push_back(benchquery{t});
    return out;
  };
  std::vector<benchquery> caps, bare, district, distance;
  for (const std::string& t : spread(full)) {
    caps.push_back(benchquery{capitals(t)});
    bare.push_back(benchquery{without_turkish(t)});
  }
  const std::vector<int32_t> someDistricts = spread(districts);
  for (size_t k = 0; k < prefix3.size() && !someDistricts.empty(); k++) {
    benchquery q{prefix3[k]};
    q.district = someDistricts[k % someDistricts.size()];
    district.push_back(q);
  }
  for (const auto& [word, r] : spread(located)) {
    benchquery q{word};
    q.byDistance = true;
    q.x = r.x + 1500;
    q.y = r.y - 900;
    distance.push_back(q);
  }
  std::vector<benchquery> forced;
  for (const char* t : {"a", "k", "e", "s"}) {
    benchquery q{t};
    q.forced = true;
    forced.push_back(q);
  }
  g_types = {{"3-letter prefix", plain(prefix3)}, {"5-letter prefix", plain(prefix5)},
             {"full word", plain(full)},          {"two words", plain(two)},
             {"three words", plain(three)},       {"capitals", caps},
             {"no Turkish letters", bare},        {"district filter", district},
             {"by distance", distance},           {"forced one letter", forced}};
}

// range(0): the query type; range(1): 0 the search, 1 its plain reference form, 2 the
// host's call (names for the 34 results handed to Java only).
void BM_KarvonSearch(benchmark::State& state) {
  const querytype& type = g_types[static_cast<size_t>(state.range(0))];
  global_address_search_plain = state.range(1) == 1 ? 1 : 0;
  const bool host = state.range(1) == 2;
  intlist layers;
  _intlist_new(&layers);
  _intlist_add(&layers, kSearchLayerPois);
  _intlist_add(&layers, kSearchLayerRoads);
  std::vector<string> texts;
  for (const benchquery& q : type.queries) texts.push_back(_string_new(nullptr, "%s", q.text.c_str()));
  int64_t results = 0;
  size_t k = 0;
  for (auto _ : state) {
    const benchquery& q = type.queries[k];
    // The level the host derives from a district id.
    const int32_t level = q.district ? kFilterDistrict : kFilterNone;
    const int32_t sort = q.byDistance ? kSortByDistance : kSortByMatchPosition;
    addressresultlist r =
        host ? twoWordAddressSearchNamed(texts[k], layers, level, q.district, sort, q.x, q.y,
                                         q.forced ? 1 : 0, kJavaResults)
        : q.forced ? twoWordForcedAddressSearch(texts[k], layers, level, q.district, sort, q.x, q.y)
                   : twoWordAddressSearch(texts[k], layers, level, q.district, sort, q.x, q.y);
    results += r.used;
    _addressresultlist_free(&r);
    k = (k + 1) % type.queries.size();
  }
  state.counters["results"] =
      benchmark::Counter(static_cast<double>(results), benchmark::Counter::kAvgIterations);
  state.SetLabel(type.label + " (" + std::to_string(type.queries.size()) + " queries, e.g. \"" +
                 type.queries[0].text + "\")");
  for (string& t : texts) std::free(t.text);
  _intlist_free(&layers);
  global_address_search_plain = 0;
}

// Every word a prefix token, all required.
std::string match_of(const std::string& utf8) {
  std::string match;
  for (const std::string& w : words_of(folded_utf8(utf8))) {
    std::string quoted;
    for (char c : w) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
    match += (match.empty() ? "" : " ") + std::string("\"") + quoted + "\"*";
  }
  return match;
}

void BM_Fts5PrefixSearch(benchmark::State& state) {
  const querytype& type = g_types[static_cast<size_t>(state.range(0))];
  const std::string limit = " LIMIT " + std::to_string(kJavaResults);
  sqlite3_stmt* plainSt = nullptr;
  sqlite3_stmt* districtSt = nullptr;
  sqlite3_stmt* distanceSt = nullptr;
  sqlite3_prepare_v2(g_db, ("SELECT rowid, name FROM names WHERE names MATCH ?" + limit).c_str(),
                     -1, &plainSt, nullptr);
  sqlite3_prepare_v2(
      g_db, ("SELECT rowid, name FROM names WHERE names MATCH ? AND district = ?" + limit).c_str(),
      -1, &districtSt, nullptr);
  sqlite3_prepare_v2(g_db,
                     ("SELECT rowid, name FROM names WHERE names MATCH ? ORDER BY "
                      "(x - ?) * (x - ?) + (y - ?) * (y - ?)" + limit)
                         .c_str(),
                     -1, &distanceSt, nullptr);
  std::vector<std::string> matches;
  for (const benchquery& q : type.queries) matches.push_back(match_of(q.text));
  int64_t results = 0;
  size_t k = 0;
  for (auto _ : state) {
    const benchquery& q = type.queries[k];
    sqlite3_stmt* st = q.district ? districtSt : q.byDistance ? distanceSt : plainSt;
    sqlite3_bind_text(st, 1, matches[k].c_str(), -1, SQLITE_STATIC);
    if (q.district) sqlite3_bind_int(st, 2, q.district);
    if (q.byDistance) {
      sqlite3_bind_double(st, 2, q.x);
      sqlite3_bind_double(st, 3, q.x);
      sqlite3_bind_double(st, 4, q.y);
      sqlite3_bind_double(st, 5, q.y);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      results++;
    }
    sqlite3_reset(st);
    k = (k + 1) % type.queries.size();
  }
  sqlite3_finalize(plainSt);
  sqlite3_finalize(districtSt);
  sqlite3_finalize(distanceSt);
  state.counters["results"] =
      benchmark::Counter(static_cast<double>(results), benchmark::Counter::kAvgIterations);
  state.SetLabel(type.label + " (e.g. " + matches[0] + ")");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::string folder = province_folder();
  // Start-up and search log lines go nowhere during the runs.
  const int saved = dup(2);
  const int devnull = open("/dev/null", O_WRONLY);
  dup2(devnull, 2);
  mapfiles::load_for_tests(folder.c_str());
  prepare();
  {
    // The first search builds the folded indexes; time it alone.
    intlist layers;
    _intlist_new(&layers);
    _intlist_add(&layers, kSearchLayerRoads);
    string text = _string_new(nullptr, "%s", "zzzz");
    const auto t0 = std::chrono::steady_clock::now();
    addressresultlist r = twoWordAddressSearch(text, layers, 0, 0, 0, 0, 0);
    const auto t1 = std::chrono::steady_clock::now();
    _addressresultlist_free(&r);
    std::free(text.text);
    _intlist_free(&layers);
    std::fprintf(stdout, "first search (builds the folded indexes): %.1f ms\n",
                 std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::fprintf(stdout, "province %s: %zu distinct names borne by %zu roads and POIs\n",
               folder.c_str(), g_names, g_records);
  for (size_t i = 0; i < g_types.size(); i++) {
    if (g_types[i].queries.empty()) continue;
    const std::string name = g_types[i].label;
    benchmark::RegisterBenchmark(("search/karvon/" + name).c_str(), BM_KarvonSearch)
        ->Args({static_cast<int64_t>(i), 0})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("search/karvon-plain/" + name).c_str(), BM_KarvonSearch)
        ->Args({static_cast<int64_t>(i), 1})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("search/karvon-host/" + name).c_str(), BM_KarvonSearch)
        ->Args({static_cast<int64_t>(i), 2})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("search/fts5/" + name).c_str(), BM_Fts5PrefixSearch)
        ->Arg(static_cast<int64_t>(i))
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  dup2(saved, 2);
  close(devnull);
  close(saved);
  benchmark::Shutdown();
  sqlite3_close(g_db);
  return 0;
}
