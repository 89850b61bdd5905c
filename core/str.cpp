#include "core/str.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/list.h"
#include "platform/android_log.h"

namespace {

// The bytes of a string before its terminating NUL (len - 1 of them); a string
// without text, or with a len below 1, is the empty string.
struct bytes {
  const char* p;
  int32_t n;
};

bytes content(const string& s) {
  if (!s.text || s.len < 1) return {"", 0};
  return {s.text, s.len - 1};
}

// The text up to its first NUL within the storage: the len or capacity bytes, whichever
// is more. A road name is read with len not counting its NUL (len = n, capacity n + 1),
// so stopping at len - 1 would lose its last letter.
bytes c_text(const string& s) {
  if (!s.text || s.len < 1) return {"", 0};
  const int32_t storage = s.capacity > s.len ? s.capacity : s.len;
  return {s.text, static_cast<int32_t>(strnlen(s.text, static_cast<size_t>(storage)))};
}

// A new string holding n bytes plus a NUL, capacity 2 x len.
string make_string(const char* p, int32_t n) {
  string s;
  s.len = n + 1;
  s.capacity = 2 * s.len;
  s.text = static_cast<char*>(std::malloc(static_cast<size_t>(s.capacity)));
  if (n > 0) std::memcpy(s.text, p, static_cast<size_t>(n));
  s.text[n] = '\0';
  return s;
}

void resize_text(string* s, int32_t capacity) {
  s->text = static_cast<char*>(std::realloc(s->text, static_cast<size_t>(capacity)));
  s->capacity = capacity;
}

// Brings a string without usable text ({none, 0, 0}, or cleared to {none, 1, ...})
// to the valid empty form before it is written.
void ensure_text(string* s) {
  if (!s->text) {
    s->text = static_cast<char*>(std::malloc(2));
    s->capacity = 2;
    s->len = 0;
  }
  if (s->len < 1) {
    if (s->capacity < 1) resize_text(s, 2);
    s->text[0] = '\0';
    s->len = 1;
  }
}

// printf into a buffer of exactly the size needed; the length is returned through n.
char* vformat(const char* format, va_list ap, int32_t* n) {
  if (!format) format = "";
  va_list copy;
  va_copy(copy, ap);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    LOGI("string: format failed: %s\n", format);
    *n = 0;
    char* empty = static_cast<char*>(std::malloc(1));
    empty[0] = '\0';
    return empty;
  }
  char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
  std::vsnprintf(buffer, static_cast<size_t>(needed) + 1, format, ap);
  *n = needed;
  return buffer;
}

bool check(const void* p, const char* op) {
  if (p) return true;
  LOGI("%s: null string\n", op);
  return false;
}

// ---- Windows-1254 --------------------------------------------------------------

// Code points of the bytes 0x80 to 0xFF. The page is Latin-1 from 0xA0 on except for
// the six Turkish letters at D0, DD, DE, F0, FD and FE; 0x80 to 0x9F hold punctuation
// and a few letters. Bytes the page leaves undefined become U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kWin1254High[128] = {
    0x20AC, kReplacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kReplacement, kReplacement, kReplacement,  // 88
    kReplacement, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kReplacement, kReplacement, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x011E, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0130, 0x015E, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x011F, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0131, 0x015F, 0x00FF,  // F8
};

// All code points of the page lie below U+10000: two or three UTF-8 bytes.
void add_utf8(string* s, char32_t cp) {
  if (cp < 0x800) {
    _string_add_char(s, static_cast<char>(0xC0 | (cp >> 6)));
  } else {
    _string_add_char(s, static_cast<char>(0xE0 | (cp >> 12)));
    _string_add_char(s, static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
  }
  _string_add_char(s, static_cast<char>(0x80 | (cp & 0x3F)));
}

}  // namespace

// ---- string --------------------------------------------------------------------

extern "C" string _string_big_alloc(string* s, const char* text) {
  if (!text) text = "";
  const string r = make_string(text, static_cast<int32_t>(std::strlen(text)));
  if (s) *s = r;
  return r;
}

extern "C" string _string_new(string* s, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  int32_t n = 0;
  char* formatted = vformat(format, ap, &n);
  va_end(ap);
  const string r = make_string(formatted, n);
  std::free(formatted);
  if (s) *s = r;
  return r;
}

extern "C" void _string_renew(string* s, const char* format, ...) {
  if (!check(s, "_string_renew")) return;
  va_list ap;
  va_start(ap, format);
  int32_t m = 0;
  char* formatted = vformat(format, ap, &m);
  va_end(ap);
  const int32_t n = m + 1;
  // A shorter text keeps the storage.
  if (!s->text || n >= s->len || n > s->capacity) resize_text(s, 2 * n);
  std::memcpy(s->text, formatted, static_cast<size_t>(n));
  s->len = n;
  std::free(formatted);
}

extern "C" string _string_copy(string* s, string source) {
  const bytes b = c_text(source);
  const string r = make_string(b.p, b.n);
  if (s) *s = r;
  return r;
}

// Appends all of the other string's len bytes (its NUL included) over the own NUL.
extern "C" void _string_merge(string* s, string other) {
  if (!check(s, "_string_merge")) return;
  if (!other.text || other.len < 1) return;
  const bool same = other.text == s->text;
  ensure_text(s);
  const int32_t new_len = s->len + other.len - 1;
  if (new_len >= s->capacity) resize_text(s, 2 * new_len);
  // Merging a string into itself: its text may just have moved.
  const char* from = same ? s->text : other.text;
  std::memmove(s->text + s->len - 1, from, static_cast<size_t>(other.len));
  s->len = new_len;
}

extern "C" void _string_append(string* s, const char* format, ...) {
  if (!check(s, "_string_append")) return;
  va_list ap;
  va_start(ap, format);
  int32_t m = 0;
  char* formatted = vformat(format, ap, &m);
  va_end(ap);
  ensure_text(s);
  const int32_t old_len = s->len;
  if (old_len - 1 + m >= s->capacity) {
    const int32_t grown = 2 * (old_len - 1 + m);
    resize_text(s, grown > old_len + m ? grown : old_len + m);
  }
  std::memcpy(s->text + old_len - 1, formatted, static_cast<size_t>(m) + 1);
  s->len = old_len + m;
  std::free(formatted);
}

extern "C" void _string_add_char(string* s, char c) {
  if (!check(s, "_string_add_char")) return;
  ensure_text(s);
  if (s->len >= s->capacity) resize_text(s, 2 * s->len);
  s->text[s->len - 1] = c;
  s->text[s->len] = '\0';
  s->len++;
}

extern "C" string _string_convert_win1254_to_utf8(string* out, string source) {
  string r;
  _string_new(&r, "%s", "");
  if (source.text && source.len >= 1) {
    const bytes b = c_text(source);
    for (int32_t i = 0; i < b.n; i++) {
      const unsigned char c = static_cast<unsigned char>(b.p[i]);
      if (c < 0x80)
        _string_add_char(&r, static_cast<char>(c));
      else
        add_utf8(&r, win1254::codepoint_of(c));
    }
    // The second NUL, counted by len.
    _string_add_char(&r, '\0');
  }
  if (out) *out = r;
  return r;
}

extern "C" void _string_print(string s) {
  const bytes b = c_text(s);
  LOGI("%.*s\n", b.n, b.p);
}

extern "C" void _string_printWin1254(string s) {
  if (s.len == 0) return;
  string utf8 = _string_convert_win1254_to_utf8(nullptr, s);
  LOGI("%s", utf8.text);
  std::free(utf8.text);
}

// Every start position is tried, so an occurrence that begins inside a broken partial
// match is found too ("ab" in "aab", "aab" in "aaab"). An empty pattern is found in
// every non-empty text but not in the empty string.
extern "C" int32_t _string_contains(string s, const char* pattern) {
  if (!pattern) pattern = "";
  const bytes b = content(s);
  const int32_t m = static_cast<int32_t>(std::strlen(pattern));
  if (m > b.n + 1) return 0;
  if (m == 0) return b.n > 0 ? 1 : 0;
  for (int32_t i = 0; i + m <= b.n; i++)
    if (std::memcmp(b.p + i, pattern, static_cast<size_t>(m)) == 0) return 1;
  return 0;
}

extern "C" int32_t _string_starts_with(string s, const char* pattern) {
  if (!pattern) pattern = "";
  const bytes b = content(s);
  const size_t m = std::strlen(pattern);
  if (m > static_cast<size_t>(b.n)) return 0;
  return std::memcmp(b.p, pattern, m) == 0 ? 1 : 0;
}

extern "C" int32_t _string_ends_with(string s, const char* pattern) {
  if (!pattern) pattern = "";
  const bytes b = content(s);
  const size_t m = std::strlen(pattern);
  if (m > static_cast<size_t>(b.n)) return 0;
  return std::memcmp(b.p + b.n - m, pattern, m) == 0 ? 1 : 0;
}

extern "C" stringlist _string_split(stringlist* out, string s, char delimiter) {
  stringlist pieces = _stringlist_new(nullptr);
  string word = _string_new(nullptr, "%s", "");
  const bytes b = content(s);
  // Positions 0 to len - 1: the last one (the NUL) ends the final piece.
  for (int32_t i = 0; i <= b.n; i++) {
    const char c = i < b.n ? b.p[i] : '\0';
    if (c == delimiter || i == b.n) {
      if (word.len != 1) {
        _stringlist_add(&pieces, _string_copy(nullptr, word));
        word.text[0] = '\0';
        word.len = 1;
      }
    } else {
      _string_add_char(&word, c);
    }
  }
  std::free(word.text);
  if (out) *out = pieces;
  return pieces;
}

extern "C" void _string_clr(string* s) {
  if (!check(s, "_string_clr")) return;
  ensure_text(s);
  s->text[0] = '\0';
  s->len = 1;
}

extern "C" void _string_remove_char(string* s, char c) {
  if (!check(s, "_string_remove_char")) return;
  if (c == '\0' || !s->text || s->len < 1) return;
  int32_t kept = 0;
  for (int32_t i = 0; i < s->len; i++)
    if (s->text[i] != c) s->text[kept++] = s->text[i];
  s->len = kept;
}

extern "C" int32_t _string_equals(string s, const char* text) {
  if (!text) text = "";
  const bytes b = content(s);
  const size_t n = std::strlen(text);
  if (static_cast<size_t>(b.n) != n) return 0;
  return std::memcmp(b.p, text, n) == 0 ? 1 : 0;
}

constinit const string_module str = {
    _string_big_alloc, _string_new,          _string_renew,       _string_copy,
    _string_merge,     _string_append,       _string_add_char,    _string_convert_win1254_to_utf8,
    _string_print,     _string_printWin1254, _string_contains,    _string_starts_with,
    _string_ends_with, _string_split,        _string_clr,         _string_remove_char,
    _string_equals,
};

// ---- Windows-1254 code page ------------------------------------------------------

namespace win1254 {

char32_t codepoint_of(uint8_t byte) { return byte < 0x80 ? byte : kWin1254High[byte - 0x80]; }

int byte_of(char32_t codepoint) {
  if (codepoint < 0x80) return static_cast<int>(codepoint);
  if (codepoint == kReplacement) return -1;  // stands for the undefined bytes
  for (int b = 0; b < 128; b++)
    if (kWin1254High[b] == codepoint) return 0x80 + b;
  return -1;
}

}  // namespace win1254

// ---- stringlist ----------------------------------------------------------------

extern "C" stringlist _stringlist_new(stringlist* l) { return listops::make(l); }
extern "C" void _stringlist_add(stringlist* l, string s) { listops::add(l, s); }

extern "C" void _stringlist_free(stringlist* l) {
  if (!l) return;
  for (int32_t i = 0; i < l->used && l->array; i++) std::free(l->array[i].text);
  listops::release(l);
}

extern "C" void _stringlist_print(stringlist l) {
  for (int32_t i = 0; i < l.used && l.array; i++) _string_print(l.array[i]);
}

constinit const stringlist_module strl = {_stringlist_new, _stringlist_add, _stringlist_free, _stringlist_print};
