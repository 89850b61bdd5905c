/*
 * Moves names between UTF-8 and Windows-1254 through Unicode code points: mg_utf32 decodes the
 * bytes, win1254::byte_of looks up each code point, and the first one without a byte ends the
 * conversion, which mg_1254 turns into an abort.
 */
#include "tools/mapgen/text1254.h"

#include <cstdio>
#include <cstdlib>

#include "core/str.h"

uint32_t mg_1254_to_codepoint(uint8_t b) {
  const char32_t cp = win1254::codepoint_of(b);
  return cp == 0xFFFD ? 0 : cp;
}

int mg_codepoint_to_1254(uint32_t cp) { return win1254::byte_of(cp); }

// A sequence mg_utf32 cannot read becomes U+FFFD, which the code page lacks.
bool mg_utf8_to_1254(const std::string& s, std::string* out) {
  out->clear();
  for (char32_t cp : mg_utf32(s)) {
    const int b = win1254::byte_of(cp);
    if (b < 0) return false;
    out->push_back(static_cast<char>(b));
  }
  return true;
}

std::string mg_1254(const std::string& utf8) {
  std::string out;
  if (!mg_utf8_to_1254(utf8, &out)) {
    std::fprintf(stderr, "mapgen: name not representable in Windows-1254: %s\n", utf8.c_str());
    std::abort();
  }
  return out;
}

std::u32string mg_utf32(const std::string& s) {
  std::u32string out;
  size_t i = 0;
  while (i < s.size()) {
    uint8_t c = static_cast<uint8_t>(s[i]);
    size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 9;
    if (extra == 9 || (extra > 0 && i + extra >= s.size())) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = true;
    for (size_t k = 1; k <= extra; ++k) {
      uint8_t d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // A broken sequence gives up its lead byte alone, so the byte that broke it is decoded afresh:
    // C3 41 becomes U+FFFD and then A, while C3 at the very end becomes one U+FFFD through the
    // length test above.
    i += ok ? extra + 1 : 1;
  }
  return out;
}
