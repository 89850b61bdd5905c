#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/list.h"
#include "core/str.h"
#include "tests/common/testkit.h"

namespace {

// The bytes of an engine string, all `len` of them.
std::string bytes_of(const ::string& s) { return s.text ? std::string(s.text, static_cast<size_t>(s.len)) : ""; }

// The text before the first NUL.
std::string text_of(const ::string& s) { return s.text ? std::string(s.text) : ""; }

::string make(const char* text) { return _string_big_alloc(nullptr, text); }

void release(::string* s) {
  std::free(s->text);
  *s = ::string{nullptr, 0, 0};
}

// Checks that the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool valid_utf8(const std::string& b) {
  size_t i = 0;
  while (i < b.size()) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    int extra;
    unsigned cp;
    if (c < 0x80) {
      i++;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(extra) >= b.size()) return false;
    for (int k = 1; k <= extra; k++) {
      const unsigned char t = static_cast<unsigned char>(b[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// ---- table -------------------------------------------------------------------------

TEST(StringTables, SlotsHoldTheExportedOperationsInOrder) {
  static_assert(sizeof(string_module) == 17 * sizeof(void*));
  static_assert(sizeof(stringlist_module) == 4 * sizeof(void*));
  const std::vector<std::pair<const void*, const void*>> slots = {
      {(void*)str.big_alloc, (void*)_string_big_alloc},
      {(void*)str.new_, (void*)_string_new},
      {(void*)str.renew, (void*)_string_renew},
      {(void*)str.copy, (void*)_string_copy},
      {(void*)str.merge, (void*)_string_merge},
      {(void*)str.append, (void*)_string_append},
      {(void*)str.add_char, (void*)_string_add_char},
      {(void*)str.convert_win1254_to_utf8, (void*)_string_convert_win1254_to_utf8},
      {(void*)str.print, (void*)_string_print},
      {(void*)str.printWin1254, (void*)_string_printWin1254},
      {(void*)str.contains, (void*)_string_contains},
      {(void*)str.starts_with, (void*)_string_starts_with},
      {(void*)str.ends_with, (void*)_string_ends_with},
      {(void*)str.split, (void*)_string_split},
      {(void*)str.clr, (void*)_string_clr},
      {(void*)str.remove_char, (void*)_string_remove_char},
      {(void*)str.equals, (void*)_string_equals},
      {(void*)strl.new_, (void*)_stringlist_new},
      {(void*)strl.add, (void*)_stringlist_add},
      {(void*)strl.free, (void*)_stringlist_free},
      {(void*)strl.print, (void*)_stringlist_print},
  };
  for (size_t i = 0; i < slots.size(); i++) EXPECT_EQ(slots[i].first, slots[i].second) << "slot " << i;
}

// ---- Windows-1254 ------------------------------------------------------------------

struct win1254_case {
  unsigned char byte;
  const char* utf8;
};

// The upper half of the Windows-1254 code page, written out as UTF-8 bytes.
const win1254_case kWin1254[128] = {
    {0x80, "\xE2\x82\xAC"},  // U+20AC euro sign
    {0x81, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x82, "\xE2\x80\x9A"},  // U+201A single low-9 quotation mark
    {0x83, "\xC6\x92"},  // U+0192 latin small letter f with hook
    {0x84, "\xE2\x80\x9E"},  // U+201E double low-9 quotation mark
    {0x85, "\xE2\x80\xA6"},  // U+2026 horizontal ellipsis
    {0x86, "\xE2\x80\xA0"},  // U+2020 dagger
    {0x87, "\xE2\x80\xA1"},  // U+2021 double dagger
    {0x88, "\xCB\x86"},  // U+02C6 modifier letter circumflex accent
    {0x89, "\xE2\x80\xB0"},  // U+2030 per mille sign
    {0x8A, "\xC5\xA0"},  // U+0160 latin capital letter s with caron
    {0x8B, "\xE2\x80\xB9"},  // U+2039 single left-pointing angle quotation mark
    {0x8C, "\xC5\x92"},  // U+0152 latin capital ligature oe
    {0x8D, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x8E, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x8F, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x90, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x91, "\xE2\x80\x98"},  // U+2018 left single quotation mark
    {0x92, "\xE2\x80\x99"},  // U+2019 right single quotation mark
    {0x93, "\xE2\x80\x9C"},  // U+201C left double quotation mark
    {0x94, "\xE2\x80\x9D"},  // U+201D right double quotation mark
    {0x95, "\xE2\x80\xA2"},  // U+2022 bullet
    {0x96, "\xE2\x80\x93"},  // U+2013 en dash
    {0x97, "\xE2\x80\x94"},  // U+2014 em dash
    {0x98, "\xCB\x9C"},  // U+02DC small tilde
    {0x99, "\xE2\x84\xA2"},  // U+2122 trade mark sign
    {0x9A, "\xC5\xA1"},  // U+0161 latin small letter s with caron
    {0x9B, "\xE2\x80\xBA"},  // U+203A single right-pointing angle quotation mark
    {0x9C, "\xC5\x93"},  // U+0153 latin small ligature oe
    {0x9D, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x9E, "\xEF\xBF\xBD"},  // U+FFFD undefined in the page: replacement character
    {0x9F, "\xC5\xB8"},  // U+0178 latin capital letter y with diaeresis
    {0xA0, "\xC2\xA0"},  // U+00A0 no-break space
    {0xA1, "\xC2\xA1"},  // U+00A1 inverted exclamation mark
    {0xA2, "\xC2\xA2"},  // U+00A2 cent sign
    {0xA3, "\xC2\xA3"},  // U+00A3 pound sign
    {0xA4, "\xC2\xA4"},  // U+00A4 currency sign
    {0xA5, "\xC2\xA5"},  // U+00A5 yen sign
    {0xA6, "\xC2\xA6"},  // U+00A6 broken bar
    {0xA7, "\xC2\xA7"},  // U+00A7 section sign
    {0xA8, "\xC2\xA8"},  // U+00A8 diaeresis
    {0xA9, "\xC2\xA9"},  // U+00A9 copyright sign
    {0xAA, "\xC2\xAA"},  // U+00AA feminine ordinal indicator
    {0xAB, "\xC2\xAB"},  // U+00AB left-pointing double angle quotation mark
    {0xAC, "\xC2\xAC"},  // U+00AC not sign
    {0xAD, "\xC2\xAD"},  // U+00AD soft hyphen
    {0xAE, "\xC2\xAE"},  // U+00AE registered sign
    {0xAF, "\xC2\xAF"},  // U+00AF macron
    {0xB0, "\xC2\xB0"},  // U+00B0 degree sign
    {0xB1, "\xC2\xB1"},  // U+00B1 plus-minus sign
    {0xB2, "\xC2\xB2"},  // U+00B2 superscript two
    {0xB3, "\xC2\xB3"},  // U+00B3 superscript three
    {0xB4, "\xC2\xB4"},  // U+00B4 acute accent
    {0xB5, "\xC2\xB5"},  // U+00B5 micro sign
    {0xB6, "\xC2\xB6"},  // U+00B6 pilcrow sign
    {0xB7, "\xC2\xB7"},  // U+00B7 middle dot
    {0xB8, "\xC2\xB8"},  // U+00B8 cedilla
    {0xB9, "\xC2\xB9"},  // U+00B9 superscript one
    {0xBA, "\xC2\xBA"},  // U+00BA masculine ordinal indicator
    {0xBB, "\xC2\xBB"},  // U+00BB right-pointing double angle quotation mark
    {0xBC, "\xC2\xBC"},  // U+00BC vulgar fraction one quarter
    {0xBD, "\xC2\xBD"},  // U+00BD vulgar fraction one half
    {0xBE, "\xC2\xBE"},  // U+00BE vulgar fraction three quarters
    {0xBF, "\xC2\xBF"},  // U+00BF inverted question mark
    {0xC0, "\xC3\x80"},  // U+00C0 latin capital letter a with grave
    {0xC1, "\xC3\x81"},  // U+00C1 latin capital letter a with acute
    {0xC2, "\xC3\x82"},  // U+00C2 latin capital letter a with circumflex
    {0xC3, "\xC3\x83"},  // U+00C3 latin capital letter a with tilde
    {0xC4, "\xC3\x84"},  // U+00C4 latin capital letter a with diaeresis
    {0xC5, "\xC3\x85"},  // U+00C5 latin capital letter a with ring above
    {0xC6, "\xC3\x86"},  // U+00C6 latin capital letter ae
    {0xC7, "\xC3\x87"},  // U+00C7 latin capital letter c with cedilla
    {0xC8, "\xC3\x88"},  // U+00C8 latin capital letter e with grave
    {0xC9, "\xC3\x89"},  // U+00C9 latin capital letter e with acute
    {0xCA, "\xC3\x8A"},  // U+00CA latin capital letter e with circumflex
    {0xCB, "\xC3\x8B"},  // U+00CB latin capital letter e with diaeresis
    {0xCC, "\xC3\x8C"},  // U+00CC latin capital letter i with grave
    {0xCD, "\xC3\x8D"},  // U+00CD latin capital letter i with acute
    {0xCE, "\xC3\x8E"},  // U+00CE latin capital letter i with circumflex
    {0xCF, "\xC3\x8F"},  // U+00CF latin capital letter i with diaeresis
    {0xD0, "\xC4\x9E"},  // U+011E latin capital letter g with breve
    {0xD1, "\xC3\x91"},  // U+00D1 latin capital letter n with tilde
    {0xD2, "\xC3\x92"},  // U+00D2 latin capital letter o with grave
    {0xD3, "\xC3\x93"},  // U+00D3 latin capital letter o with acute
    {0xD4, "\xC3\x94"},  // U+00D4 latin capital letter o with circumflex
    {0xD5, "\xC3\x95"},  // U+00D5 latin capital letter o with tilde
    {0xD6, "\xC3\x96"},  // U+00D6 latin capital letter o with diaeresis
    {0xD7, "\xC3\x97"},  // U+00D7 multiplication sign
    {0xD8, "\xC3\x98"},  // U+00D8 latin capital letter o with stroke
    {0xD9, "\xC3\x99"},  // U+00D9 latin capital letter u with grave
    {0xDA, "\xC3\x9A"},  // U+00DA latin capital letter u with acute
    {0xDB, "\xC3\x9B"},  // U+00DB latin capital letter u with circumflex
    {0xDC, "\xC3\x9C"},  // U+00DC latin capital letter u with diaeresis
    {0xDD, "\xC4\xB0"},  // U+0130 latin capital letter i with dot above
    {0xDE, "\xC5\x9E"},  // U+015E latin capital letter s with cedilla
    {0xDF, "\xC3\x9F"},  // U+00DF latin small letter sharp s
    {0xE0, "\xC3\xA0"},  // U+00E0 latin small letter a with grave
    {0xE1, "\xC3\xA1"},  // U+00E1 latin small letter a with acute
    {0xE2, "\xC3\xA2"},  // U+00E2 latin small letter a with circumflex
    {0xE3, "\xC3\xA3"},  // U+00E3 latin small letter a with tilde
    {0xE4, "\xC3\xA4"},  // U+00E4 latin small letter a with diaeresis
    {0xE5, "\xC3\xA5"},  // U+00E5 latin small letter a with ring above
    {0xE6, "\xC3\xA6"},  // U+00E6 latin small letter ae
    {0xE7, "\xC3\xA7"},  // U+00E7 latin small letter c with cedilla
    {0xE8, "\xC3\xA8"},  // U+00E8 latin small letter e with grave
    {0xE9, "\xC3\xA9"},  // U+00E9 latin small letter e with acute
    {0xEA, "\xC3\xAA"},  // U+00EA latin small letter e with circumflex
    {0xEB, "\xC3\xAB"},  // U+00EB latin small letter e with diaeresis
    {0xEC, "\xC3\xAC"},  // U+00EC latin small letter i with grave
    {0xED, "\xC3\xAD"},  // U+00ED latin small letter i with acute
    {0xEE, "\xC3\xAE"},  // U+00EE latin small letter i with circumflex
    {0xEF, "\xC3\xAF"},  // U+00EF latin small letter i with diaeresis
    {0xF0, "\xC4\x9F"},  // U+011F latin small letter g with breve
    {0xF1, "\xC3\xB1"},  // U+00F1 latin small letter n with tilde
    {0xF2, "\xC3\xB2"},  // U+00F2 latin small letter o with grave
    {0xF3, "\xC3\xB3"},  // U+00F3 latin small letter o with acute
    {0xF4, "\xC3\xB4"},  // U+00F4 latin small letter o with circumflex
    {0xF5, "\xC3\xB5"},  // U+00F5 latin small letter o with tilde
    {0xF6, "\xC3\xB6"},  // U+00F6 latin small letter o with diaeresis
    {0xF7, "\xC3\xB7"},  // U+00F7 division sign
    {0xF8, "\xC3\xB8"},  // U+00F8 latin small letter o with stroke
    {0xF9, "\xC3\xB9"},  // U+00F9 latin small letter u with grave
    {0xFA, "\xC3\xBA"},  // U+00FA latin small letter u with acute
    {0xFB, "\xC3\xBB"},  // U+00FB latin small letter u with circumflex
    {0xFC, "\xC3\xBC"},  // U+00FC latin small letter u with diaeresis
    {0xFD, "\xC4\xB1"},  // U+0131 latin small letter dotless i
    {0xFE, "\xC5\x9F"},  // U+015F latin small letter s with cedilla
    {0xFF, "\xC3\xBF"},  // U+00FF latin small letter y with diaeresis
};

TEST(Win1254, EveryUpperByteBecomesItsUtf8Form) {
  for (const win1254_case& c : kWin1254) {
    const char source[2] = {static_cast<char>(c.byte), '\0'};
    ::string in = make(source);
    ::string out;
    const ::string returned = str.convert_win1254_to_utf8(&out, in);
    EXPECT_EQ(returned.text, out.text);
    const std::string expected = std::string(c.utf8) + std::string(2, '\0');
    EXPECT_EQ(bytes_of(out), expected) << std::hex << static_cast<int>(c.byte);
    EXPECT_EQ(out.len, static_cast<int32_t>(expected.size()));
    EXPECT_LE(out.len, out.capacity);
    EXPECT_TRUE(valid_utf8(text_of(out))) << std::hex << static_cast<int>(c.byte);
    release(&in);
    release(&out);
  }
}

TEST(Win1254, WholeUpperHalfInOneTextIsValidUtf8) {
  std::string all;
  std::string expected;
  for (const win1254_case& c : kWin1254) {
    all += static_cast<char>(c.byte);
    all += 'a';
    expected += c.utf8;
    expected += 'a';
  }
  ::string in = make(all.c_str());
  ::string out = _string_convert_win1254_to_utf8(nullptr, in);
  EXPECT_EQ(text_of(out), expected);
  EXPECT_EQ(out.len, static_cast<int32_t>(expected.size()) + 2);
  EXPECT_TRUE(valid_utf8(text_of(out)));
  release(&in);
  release(&out);
}

TEST(Win1254, TwelveTurkishLetters) {
  // The twelve Turkish letters of the map names.
  const struct {
    unsigned char byte;
    const char* utf8;
  } letters[] = {
      {0xC7, "\xC3\x87"}, {0xD0, "\xC4\x9E"}, {0xD6, "\xC3\x96"}, {0xDC, "\xC3\x9C"},
      {0xDD, "\xC4\xB0"}, {0xDE, "\xC5\x9E"}, {0xE7, "\xC3\xA7"}, {0xF0, "\xC4\x9F"},
      {0xF6, "\xC3\xB6"}, {0xFC, "\xC3\xBC"}, {0xFD, "\xC4\xB1"}, {0xFE, "\xC5\x9F"},
  };
  for (const auto& l : letters) EXPECT_STREQ(kWin1254[l.byte - 0x80].utf8, l.utf8);
  ::string in = make("\xC7" "ay");
  ::string out = str.convert_win1254_to_utf8(nullptr, in);
  EXPECT_EQ(bytes_of(out), std::string("\xC3\x87" "ay\0\0", 6));
  EXPECT_EQ(out.len, 6);
  release(&in);
  release(&out);
}

TEST(Win1254, AsciiIsCopiedAndTheTextEndsInTwoNuls) {
  std::string ascii;
  for (int c = 1; c < 0x80; c++) ascii += static_cast<char>(c);
  ::string in = make(ascii.c_str());
  ::string out = str.convert_win1254_to_utf8(nullptr, in);
  EXPECT_EQ(bytes_of(out), ascii + std::string(2, '\0'));
  release(&in);
  release(&out);

  // An empty text converts to two NULs; a string without text to the empty string.
  ::string empty = make("");
  out = str.convert_win1254_to_utf8(nullptr, empty);
  EXPECT_EQ(bytes_of(out), std::string(2, '\0'));
  release(&out);
  release(&empty);
  for (::string none : {::string{nullptr, 0, 0}, ::string{nullptr, 1, 16}}) {
    out = str.convert_win1254_to_utf8(nullptr, none);
    EXPECT_EQ(out.len, 1);
    EXPECT_EQ(out.text[0], '\0');
    release(&out);
  }

  // Conversion stops at the first NUL.
  ::string inner = make("ab");
  inner.text[1] = '\0';
  out = str.convert_win1254_to_utf8(nullptr, inner);
  EXPECT_EQ(bytes_of(out), std::string("a\0\0", 3));
  release(&out);
  release(&inner);
}

TEST(Win1254, PrintLogsTheConvertedTextWhole) {
  testkit::capture_log();
  ::string name = make("\xDE" "ile");
  str.printWin1254(name);
  std::string long_name(600, '\xFD');
  ::string big = make(long_name.c_str());
  str.printWin1254(big);
  const auto lines = testkit::log_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "\xC5\x9E" "ile");
  std::string expected;
  for (int i = 0; i < 600; i++) expected += "\xC4\xB1";
  EXPECT_EQ(lines[1], expected);
  str.printWin1254(::string{nullptr, 0, 0});  // len 0: nothing
  EXPECT_EQ(testkit::log_lines().size(), 2u);
  release(&name);
  release(&big);
}

// ---- constructors ------------------------------------------------------------------

TEST(String, ConstructorsAllocateTwiceTheLength) {
  ::string s;
  const ::string r = str.new_(&s, "%s", "");
  EXPECT_EQ(r.text, s.text);
  EXPECT_EQ(s.len, 1);
  EXPECT_EQ(s.capacity, 2);
  EXPECT_EQ(s.text[0], '\0');
  release(&s);

  str.new_(&s, "%d", 42);
  EXPECT_EQ(text_of(s), "42");
  EXPECT_EQ(s.len, 3);
  EXPECT_EQ(s.capacity, 6);

  ::string copy;
  str.copy(&copy, s);
  EXPECT_NE(copy.text, s.text);
  EXPECT_EQ(text_of(copy), "42");
  EXPECT_EQ(copy.capacity, 6);
  release(&s);
  release(&copy);

  ::string big;
  str.big_alloc(&big, "hello");
  EXPECT_EQ(big.len, 6);
  EXPECT_EQ(big.capacity, 12);
  release(&big);
  str.big_alloc(&big, nullptr);
  EXPECT_EQ(big.len, 1);
  release(&big);
}

TEST(String, CopyNeverReadsTheTextAsAFormat) {
  ::string src = make("100%d %s %n");
  ::string copy = str.copy(nullptr, src);
  EXPECT_EQ(text_of(copy), "100%d %s %n");
  EXPECT_EQ(copy.len, src.len);
  release(&src);
  release(&copy);
}

// No fixed formatting buffer: long results are whole.
TEST(String, FormattingHasNoLengthLimit) {
  const std::string long_text(10000, 'k');
  ::string s = str.new_(nullptr, "<%s>", long_text.c_str());
  EXPECT_EQ(text_of(s), "<" + long_text + ">");
  EXPECT_EQ(s.len, 10003);
  EXPECT_EQ(s.capacity, 20006);

  str.renew(&s, "%s|%s", long_text.c_str(), long_text.c_str());
  EXPECT_EQ(text_of(s), long_text + "|" + long_text);
  EXPECT_EQ(s.len, 20002);

  str.append(&s, "%s", long_text.c_str());
  EXPECT_EQ(text_of(s), long_text + "|" + long_text + long_text);
  EXPECT_EQ(s.len, 30002);
  release(&s);
}

TEST(String, RenewGrowsOnlyWhenNotShorter) {
  ::string s = make("abcdef");  // len 7, capacity 14
  char* text = s.text;
  str.renew(&s, "%s", "xy");
  EXPECT_EQ(s.text, text);
  EXPECT_EQ(s.capacity, 14);
  EXPECT_EQ(s.len, 3);
  EXPECT_EQ(text_of(s), "xy");
  str.renew(&s, "%s", "abc");  // 4 >= 3: grows to 8
  EXPECT_EQ(s.capacity, 8);
  EXPECT_EQ(s.len, 4);
  EXPECT_EQ(text_of(s), "abc");
  // Formatting from its own text is safe.
  str.renew(&s, "%s/%s", s.text, s.text);
  EXPECT_EQ(text_of(s), "abc/abc");
  release(&s);
}

TEST(String, AppendGrowth) {
  struct row {
    const char* start;
    const char* added;
    int len_after, capacity_after;
  };
  const std::vector<row> rows = {
      {"ab", "cd", 5, 6},          // len 3, capacity 6: 2 + 2 < 6, no growth
      {"ab", "cde", 6, 6},         // 2 + 3 < 6: the result fills the storage exactly
      {"ab", "cdef", 7, 12},       // 2 + 4 reaches 6: capacity 2 x 6
      {"abcd", "efghij", 11, 20},  // 4 + 6 reaches 10: capacity 2 x 10
      {"", "", 1, 2},
  };
  for (const row& r : rows) {
    ::string s = make(r.start);
    str.append(&s, "%s", r.added);
    EXPECT_EQ(text_of(s), std::string(r.start) + r.added);
    EXPECT_EQ(s.len, r.len_after) << r.start << "+" << r.added;
    EXPECT_EQ(s.capacity, r.capacity_after) << r.start << "+" << r.added;
    release(&s);
  }
}

TEST(String, MergeGrowth) {
  struct row {
    const char* start;
    const char* other;
    int len_after, capacity_after;
  };
  const std::vector<row> rows = {
      {"ab", "cd", 5, 6},         // new len 5 < 6
      {"ab", "cde", 6, 12},       // new len 6 reaches 6: 2 x 6
      {"abc", "defgh", 9, 18},
      {"", "", 1, 2},
  };
  for (const row& r : rows) {
    ::string s = make(r.start);
    ::string o = make(r.other);
    str.merge(&s, o);
    EXPECT_EQ(text_of(s), std::string(r.start) + r.other);
    EXPECT_EQ(s.len, r.len_after) << r.start << "+" << r.other;
    EXPECT_EQ(s.capacity, r.capacity_after) << r.start << "+" << r.other;
    EXPECT_EQ(s.text[s.len - 1], '\0');
    release(&s);
    release(&o);
  }
  ::string self = make("xyz");
  str.merge(&self, self);
  EXPECT_EQ(text_of(self), "xyzxyz");
  EXPECT_EQ(self.len, 7);
  release(&self);
}

TEST(String, AddCharDoublesWhenFull) {
  ::string s = make("a");  // len 2, capacity 4
  str.add_char(&s, 'b');
  EXPECT_EQ(s.len, 3);
  EXPECT_EQ(s.capacity, 4);
  str.add_char(&s, 'c');
  EXPECT_EQ(s.len, 4);
  EXPECT_EQ(s.capacity, 4);
  str.add_char(&s, 'd');  // len == capacity: doubles first
  EXPECT_EQ(s.capacity, 8);
  EXPECT_EQ(s.len, 5);
  EXPECT_EQ(text_of(s), "abcd");
  release(&s);
}

// {none, 0, 0} is an empty string: it grows to at least 2 bytes.
TEST(String, AddCharOnAStringWithoutText) {
  ::string s{nullptr, 0, 0};
  str.add_char(&s, 'x');
  EXPECT_EQ(text_of(s), "x");
  EXPECT_EQ(s.len, 2);
  EXPECT_GE(s.capacity, 2);
  str.add_char(&s, 'y');
  EXPECT_EQ(text_of(s), "xy");
  release(&s);
}

// A cleared string is a valid empty string that keeps its memory.
TEST(String, ClrLeavesAValidEmptyString) {
  ::string s = make("hello");
  char* text = s.text;
  str.clr(&s);
  EXPECT_EQ(s.text, text);
  EXPECT_EQ(s.text[0], '\0');
  EXPECT_EQ(s.len, 1);
  EXPECT_EQ(s.capacity, 12);
  EXPECT_EQ(str.equals(s, ""), 1);
  str.add_char(&s, 'z');
  str.append(&s, "%d", 9);
  EXPECT_EQ(text_of(s), "z9");
  ::string copy = str.copy(nullptr, s);
  EXPECT_EQ(text_of(copy), "z9");
  release(&copy);
  release(&s);

  ::string none{nullptr, 0, 0};
  str.clr(&none);
  ASSERT_NE(none.text, nullptr);
  EXPECT_EQ(none.text[0], '\0');
  EXPECT_EQ(none.len, 1);
  release(&none);
}

// Every operation reads a string without text as the empty string.
TEST(String, NullTextIsTheEmptyString) {
  testkit::capture_log();
  for (::string none : {::string{nullptr, 0, 0}, ::string{nullptr, 1, 32}}) {
    EXPECT_EQ(str.equals(none, ""), 1);
    EXPECT_EQ(str.equals(none, "a"), 0);
    EXPECT_EQ(str.contains(none, "a"), 0);
    EXPECT_EQ(str.contains(none, ""), 0);
    EXPECT_EQ(str.starts_with(none, ""), 1);
    EXPECT_EQ(str.starts_with(none, "a"), 0);
    EXPECT_EQ(str.ends_with(none, ""), 1);
    EXPECT_EQ(str.ends_with(none, "a"), 0);
    ::string copy = str.copy(nullptr, none);
    EXPECT_EQ(copy.len, 1);
    EXPECT_EQ(copy.capacity, 2);
    release(&copy);
    stringlist pieces = str.split(nullptr, none, ' ');
    EXPECT_EQ(pieces.used, 0);
    strl.free(&pieces);
    str.print(none);
    ::string target = none;
    str.remove_char(&target, 'a');
    ::string m = none;
    ::string tail = make("tail");
    str.merge(&m, tail);
    release(&tail);
    EXPECT_EQ(text_of(m), "tail");
    EXPECT_EQ(m.len, 5);
    release(&m);
    ::string a = none;
    str.append(&a, "%s", "abc");
    EXPECT_EQ(text_of(a), "abc");
    EXPECT_EQ(a.len, 4);
    release(&a);
    ::string r = none;
    str.renew(&r, "%d", 7);
    EXPECT_EQ(text_of(r), "7");
    release(&r);
    ::string other = make("q");
    str.merge(&other, none);  // appending nothing
    EXPECT_EQ(text_of(other), "q");
    EXPECT_EQ(other.len, 2);
    release(&other);
  }
  // Null C texts read as "".
  ::string s = make("abc");
  EXPECT_EQ(str.equals(s, nullptr), 0);
  EXPECT_EQ(str.contains(s, nullptr), 1);
  EXPECT_EQ(str.starts_with(s, nullptr), 1);
  release(&s);
  const auto lines = testkit::log_lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "");
}

// ---- searching ---------------------------------------------------------------------

// Every start position is tried: an occurrence that starts inside a broken partial
// match is found as well.
TEST(String, ContainsFindsEveryOccurrence) {
  struct row {
    const char* text;
    const char* pattern;
    int found;
  };
  const std::vector<row> rows = {
      {"aaab", "aab", 1},  // starts inside a broken partial match
      {"aab", "ab", 1},
      {"xaab", "ab", 1},
      {"aabab", "ab", 1},  // a later occurrence is still found
      {"DDinik", "Dinik", 1},
      {"abcabd", "abd", 1},
      {"aXbaab", "aab", 1},
      {"Gafarl\xFD Dinikar", "Dinik", 1},
      {"abc", "abc", 1},
      {"abc", "abcd", 0},
      {"abc", "bd", 0},
      {"abc", "", 1},
      {"", "", 0},
      {"", "a", 0},
      {"b", "b", 1},
  };
  for (const row& r : rows) {
    ::string s = make(r.text);
    EXPECT_EQ(str.contains(s, r.pattern), r.found) << r.text << " / " << r.pattern;
    release(&s);
  }
  // A converted text, with its two NULs, is searched as UTF-8.
  ::string name = make("G\xFCney Dinik");
  ::string utf8 = str.convert_win1254_to_utf8(nullptr, name);
  EXPECT_EQ(str.contains(utf8, "Dinik"), 1);
  EXPECT_EQ(str.contains(utf8, "\xC3\xBC" "ney"), 1);
  release(&name);
  release(&utf8);
}

TEST(String, StartsEndsWithAndEquals) {
  struct row {
    const char* text;
    const char* pattern;
    int starts, ends, equals;
  };
  const std::vector<row> rows = {
      {"abc", "abc", 1, 1, 1}, {"abc", "ab", 1, 0, 0}, {"abc", "bc", 0, 1, 0},   {"abc", "abcd", 0, 0, 0},
      {"abc", "", 1, 1, 0},    {"", "", 1, 1, 1},      {"abc", "xbc", 0, 0, 0}, {"ab", "zab", 0, 0, 0},
  };
  for (const row& r : rows) {
    ::string s = make(r.text);
    EXPECT_EQ(str.starts_with(s, r.pattern), r.starts) << r.text << " / " << r.pattern;
    EXPECT_EQ(str.ends_with(s, r.pattern), r.ends) << r.text << " / " << r.pattern;
    EXPECT_EQ(str.equals(s, r.pattern), r.equals) << r.text << " / " << r.pattern;
    release(&s);
  }
}

TEST(String, SplitKeepsOnlyNonEmptyPieces) {
  struct row {
    const char* text;
    char delimiter;
    std::vector<std::string> pieces;
  };
  const std::vector<row> rows = {
      {"  one  two ", ' ', {"one", "two"}},
      {"one", ' ', {"one"}},
      {"", ' ', {}},
      {"   ", ' ', {}},
      {",a,,b,", ',', {"a", "b"}},
      {"a b", ',', {"a b"}},
      {"x y z", ' ', {"x", "y", "z"}},
  };
  for (const row& r : rows) {
    ::string s = make(r.text);
    stringlist l;
    const stringlist returned = str.split(&l, s, r.delimiter);
    EXPECT_EQ(returned.array, l.array);
    std::vector<std::string> got;
    for (int i = 0; i < l.used; i++) {
      got.push_back(text_of(l.array[i]));
      EXPECT_EQ(l.array[i].len, static_cast<int32_t>(got.back().size()) + 1);
      EXPECT_EQ(l.array[i].capacity, 2 * l.array[i].len);
      EXPECT_NE(l.array[i].text, s.text);
    }
    EXPECT_EQ(got, r.pieces) << "'" << r.text << "'";
    strl.free(&l);
    release(&s);
  }
}

TEST(String, RemoveCharShiftsTheRest) {
  ::string s = make("-a-b--c-");
  str.remove_char(&s, '-');
  EXPECT_EQ(text_of(s), "abc");
  EXPECT_EQ(s.len, 4);
  str.remove_char(&s, '\0');  // the NUL is never removed
  EXPECT_EQ(s.len, 4);
  str.remove_char(&s, 'q');
  EXPECT_EQ(text_of(s), "abc");
  release(&s);
}

TEST(String, PrintLogsTheText) {
  testkit::capture_log();
  ::string s = make("Ankara %d");
  str.print(s);
  ASSERT_EQ(testkit::log_lines().size(), 1u);
  EXPECT_EQ(testkit::log_lines()[0], "Ankara %d");
  release(&s);
}

// Copy, conversion and print read up to the first NUL within the storage, whatever len
// says: a road name comes with len = n (its NUL not counted), capacity n + 1, or with
// capacity 0. Each text lies in a heap block of exactly its storage, so a read past it
// is an error under the sanitizers.
TEST(String, CopyConvertAndPrintReadToTheFirstNulWithinTheStorage) {
  struct row {
    const char* what;
    std::string storage;  // every byte of the block, NULs included
    int32_t len, capacity;
    std::string text;  // what the three operations see
    std::string utf8;
  };
  const std::vector<row> rows = {
      {"road name, NUL not counted", std::string("Menek\xFE\0", 7), 6, 7, "Menek\xFE", "Menek\xC5\x9F"},
      {"road name, no capacity", std::string("\xC7" "ankaya\0", 8), 7, 0, "\xC7" "ankaya", "\xC3\x87" "ankaya"},
      {"NUL counted", std::string("abc\0\0\0\0\0", 8), 4, 8, "abc", "abc"},
      {"NUL inside len", std::string("ab\0cd\0", 6), 6, 6, "ab", "ab"},
      {"no NUL in the storage", std::string("abcd", 4), 4, 4, "abcd", "abcd"},
      {"one letter, len 1", std::string("x\0", 2), 1, 2, "x", "x"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    char* block = static_cast<char*>(std::malloc(r.storage.size()));
    std::memcpy(block, r.storage.data(), r.storage.size());
    const ::string name{block, r.len, r.capacity};

    ::string copy = str.copy(nullptr, name);
    EXPECT_EQ(std::string(copy.text, static_cast<size_t>(copy.len)), r.text + '\0');
    EXPECT_EQ(copy.capacity, 2 * copy.len);
    release(&copy);

    ::string utf8 = str.convert_win1254_to_utf8(nullptr, name);
    EXPECT_EQ(bytes_of(utf8), r.utf8 + '\0' + '\0');
    release(&utf8);

    testkit::capture_log();
    const size_t before = testkit::log_lines().size();
    str.print(name);
    const auto lines = testkit::log_lines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), r.text);
    std::free(block);
  }
}

// ---- stringlist --------------------------------------------------------------------

TEST(StringList, GrowsTakesOverTextsAndFreesToAZeroedHeader) {
  stringlist l;
  strl.new_(&l);
  EXPECT_EQ(l.used, 0);
  EXPECT_EQ(l.capacity, 8);
  for (int i = 0; i < 9; i++) strl.add(&l, str.new_(nullptr, "w%d", i));
  EXPECT_EQ(l.capacity, 16);
  EXPECT_EQ(text_of(l.array[8]), "w8");
  strl.free(&l);
  EXPECT_EQ(l.array, nullptr);
  EXPECT_EQ(l.used, 0);
  EXPECT_EQ(l.capacity, 0);
  // Usable again: add grows the freed header to 8.
  strl.add(&l, make("again"));
  EXPECT_EQ(l.capacity, 8);
  EXPECT_EQ(text_of(l.array[0]), "again");
  strl.free(&l);
  strl.free(&l);  // twice is harmless
}

TEST(StringList, PrintLogsEveryString) {
  testkit::capture_log();
  stringlist l = strl.new_(nullptr);
  strl.add(&l, make("bir"));
  strl.add(&l, make("iki"));
  strl.print(l);
  EXPECT_EQ(testkit::log_lines(), (std::vector<std::string>{"bir", "iki"}));
  strl.free(&l);
}

}  // namespace
