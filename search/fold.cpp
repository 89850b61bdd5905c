#include "search/fold.h"

#include <cstring>

#include "core/str.h"
#include "mapdata/namefold.h"

namespace {

// Number of text bytes before the NUL, never beyond what `len` promises.
int32_t text_bytes(const string& s) {
  if (s.text == nullptr || s.len <= 1) return 0;
  const void* nul = std::memchr(s.text, 0, static_cast<size_t>(s.len - 1));
  return nul ? static_cast<int32_t>(static_cast<const char*>(nul) - s.text) : s.len - 1;
}

constexpr uint32_t kCombiningDotAbove = 0x0307;

bool is_trail(unsigned char c) { return (c & 0xC0) == 0x80; }

// Width of the well-formed, shortest-form UTF-8 sequence of two or three bytes at t[i]
// (code point in *cp), or 0: a lone high byte is already Windows-1254.
int32_t utf8_sequence(const unsigned char* t, int32_t i, int32_t n, uint32_t* cp) {
  const unsigned char c = t[i];
  if (c >= 0xC2 && c <= 0xDF && i + 1 < n && is_trail(t[i + 1])) {
    *cp = (uint32_t(c & 0x1F) << 6) | (t[i + 1] & 0x3F);
    return 2;
  }
  if (c >= 0xE0 && c <= 0xEF && i + 2 < n && is_trail(t[i + 1]) && is_trail(t[i + 2])) {
    *cp = (uint32_t(c & 0x0F) << 12) | (uint32_t(t[i + 1] & 0x3F) << 6) | (t[i + 2] & 0x3F);
    return *cp >= 0x800 ? 3 : 0;
  }
  return 0;
}

}  // namespace

void convertToComparable(string* s) {
  if (s == nullptr || s->text == nullptr || s->len <= 0) return;
  // The same folding the name indexes were sorted by.
  foldTurkishText(s->text, s->len);
}

void convertQueryToWin1254(string* s) {
  if (s == nullptr || s->text == nullptr) return;
  unsigned char* t = reinterpret_cast<unsigned char*>(s->text);
  const int32_t n = text_bytes(*s);
  int32_t out = 0;
  int32_t i = 0;
  while (i < n) {
    const unsigned char c = t[i];
    uint32_t cp = 0;
    const int32_t width = utf8_sequence(t, i, n, &cp);
    if (width == 0) {
      t[out++] = c;
      i++;
      continue;
    }
    if (cp == kCombiningDotAbove) {
      i += width;
      continue;
    }
    const int b = win1254::byte_of(cp);
    if (b < 0) {
      for (int32_t k = 0; k < width; k++) t[out++] = t[i + k];
    } else {
      t[out++] = static_cast<unsigned char>(b);
    }
    i += width;
  }
  t[out] = 0;
  s->len = out + 1;
}

int32_t queryLetterCount(string s) {
  if (s.text == nullptr) return 0;
  const unsigned char* t = reinterpret_cast<const unsigned char*>(s.text);
  const int32_t n = text_bytes(s);
  int32_t letters = 0;
  for (int32_t i = 0; i < n; letters++) {
    uint32_t cp = 0;
    const int32_t width = utf8_sequence(t, i, n, &cp);
    i += width == 0 ? 1 : width;
  }
  return letters;
}

void convertQueryToComparable(string* s) {
  convertQueryToWin1254(s);
  convertToComparable(s);
}

int32_t compare(string a, string b) {
  static const char kEmpty[1] = {0};
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a.text ? a.text : kEmpty);
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b.text ? b.text : kEmpty);
  const int32_t la = a.text ? a.len : 1;
  const int32_t lb = b.text ? b.len : 1;
  const int32_t m = la < lb ? la : lb;
  for (int32_t i = 0; i < m; i++) {
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
  }
  if (la == lb) return 0;
  return la > lb ? -1 : 1;
}

int32_t containsString(string haystack, string needle) {
  const int32_t hn = text_bytes(haystack);
  const int32_t nn = text_bytes(needle);
  if (nn == 0 || hn < nn) return -1;
  // Plain search from every start: an occurrence that begins inside a broken partial
  // match ("aab" in "aaab") is found as well.
  const unsigned char first = static_cast<unsigned char>(needle.text[0]);
  for (int32_t j = 0; j + nn <= hn; j++) {
    if (static_cast<unsigned char>(haystack.text[j]) == first &&
        std::memcmp(haystack.text + j, needle.text, static_cast<size_t>(nn)) == 0)
      return j;
  }
  return -1;
}
