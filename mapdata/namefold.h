// Turkish-letter folding of Windows-1254 names, and the order of the name indexes.
//
// Folding maps the upper- and lower-case forms of c-cedilla, g-breve, o-umlaut,
// u-umlaut, dotted/dotless i and s-cedilla to the ASCII letters c, g, o, u, i, s and
// "A".."Z" to "a".."z"; every other byte is kept. Folding twice changes nothing.
// The name indexes are sorted by folded name in unsigned byte order, a prefix before
// the longer name.
#pragma once

#include <cstdint>

extern "C" {

uint8_t foldTurkishByte(uint8_t c);
// Folds `length` bytes in place.
void foldTurkishText(char* text, int32_t length);
// -1, 0 or 1: the folded bytes of a and b in unsigned order, a prefix first.
int32_t compareFoldedNames(const uint8_t* a, int32_t aLength, const uint8_t* b, int32_t bLength);

}  // extern "C"
