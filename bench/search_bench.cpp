// Keystroke latency of the address search on a large generated province, side by side
// with SQLite FTS5 prefix search over the same names.
//
// The province comes from KARVON_BENCH_PROVINCE when set, else it is generated once
// with `mapgen --blocks 150` into the build folder (about 160,000 named roads and
// POIs). The FTS5 table is built here, in memory, with one row per named road or POI
// and the very names of the two name files, folded the way the engine folds them (so
// "Çankaya" and "cankaya" are the same token on both sides). The queries are
// taken from the data: a word of one name, two and four words of names, the most
// common 3-letter prefix, and a forced one-letter query.
//
// The engine logs its timing lines on every search; they are sent to /dev/null here
// (the writes still happen), as they would go to the system log on a device.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "search/address_search.h"
#include "search/fold.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN "mapgen"
#endif
#ifndef KARVON_SEARCH_BENCH_BLOCKS
#define KARVON_SEARCH_BENCH_BLOCKS 150
#endif

namespace {

struct benchquery {
  std::string label;
  std::string text;  // UTF-8, as the host sends it
  bool forced;
};

sqlite3* g_db = nullptr;
std::vector<benchquery> g_queries;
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

// Reads every name of both indexes, fills the FTS5 table and picks the queries.
void prepare() {
  g_db = nullptr;
  sqlite3_open(":memory:", &g_db);
  sqlite3_exec(g_db, "CREATE VIRTUAL TABLE names USING fts5(name, prefix='2 3')", nullptr,
               nullptr, nullptr);
  sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO names(rowid, name) VALUES(?, ?)", -1, &ins, nullptr);

  std::vector<std::string> roadNames;  // Windows-1254, index order
  std::map<std::string, size_t> wordCount;
  for (int32_t file : {NAME_FILE_NETWORK, NAME_FILE_POI}) {
    const int32_t count = numberOfNameIndexItems(file);
    for (int32_t i = 0; i < count; i++) {
      const nameindexentry e = readNameIndexEntry(file, i);
      if (!e.valid) continue;
      const namerecordview v = readNameRecordView(file, e.nameOffset);
      if (!v.valid) continue;
      const std::string name(reinterpret_cast<const char*>(v.text), static_cast<size_t>(v.length));
      const std::string folded = folded_utf8(utf8_of(name));
      // One row per road or POI that bears the name, as an app's feature table has.
      for (int32_t k = 0; k < v.pointerCount; k++) {
        sqlite3_bind_int64(ins, 1, (static_cast<int64_t>(file) << 32) | nameRecordPointer(v, k));
        sqlite3_bind_text(ins, 2, folded.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
        g_records++;
      }
      g_names++;
      if (file == NAME_FILE_NETWORK) roadNames.push_back(name);
      for (const std::string& w : words_of(folded))
        if (w.size() >= 3) wordCount[w]++;
    }
  }
  sqlite3_finalize(ins);
  sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr);

  // Queries from the data, as a user would type them (capitals, Turkish letters, UTF-8):
  // words of letters only, the single word with a Turkish letter.
  auto letters = [](const std::string& w) {
    for (unsigned char c : w)
      if (c < 0x80 && !std::isalpha(c)) return false;
    return w.size() >= 3;
  };
  auto turkish = [](const std::string& w) {
    for (unsigned char c : w)
      if (c >= 0xC4 && c <= 0xC5) return true;  // lead bytes of ğ ı İ ş and their capitals
    return w.find("\xC3\xA7") != std::string::npos || w.find("\xC3\xBC") != std::string::npos ||
           w.find("\xC3\xB6") != std::string::npos;
  };
  std::string one, two, four;
  for (size_t k = roadNames.size() / 3; k < roadNames.size() && (one.empty() || two.empty()); k++) {
    const std::vector<std::string> w = words_of(utf8_of(roadNames[k]));
    if (one.empty() && !w.empty() && letters(w[0]) && turkish(w[0])) one = w[0];
    if (two.empty() && w.size() >= 2 && letters(w[0]) && letters(w[1])) two = w[0] + " " + w[1];
  }
  for (size_t k = roadNames.size() / 2; k < roadNames.size() && four.empty(); k++) {
    const std::vector<std::string> w = words_of(utf8_of(roadNames[k]));
    if (w.size() >= 4 && letters(w[0]) && letters(w[1]) && letters(w[2]) && letters(w[3]))
      four = w[0] + " " + w[1] + " " + w[2] + " " + w[3];
  }
  if (four.empty() && !two.empty()) {
    // No four-word names: two words typed twice, the common way of refining.
    four = two + " " + two;
  }
  std::string prefix;
  size_t best = 0;
  for (const auto& [w, n] : wordCount)
    if (n > best) best = n, prefix = w.substr(0, 3);
  g_queries = {{"one word", one, false},
               {"two words", two, false},
               {"four words", four, false},
               {"common prefix", prefix, false},
               {"forced one letter", "a", true}};
}

void BM_KarvonSearch(benchmark::State& state) {
  const benchquery& q = g_queries[static_cast<size_t>(state.range(0))];
  intlist layers;
  _intlist_new(&layers);
  _intlist_add(&layers, kSearchLayerPois);
  _intlist_add(&layers, kSearchLayerRoads);
  string text;
  _string_new(&text, "%s", q.text.c_str());
  int64_t results = 0;
  for (auto _ : state) {
    addressresultlist r = q.forced ? twoWordForcedAddressSearch(text, layers, 0, 0, 0, 0, 0)
                                   : twoWordAddressSearch(text, layers, 0, 0, 0, 0, 0);
    results = r.used;
    _addressresultlist_free(&r);
  }
  state.counters["results"] = static_cast<double>(results);
  state.SetLabel(q.label + ": \"" + q.text + "\"");
  std::free(text.text);
  _intlist_free(&layers);
}

void BM_Fts5PrefixSearch(benchmark::State& state) {
  const benchquery& q = g_queries[static_cast<size_t>(state.range(0))];
  // Every word a prefix token, all required; the same 511 rows at most.
  std::string match;
  for (const std::string& w : words_of(folded_utf8(q.text))) {
    std::string quoted;
    for (char c : w) quoted += (c == '"') ? std::string("\"\"") : std::string(1, c);
    match += (match.empty() ? "" : " ") + std::string("\"") + quoted + "\"*";
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(g_db, "SELECT rowid, name FROM names WHERE names MATCH ? LIMIT 511", -1, &st,
                     nullptr);
  int64_t results = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, match.c_str(), -1, SQLITE_TRANSIENT);
    results = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
      results++;
    }
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  state.counters["results"] = static_cast<double>(results);
  state.SetLabel(q.label + ": " + match);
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
  std::fprintf(stdout, "province %s: %zu distinct names borne by %zu roads and POIs\n",
               folder.c_str(), g_names, g_records);
  for (size_t i = 0; i < g_queries.size(); i++) {
    benchmark::RegisterBenchmark("search/karvon", BM_KarvonSearch)
        ->Arg(static_cast<int64_t>(i))
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("search/fts5", BM_Fts5PrefixSearch)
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
