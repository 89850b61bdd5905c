// The address search on the generated sample province, against a brute-force scan of
// both name files (every name, every record, the same folding and filters).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include "mapdata/areas.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "search/fold.h"
#include "tests/search/search_fixture.h"

namespace {

using namespace searchtest;

// The trailing slash matters: file names are appended to this directly.
const std::string kSample = std::string(KARVON_BUILD_DIR) + "/sample/";

// Looks for a network file with something in it before loading, so that a missing sample gives
// false and the test's own message. An index without road names counts as a failure too.
bool load_sample() {
  if (!testkit::read_file(kSample + "network").size()) return false;
  mapfiles::load_for_tests(kSample.c_str());
  return numberOfNetworkNameIndexItem > 0;
}

// Uses the engine's own folding, so the brute-force scan and the search share it: a mistake in the
// folding table would not show here.
std::string folded(const std::string& win1254) {
  string s = text_of(win1254);
  convertToComparable(&s);
  std::string out(s.text, static_cast<size_t>(s.len - 1));
  std::free(s.text);
  return out;
}

// Takes UTF-8 or Windows-1254 and gives folded Windows-1254 in which each letter is one byte. The
// oracle's limit of three therefore counts letters, not UTF-8 bytes.
std::string query_words_1254(const std::string& query) {
  string s = text_of(query);
  convertQueryToComparable(&s);
  std::string out(s.text, static_cast<size_t>(s.len - 1));
  std::free(s.text);
  return out;
}

struct samplename {
  int32_t layer;
  std::string name;  // Windows-1254, as stored
  std::vector<int32_t> records;
};

std::vector<samplename> all_names() {
  std::vector<samplename> out;
  for (int32_t layer : {kSearchLayerPois, kSearchLayerRoads}) {
    const int32_t file = layer == kSearchLayerRoads ? NAME_FILE_NETWORK : NAME_FILE_POI;
    for (int32_t i = 0; i < numberOfNameIndexItems(file); i++) {
      const nameindexentry e = readNameIndexEntry(file, i);
      const namerecordview v = readNameRecordView(file, e.nameOffset);
      if (!e.valid || !v.valid) continue;
      samplename n{layer, std::string(reinterpret_cast<const char*>(v.text), size_t(v.length)), {}};
      for (int32_t k = 0; k < v.pointerCount; k++) n.records.push_back(nameRecordPointer(v, k));
      out.push_back(n);
    }
  }
  return out;
}

// Every record whose folded name holds every word of three letters or more.
hitset oracle(const std::vector<samplename>& names, const std::string& query, int32_t level,
              int32_t id) {
  std::vector<std::string> words;
  std::istringstream in(query_words_1254(query));
  for (std::string w; in >> w;)
    if (w.size() >= 3) words.push_back(w);
  hitset out;
  // Without this return a query of short words only would match every name, since the loop below
  // would have nothing to reject.
  if (words.empty()) return out;
  for (const samplename& n : names) {
    const std::string f = folded(n.name);
    bool all = true;
    // The words may stand anywhere in the name and in any order, also inside a longer word: "kara"
    // is found in "ankara".
    for (const std::string& w : words) all = all && f.find(w) != std::string::npos;
    if (!all) continue;
    for (int32_t pos : n.records) {
      const int32_t unitId = n.layer == kSearchLayerRoads ? readParentOfNetwork(pos) : readPoi(pos).unit;
      // A record without a unit is left out at every level, also when no filter is asked for.
      if (unitId == 0) continue;
      orderitem u = readOrderItem(unitId);
      // Level 0 passes everything; 1 compares the id with the unit's grandparent, 2 with its
      // parent and 3 with the unit itself.
      const bool pass = level == 0 || (level == 1 && u.grandparent == id) ||
                        (level == 2 && u.parent == id) || (level == 3 && u.id == id);
      freeOrderItem(&u);
      // The set keeps a record once even when several matching names point to it.
      if (pass) out.insert({n.layer, pos});
    }
  }
  return out;
}

// Words with a Turkish letter taken from the sample's own names, in UTF-8.
std::vector<std::string> turkish_words(const std::vector<samplename>& names) {
  std::vector<std::string> words;
  // Keyed by the folded word, so spellings that differ only in case or in Turkish letters are
  // taken once.
  std::map<std::string, bool> seen;
  for (const samplename& n : names) {
    std::istringstream in(n.name);
    for (std::string w; in >> w;) {
      bool turkish = false;
      // strchr also finds the string's terminating zero, so a zero byte is ruled out separately.
      for (unsigned char c : w) turkish |= std::strchr("\xC7\xE7\xD0\xF0\xD6\xF6\xDC\xFC\xDD\xFD\xDE\xFE", c) && c;
      if (!turkish || w.size() < 3 || seen[folded(w)]) continue;
      seen[folded(w)] = true;
      string s = text_of(w);
      string u = _string_convert_win1254_to_utf8(nullptr, s);
      words.push_back(u.text);
      std::free(s.text);
      std::free(u.text);
    }
  }
  return words;
}

// UTF-8 upper / lower case of the Turkish letters and ASCII.
std::string recase(const std::string& utf8, bool upper) {
  static const std::pair<const char*, const char*> pairs[] = {
      {"\xC3\x87", "\xC3\xA7"}, {"\xC4\x9E", "\xC4\x9F"}, {"\xC3\x96", "\xC3\xB6"},
      {"\xC3\x9C", "\xC3\xBC"}, {"\xC4\xB0", "i"},        {"I", "\xC4\xB1"},
      {"\xC5\x9E", "\xC5\x9F"}};
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    bool done = false;
    for (const auto& [up, low] : pairs) {
      const std::string from = upper ? low : up, to = upper ? up : low;
      if (utf8.compare(i, from.size(), from) == 0) {
        out += to;
        // Steps over the whole sequence, so that its second byte is not looked at as a letter of
        // its own.
        i += from.size();
        done = true;
        break;
      }
    }
    if (done) continue;
    // Bytes the table doesn't cover go through one at a time. In the C locale only ASCII letters
    // change, so other UTF-8 sequences are copied unchanged.
    const char c = utf8[i++];
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                 : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A search returns at most 511 results. Up to that number the sets must be equal; beyond it, say
// with 600 wanted, any 511 of the wanted records pass, since which ones are kept is not checked.
void expect_matches_oracle(const hitset& got, const hitset& want, const std::string& q) {
  if (want.size() <= 511) {
    EXPECT_EQ(got, want) << q;
  } else {
    EXPECT_EQ(got.size(), 511u) << q;
    for (const hit& h : got) EXPECT_TRUE(want.count(h)) << q;
  }
}

TEST(SampleProvince, TurkishWordsInEveryCaseAndEncodingFindTheirRecords) {
  ASSERT_TRUE(load_sample()) << "no sample province at " << kSample;
  const std::vector<samplename> names = all_names();
  // The window of the index search covers the whole index of a small province.
  ASSERT_LE(numberOfNetworkNameIndexItem, 1000);
  ASSERT_LE(numberOfPoiNameIndexItem, 1000);
  const std::vector<std::string> words = turkish_words(names);
  ASSERT_GE(words.size(), 3u);
  for (const std::string& w : words) {
    // Worked out once from the UTF-8 spelling and used for all four spellings below, which have to
    // find the same records.
    const hitset want = oracle(names, w, 0, 0);
    ASSERT_FALSE(want.empty()) << w;
    string s = text_of(w);
    convertQueryToWin1254(&s);
    const std::string win1254(s.text, static_cast<size_t>(s.len - 1));
    std::free(s.text);
    for (const std::string& q : {w, recase(w, true), recase(w, false), win1254}) {
      expect_matches_oracle(search(q), want, q);
    }
  }
}

TEST(SampleProvince, SeveralWordsFiltersAndNoDuplicates) {
  ASSERT_TRUE(load_sample()) << "no sample province at " << kSample;
  const std::vector<samplename> names = all_names();
  int32_t checked = 0;
  for (const samplename& n : names) {
    std::vector<std::string> w;
    std::istringstream in(n.name);
    for (std::string t; in >> t;) w.push_back(t);
    if (w.size() < 2 || w[0].size() < 3 || w[1].size() < 3) continue;
    // The words are given in the opposite order to the name's, so the search can't rely on finding
    // them side by side as typed. They are sent as stored, in Windows-1254.
    const std::string reversed = w[1] + " " + w[0];
    const hitset want = oracle(names, reversed, 0, 0);
    expect_matches_oracle(search(reversed), want, reversed);
    // Every filter level of the first record's unit.
    const int32_t pos = n.records.at(0);
    const int32_t unitId = n.layer == kSearchLayerRoads ? readParentOfNetwork(pos) : readPoi(pos).unit;
    orderitem u = readOrderItem(unitId);
    // Indexed by filter level, so ids[level] is the id to ask for. Copied out before the item is
    // freed.
    const int32_t ids[4] = {0, u.grandparent, u.parent, u.id};
    freeOrderItem(&u);
    for (int32_t level = 1; level <= 3; level++) {
      const hitset got = search(reversed, level, ids[level]);
      expect_matches_oracle(got, oracle(names, reversed, level, ids[level]), reversed);
      // The name's own record must be among the results, so a search and an oracle that are both
      // empty don't pass.
      EXPECT_TRUE(got.count({n.layer, pos})) << reversed << " level " << level;
    }
    if (++checked == 25) break;
  }
  // The loop stops after 25 names; fewer than five would mean the sample hardly tested anything.
  EXPECT_GE(checked, 5);
}

// The merge as it was before the words were required while collecting: each word's
// list taken whole, then cut to the records whose name holds every word. Empty
// (nothing to compare) when some word's list reached its cap.
struct listed {
  int32_t layer, position, matchPos;
  bool operator==(const listed& o) const {
    return layer == o.layer && position == o.position && matchPos == o.matchPos;
  }
};
// Lets gtest print the differing entries when two lists are compared.
std::ostream& operator<<(std::ostream& os, const listed& l) {
  return os << "(" << l.layer << ", " << l.position << ", " << l.matchPos << ")";
}

// Appends to *out and returns false when a word's list reached its capacity; *out is then
// incomplete and must not be compared. A word given twice is searched once.
bool merged_without_requiring(const std::string& query, std::vector<listed>* out) {
  std::vector<std::string> words;
  std::istringstream in(query_words_1254(query));
  for (std::string w; in >> w;)
    if (w.size() >= 3 && std::find(words.begin(), words.end(), w) == words.end()) words.push_back(w);
  intlist layers = layers_of({8, 1});
  bool capped = false;
  for (size_t j = 0; j < words.size() && !capped; j++) {
    string q = text_of(words[j]);
    addressresultlist hits = adressSearch(nullptr, q, layers, 0, 0);
    std::free(q.text);
    // A full list may have been cut short, so it can't be told from one that ended exactly at the
    // capacity.
    capped = hits.used >= kAddressResultCapacity;
    for (int32_t h = 0; h < hits.used && out->size() < 511; h++) {
      const addressresult& r = hits.array[h];
      const std::string name = folded(std::string(r.name.text));
      bool all = true;
      for (const std::string& w : words) all = all && name.find(w) != std::string::npos;
      bool seen = false;
      for (const listed& l : *out) seen = seen || (l.layer == r.layer && l.position == r.position);
      // From the second word on, a record already listed is skipped, so it keeps the place and
      // match position from the earlier word. For "ataturk bulvari" the first word lists the
      // records holding both, and the second finds them again and adds nothing. Repeats within the
      // first word's own list are kept.
      if (all && !(j > 0 && seen)) out->push_back({r.layer, r.position, r.matchPos});
    }
    _addressresultlist_free(&hits);
  }
  _intlist_free(&layers);
  return !capped;
}

// Below the cap, requiring the words while collecting changes neither the results nor
// their order (sort mode 2 keeps the merged order).
TEST(SampleProvince, BelowTheCapTheMergedOrderIsUnchanged) {
  ASSERT_TRUE(load_sample()) << "no sample province at " << kSample;
  const std::vector<samplename> names = all_names();
  int32_t compared = 0;
  for (const samplename& n : names) {
    std::vector<std::string> w;
    std::istringstream in(n.name);
    for (std::string t; in >> t;) w.push_back(t);
    if (w.size() < 2) continue;
    // The whole name, its first two words swapped, and its first word with that word's own prefix:
    // for "ataturk bulvari" these are "ataturk bulvari", "bulvari ataturk" and "ataturk ata". In
    // the last, every name that holds the first word holds the second too.
    for (const std::string& q : {n.name, w[1] + " " + w[0], w[0] + " " + w[0].substr(0, 3)}) {
      std::vector<listed> want;
      if (!merged_without_requiring(q, &want)) continue;
      intlist layers = layers_of({8, 1});
      string text = text_of(q);
      addressresultlist r = twoWordAddressSearch(text, layers, 0, 0, 2, 0, 0);
      std::vector<listed> got;
      for (int32_t i = 0; i < r.used; i++) got.push_back({r.array[i].layer, r.array[i].position, r.array[i].matchPos});
      _addressresultlist_free(&r);
      _intlist_free(&layers);
      std::free(text.text);
      // The vectors are compared element by element, so a different order fails just as a missing
      // record does.
      EXPECT_EQ(got, want) << q;
      compared++;
    }
  }
  // Queries with a capped list are skipped above, so this makes sure that enough were really
  // compared.
  EXPECT_GE(compared, 50);
}

}  // namespace
