// Folding, comparison and the substring test, on plain strings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/str.h"
#include "tests/common/case_names.h"
#include "search/fold.h"

namespace {

// The text goes in through "%s", so a percent sign in it is harmless. The caller frees the
// returned text.
string make(const std::string& s) {
  string t;
  _string_new(&t, "%s", s.c_str());
  return t;
}

// len counts the terminating zero, so an empty string has len 1 and the text proper is len - 1
// bytes. The text must not be null.
std::string text(const string& s) { return std::string(s.text, static_cast<size_t>(s.len - 1)); }

TEST(Fold, TurkishLettersOfWindows1254FoldToLatin) {
  // Every Turkish letter in both cases, and ASCII capitals.
  string s = make("\xC7\xE7\xD0\xF0\xD6\xF6\xDC\xFC\xDD\xFD\xDE\xFE" "ABCXYZ \xE2\x80");
  // Folding works in the string's own buffer and gives one byte for each byte: twelve Turkish
  // letters become twelve Latin ones. The last two bytes are no Turkish letters and stay as they
  // are.
  convertToComparable(&s);
  EXPECT_EQ(text(s), "ccggoouuiiss" "abcxyz \xE2\x80");
  // Folding twice changes nothing.
  convertToComparable(&s);
  EXPECT_EQ(text(s), "ccggoouuiiss" "abcxyz \xE2\x80");
  std::free(s.text);
}

struct querycase {
  const char* query;
  const char* win1254;
};

class QueryToWin1254 : public ::testing::TestWithParam<querycase> {};

TEST_P(QueryToWin1254, Converts) {
  string s = make(GetParam().query);
  convertQueryToWin1254(&s);
  EXPECT_EQ(text(s), GetParam().win1254);
  // The length has to shrink with the text: "Çankaya" is 8 bytes in UTF-8 and 7 in Windows-1254,
  // so len must end at 8 with the terminator.
  EXPECT_EQ(s.len, static_cast<int32_t>(std::string(GetParam().win1254).size()) + 1);
  std::free(s.text);
}

// A UTF-8 sequence is replaced only when it is whole and its character exists in Windows-1254;
// other bytes are kept, so text already in Windows-1254 passes through. The literals are split, as
// in "\xC3\x87" "ankaya", because a hex escape would otherwise swallow the letter a that follows
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, QueryToWin1254,
    ::testing::Values(
        querycase{"\xC3\x87" "ankaya", "\xC7" "ankaya"},                 // Ç
        querycase{"\xC3\xA7\xC4\x9F\xC4\xB1\xC3\xB6\xC5\x9F\xC3\xBC", "\xE7\xF0\xFD\xF6\xFE\xFC"},
        querycase{"\xC3\x87\xC4\x9E\xC4\xB0\xC3\x96\xC5\x9E\xC3\x9C", "\xC7\xD0\xDD\xD6\xDE\xDC"},
        querycase{"i\xCC\x87" "n\xC3\xB6n\xC3\xBC", "in\xF6n\xFC"},      // i + combining dot
        querycase{"k\xC3\xA2tip", "k\xE2tip"},                           // â
        querycase{"\xE2\x82\xAC", "\x80"},                               // €
        querycase{"\xC7" "ANKAYA", "\xC7" "ANKAYA"},                     // already 1254
        querycase{"\xDD\xFE", "\xDD\xFE"},                               // lone high bytes
        querycase{"\xC3", "\xC3"},                                       // truncated sequence
        querycase{"\xC3\x90", "\xC3\x90"},                               // Ð: not in 1254
        querycase{"\xE4\xB8\xAD", "\xE4\xB8\xAD"},                       // CJK: kept
        querycase{"", ""}),
    [](const ::testing::TestParamInfo<querycase>& info) { return testkit::readable_name(info.param.query); });

TEST(Fold, QueryFoldMatchesNameFold) {
  // The four spellings of the same district and the name as stored all fold alike.
  string name = make("\xC7" "ANKAYA");
  // The stored name is already Windows-1254 and is only folded, while the queries below are also
  // converted from UTF-8 where needed.
  convertToComparable(&name);
  for (const char* q : {"\xC3\x87" "ankaya", "\xC3\x87" "ANKAYA", "cankaya", "CANKAYA",
                        "\xE7" "ankaya"}) {
    string s = make(q);
    convertQueryToComparable(&s);
    EXPECT_EQ(text(s), text(name)) << q;
    EXPECT_EQ(compare(s, name), 0) << q;
    std::free(s.text);
  }
  std::free(name.text);
}

struct comparecase {
  const char* a;
  const char* b;
  int32_t expected;
};

class Compare : public ::testing::TestWithParam<comparecase> {};

TEST_P(Compare, ByteOrder) {
  string a = make(GetParam().a);
  string b = make(GetParam().b);
  EXPECT_EQ(compare(a, b), GetParam().expected);
  // Swapping the arguments must flip the sign, so each row of the table checks both orders.
  EXPECT_EQ(compare(b, a), -GetParam().expected);
  std::free(a.text);
  std::free(b.text);
}

// The "\xE7" row fails if bytes are compared as signed: 0xE7 is 231, above "z" at 122, but as a
// signed char it is -25.
INSTANTIATE_TEST_SUITE_P(Table, Compare,
                         ::testing::Values(comparecase{"abc", "abc", 0},
                                           comparecase{"abc", "abd", -1},
                                           comparecase{"ab", "abc", -1},  // a prefix first
                                           comparecase{"b", "abc", 1},
                                           comparecase{"\xE7", "z", 1},   // unsigned bytes
                                           comparecase{"", "a", -1}),
                         [](const ::testing::TestParamInfo<comparecase>& info) {
                           return testkit::readable_name(info.param.a) + "_vs_" + testkit::readable_name(info.param.b);
                         });

// expected is the byte offset of the first occurrence, or -1 for none.
struct containscase {
  const char* haystack;
  const char* needle;
  int32_t expected;
};

class Contains : public ::testing::TestWithParam<containscase> {};

TEST_P(Contains, FirstOccurrence) {
  string h = make(GetParam().haystack);
  string n = make(GetParam().needle);
  EXPECT_EQ(containsString(h, n), GetParam().expected);
  std::free(h.text);
  std::free(n.text);
}

// In "aaab" the needle "aab" matches two letters at offset 0 and then fails; the search must
// resume at offset 1, not behind the letters already matched. An empty needle gives -1, unlike
// std::string::find, which gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Contains,
    ::testing::Values(containscase{"aaab", "aab", 1},  // inside a broken partial match
                      containscase{"aaab", "ab", 2},
                      containscase{"abcabd", "abd", 3},
                      containscase{"ataturk bulvari", "ataturk bulvari", 0},
                      containscase{"ataturk bulvari", "vari", 11},  // the last bytes
                      containscase{"ab", "abc", -1},                 // needle longer
                      containscase{"abc", "", -1},                   // empty needle
                      containscase{"", "", -1},
                      containscase{"abc", "x", -1}),
    [](const ::testing::TestParamInfo<containscase>& info) {
      return testkit::readable_name(info.param.needle) + "_in_" + testkit::readable_name(info.param.haystack);
    });

TEST(Fold, NullTextsAreEmpty) {
  // A null text with len 1 is an empty string that has no buffer, so there is nothing to free. The
  // folding calls below must leave the pointer null.
  string none = {nullptr, 1, 0};
  string a = make("a");
  EXPECT_EQ(containsString(none, a), -1);
  EXPECT_EQ(containsString(a, none), -1);
  EXPECT_EQ(compare(none, a), -1);
  convertToComparable(&none);
  convertQueryToComparable(&none);
  EXPECT_EQ(none.text, nullptr);
  std::free(a.text);
}

}  // namespace
