// Readable names for the cases of parameterised tests, made from the texts the cases
// hold, so that ctest lists behaviours ("QueryTable.../inonu_utf8_dotless_i") rather
// than byte dumps of the parameter.
#pragma once

#include <cstdio>
#include <string>

namespace testkit {

namespace case_names_detail {

// The Latin base letter of a Turkish (or circumflexed) letter, or 0.
inline char base_letter(unsigned cp) {
  switch (cp) {
    case 0xC7: return 'C';
    case 0xE7: return 'c';
    case 0x11E: return 'G';
    case 0x11F: return 'g';
    case 0x130: return 'I';
    case 0x131: return 'i';
    case 0xD6: return 'O';
    case 0xF6: return 'o';
    case 0x15E: return 'S';
    case 0x15F: return 's';
    case 0xDC: return 'U';
    case 0xFC: return 'u';
    case 0xC2: return 'A';
    case 0xE2: return 'a';
    case 0xCE: return 'I';
    case 0xEE: return 'i';
    case 0xDB: return 'U';
    case 0xFB: return 'u';
    default: return 0;
  }
}

// The code point of a Windows-1254 letter byte, or 0 for bytes the names spell as xHH.
inline unsigned cp1254_letter(unsigned char b) {
  switch (b) {
    case 0xD0: return 0x11E;
    case 0xF0: return 0x11F;
    case 0xDD: return 0x130;
    case 0xFD: return 0x131;
    case 0xDE: return 0x15E;
    case 0xFE: return 0x15F;
    case 0x80: return 0x20AC;
    default: return base_letter(b) ? b : 0;
  }
}

// Length of the well-formed UTF-8 sequence at s[i] (2 to 4 bytes) and its code point, or 0.
inline size_t utf8_sequence(const std::string& s, size_t i, unsigned* cp) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  unsigned v = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    v = v << 6 | (c & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF))) return 0;
  *cp = v;
  return n;
}

}  // namespace case_names_detail

// An identifier for a text in UTF-8, Windows-1254 or a mix: ASCII letters and digits as
// they are, Turkish letters as their Latin base letter, the euro sign as "euro", other
// characters as uXXXX and stray bytes as xHH (each a word of its own), and every run of
// anything else as one '_'. Suffixes say what the letters alone do not show: _utf8,
// _cp1254, _dotless_i, _combining_dot. An empty text is "empty", one of spaces "blank".
inline std::string readable_name(const std::string& text) {
  using namespace case_names_detail;
  std::string out;
  bool gap = false, utf8 = false, cp1254 = false, dotless = false, combining = false;
  auto letter = [&](char c) {
    if (gap && !out.empty()) out += '_';
    gap = false;
    out += c;
  };
  auto word = [&](const std::string& w) {
    if (!out.empty()) out += '_';
    out += w;
    gap = true;
  };
  auto character = [&](unsigned cp) {
    char buf[16];
    if (cp == 0x131) dotless = true;
    if (cp == 0x307) {
      combining = true;
    } else if (char b = base_letter(cp)) {
      letter(b);
    } else if (cp == 0x20AC) {
      word("euro");
    } else {
      std::snprintf(buf, sizeof buf, "u%04X", cp);
      word(buf);
    }
  };
  for (size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    unsigned cp = 0;
    if (b < 0x80) {
      if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) letter(static_cast<char>(b));
      else gap = true;
      ++i;
    } else if (size_t n = utf8_sequence(text, i, &cp)) {
      utf8 = true;
      character(cp);
      i += n;
    } else if ((cp = cp1254_letter(b)) != 0) {
      cp1254 = true;
      character(cp);
      ++i;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "x%02X", b);
      word(buf);
      ++i;
    }
  }
  if (out.empty()) out = text.empty() ? "empty" : "blank";
  if (utf8) out += "_utf8";
  if (cp1254) out += "_cp1254";
  if (dotless) out += "_dotless_i";
  if (combining) out += "_combining_dot";
  return out;
}

}  // namespace testkit
