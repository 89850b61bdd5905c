// Turkish-letter folding, byte comparison and the substring test of the address search.
//
// Map names are Windows-1254; a folded name has every Turkish letter replaced by its
// plain Latin letter (ç ğ ı İ ö ş ü and their capitals to c g i i o s u) and A-Z
// lowered. The name indexes are sorted by exactly this folding, so a query must be
// folded the same way before it is compared with them. Queries arrive from Java as
// (modified) UTF-8: `convertQueryToComparable` first turns them into Windows-1254,
// so that a Turkish letter counts as one byte, then folds.
//
// Every length here counts the terminating NUL (the string convention of core/str.h).
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// Folds a Windows-1254 text in place, byte by byte over the whole length. Idempotent.
void convertToComparable(string* s);

// Rewrites a query in place from UTF-8 to Windows-1254: every code point that
// Windows-1254 holds becomes its one byte, a combining dot above (the second half of
// the lower-cased dotted capital I) is dropped, anything else (bytes that are not
// well-formed UTF-8, which is how a Windows-1254 query arrives, and code points
// Windows-1254 lacks) is kept byte for byte. `len` shrinks accordingly.
void convertQueryToWin1254(string* s);

// Letters of a query after `convertQueryToWin1254`: one per byte, except that a code
// point Windows-1254 lacks (kept as its UTF-8 sequence) is one letter too.
int32_t queryLetterCount(string s);

// The query fold: `convertQueryToWin1254`, then `convertToComparable`.
void convertQueryToComparable(string* s);

// Unsigned byte order over the first min(len a, len b) bytes; on a tie the shorter
// text sorts first. 1 when a sorts after b, -1 when before, 0 when equal.
int32_t compare(string a, string b);

// Byte position of the first occurrence of the needle's text (without its NUL) in
// the haystack's text, or -1. An empty needle is never found.
int32_t containsString(string haystack, string needle);

}  // extern "C"
