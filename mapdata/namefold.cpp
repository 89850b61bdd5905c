// Turkish-letter folding and the folded name order of the name indexes.
#include "mapdata/namefold.h"

extern "C" {

uint8_t foldTurkishByte(uint8_t c) {
  switch (c) {
    case 0xC7: case 0xE7: return 'c';  // C-cedilla
    case 0xD0: case 0xF0: return 'g';  // G-breve
    case 0xD6: case 0xF6: return 'o';  // O-umlaut
    case 0xDC: case 0xFC: return 'u';  // U-umlaut
    case 0xDD: case 0xFD: return 'i';  // dotted capital I, dotless i
    case 0xDE: case 0xFE: return 's';  // S-cedilla
    default: break;
  }
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  return c;
}

void foldTurkishText(char* text, int32_t length) {
  if (text == nullptr) return;
  for (int32_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>(foldTurkishByte(static_cast<uint8_t>(text[i])));
  }
}

int32_t compareFoldedNames(const uint8_t* a, int32_t aLength, const uint8_t* b, int32_t bLength) {
  if (a == nullptr) aLength = 0;
  if (b == nullptr) bLength = 0;
  int32_t n = aLength < bLength ? aLength : bLength;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t x = foldTurkishByte(a[i]);
    uint8_t y = foldTurkishByte(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  return aLength < bLength ? -1 : 1;
}

}  // extern "C"
