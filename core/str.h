// Byte strings (`string`, table `str`) and lists of them (`stringlist`, table `strl`).
//
// `len` counts the terminating NUL (an empty string has len 1). The constructors
// `_string_big_alloc`, `_string_new` and `_string_copy` allocate 2 x len bytes. The
// holder owns `text` and releases it with free(). Every operation treats a string
// whose `text` is null, or a null C text, as the empty string. `_string_copy`, the
// Windows-1254 converter and `_string_print` read the text up to its first NUL within
// the storage (len or capacity bytes, whichever is more), so a road name, read with a
// len that does not count its NUL, keeps its last letter. The formatting
// operations format to the size they need; there is no length limit.
//
// Map names are Windows-1254 bytes; `_string_convert_win1254_to_utf8` turns them into
// UTF-8 for Java (the result ends in two NUL bytes, both counted by `len`).
//
// Note: for the empty text write `_string_new(&s, "%s", "")` (an empty format literal
// draws -Wformat-zero-length).
#pragma once

#include <cstdint>

#include "core/values.h"

#define KARVON_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

extern "C" {

// ---- string --------------------------------------------------------------------
string _string_big_alloc(string* s, const char* text);
string _string_new(string* s, const char* format, ...) KARVON_PRINTF(2, 3);
void _string_renew(string* s, const char* format, ...) KARVON_PRINTF(2, 3);
// Copies the text up to its first NUL, never read as a format.
string _string_copy(string* s, string source);
void _string_merge(string* s, string other);
void _string_append(string* s, const char* format, ...) KARVON_PRINTF(2, 3);
void _string_add_char(string* s, char c);
string _string_convert_win1254_to_utf8(string* out, string source);
void _string_print(string s);
void _string_printWin1254(string s);
int32_t _string_contains(string s, const char* pattern);
int32_t _string_starts_with(string s, const char* pattern);
int32_t _string_ends_with(string s, const char* pattern);
// The non-empty pieces between delimiters, as copies owned by the new list.
stringlist _string_split(stringlist* out, string s, char delimiter);
// Empties the string in place: NUL at byte 0, len 1, memory kept.
void _string_clr(string* s);
void _string_remove_char(string* s, char c);
int32_t _string_equals(string s, const char* text);

struct string_module {
  string (*big_alloc)(string* s, const char* text);                        // 0
  string (*new_)(string* s, const char* format, ...) KARVON_PRINTF(2, 3);  // 1
  void (*renew)(string* s, const char* format, ...) KARVON_PRINTF(2, 3);   // 2
  string (*copy)(string* s, string source);                                // 3
  void (*merge)(string* s, string other);                                  // 4
  void (*append)(string* s, const char* format, ...) KARVON_PRINTF(2, 3);  // 5
  void (*add_char)(string* s, char c);                                     // 6
  string (*convert_win1254_to_utf8)(string* out, string source);           // 7
  void (*print)(string s);                                                 // 8
  void (*printWin1254)(string s);                                          // 9
  int32_t (*contains)(string s, const char* pattern);                      // 10
  int32_t (*starts_with)(string s, const char* pattern);                   // 11
  int32_t (*ends_with)(string s, const char* pattern);                     // 12
  stringlist (*split)(stringlist* out, string s, char delimiter);          // 13
  void (*clr)(string* s);                                                  // 14
  void (*remove_char)(string* s, char c);                                  // 15
  int32_t (*equals)(string s, const char* text);                           // 16
};
extern const string_module str;

// ---- stringlist ----------------------------------------------------------------
stringlist _stringlist_new(stringlist* l);
// Stores the record itself: the list takes over its text.
void _stringlist_add(stringlist* l, string s);
// Releases every text in use and the storage; leaves the header {none, 0, 0}.
void _stringlist_free(stringlist* l);
void _stringlist_print(stringlist l);

struct stringlist_module {
  stringlist (*new_)(stringlist* l);       // 0
  void (*add)(stringlist* l, string s);    // 1
  void (*free)(stringlist* l);             // 2
  void (*print)(stringlist l);             // 3
};
extern const stringlist_module strl;

}  // extern "C"

// The Windows-1254 code page, for every converter between it and Unicode.
namespace win1254 {

// The code point of a byte: U+FFFD for the seven bytes the code page leaves undefined
// (81, 8D, 8E, 8F, 90, 9D, 9E).
char32_t codepoint_of(uint8_t byte);

// The byte of a code point, or -1 when the code page lacks it.
int byte_of(char32_t codepoint);

}  // namespace win1254
