// libFuzzer target for the address search over the sample province's name indexes.
// The input is 16 bytes of parameters (layers, filter level and id, sort mode, the
// point distances are measured from, the kind of query) followed by the query: the
// bytes as they are, or the bytes read as code points and written as UTF-8 the way
// JNI hands texts over (modified UTF-8: surrogates one by one, NUL as C0 80) or as
// plain UTF-8. Whatever the query, the search gives a well-formed list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/list.h"
#include "mapdata/mapfiles.h"
#include "search/address_search.h"
#include "search/index_search.h"

namespace {

uint32_t word(const uint8_t* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

float bits_to_float(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

void put_utf8(std::string* out, uint32_t cp, bool modified) {
  if (modified && cp == 0) {
    *out += '\xC0';
    *out += '\x80';
  } else if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | cp >> 6);
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | cp >> 12);
    *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (modified) {
    // A supplementary character travels as its two surrogates, three bytes each.
    const uint32_t v = cp - 0x10000;
    put_utf8(out, 0xD800 | v >> 10, true);
    put_utf8(out, 0xDC00 | (v & 0x3FF), true);
  } else {
    *out += static_cast<char>(0xF0 | cp >> 18);
    *out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    *out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Letters the names hold, so that random texts still hit the indexes now and then.
constexpr uint32_t kLetters[] = {'a', 'e', 'i', 'k', 'l', 'n', 'r', 's', 't', 'u', ' ', ' ',
                                 0xE7, 0xC7, 0x11F, 0x11E, 0x131, 0x130, 0xF6, 0xD6, 0x15F, 0x15E,
                                 0xFC, 0xDC, 0x307, 0xE2, 0xEE, 0xFB};

// Two bytes a character: the first picks the kind, the second (with the first) the code point.
std::string utf8_query(const uint8_t* p, size_t n, bool modified) {
  std::string out;
  for (size_t i = 0; i + 1 < n; i += 2) {
    const uint32_t u = p[i] | uint32_t{p[i + 1]} << 8;
    uint32_t cp;
    switch (p[i] & 3) {
      case 0: cp = kLetters[p[i + 1] % (sizeof kLetters / sizeof kLetters[0])]; break;
      case 1: cp = 0x20 + p[i + 1] % 0x5F; break;           // printable ASCII
      case 2: cp = u >> 2; break;                             // anywhere below U+4000
      default: cp = (u >> 2) * 67 % 0x110000; break;         // anywhere, surrogates too
    }
    if (!modified && cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;  // not encodable in UTF-8
    put_utf8(&out, cp, modified);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("KARVON_SAMPLE_DIR");
  if (!folder || !*folder) folder = KARVON_FUZZ_SAMPLE_DIR;
  mapfiles::load_for_tests(folder);
  if (numberOfNetworkNameIndexItem <= 0 || numberOfPoiNameIndexItem <= 0) {
    std::fprintf(stderr, "search fuzz: no name indexes in %s (the sample province is built with the project)\n",
                 folder);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 16) return 0;
  const uint8_t* params = data;
  const uint8_t* text = data + 16;
  const size_t n = size - 16;

  // Layers in any order, now and then a code that selects no index.
  intlist layers;
  _intlist_new(&layers);
  constexpr int32_t kLayerCodes[] = {kSearchLayerPois, kSearchLayerRoads, kSearchLayerRoads, kSearchLayerPois,
                                     0, -1, 2, 9};
  for (int k = 0; k < (params[0] & 3); k++) _intlist_add(&layers, kLayerCodes[(params[0] >> (2 + k)) & 7]);
  const bool forced = params[1] & 1;
  const int32_t filterLevel = (static_cast<int8_t>(params[1]) >> 1) % 6;  // -5..5: the four levels and others
  const int32_t filterId = static_cast<int32_t>(word(params + 2)) % 256;
  const int32_t sortMode = static_cast<int8_t>(params[6]) % 3;
  // Any float bits, or within 330 km of the sample's centre.
  const bool anyPoint = params[7] & 1;
  const uint32_t wx = word(params + 8), wy = word(params + 12);
  const float x = anyPoint ? bits_to_float(wx) : 3648504.0f + static_cast<int16_t>(wx) * 10.0f;
  const float y = anyPoint ? bits_to_float(wy) : 4851397.0f + static_cast<int16_t>(wy) * 10.0f;

  std::string query;
  switch (params[7] >> 1 & 3) {
    case 0: query.assign(reinterpret_cast<const char*>(text), n); break;  // raw, NULs and all
    case 1: query = utf8_query(text, n, true); break;
    case 2: query = utf8_query(text, n, false); break;
    default: {
      // Raw bytes up to the first NUL, as a C string would carry them.
      const void* nul = std::memchr(text, 0, n);
      query.assign(reinterpret_cast<const char*>(text), nul ? static_cast<const uint8_t*>(nul) - text : n);
    }
  }
  // The string convention: len counts one NUL after the text.
  string q = {static_cast<char*>(std::malloc(query.size() + 1)), static_cast<int32_t>(query.size() + 1),
              static_cast<int32_t>(query.size() + 1)};
  std::memcpy(q.text, query.data(), query.size());
  q.text[query.size()] = 0;

  addressresultlist r = forced ? twoWordForcedAddressSearch(q, layers, filterLevel, filterId, sortMode, x, y)
                               : twoWordAddressSearch(q, layers, filterLevel, filterId, sortMode, x, y);
  if (tempaddressSearchLimitOverride != 0) std::abort();  // set only while a forced search runs
  if (r.used < 0 || r.used > kMergedResultLimit) std::abort();
  for (int32_t i = 0; i < r.used; i++) {
    const addressresult& a = r.array[i];
    if (a.layer != kSearchLayerRoads && a.layer != kSearchLayerPois) std::abort();
    if (a.name.text == nullptr || a.position < 0) std::abort();
    (void)std::strlen(a.name.text);  // a NUL-terminated name
  }
  // The caller's text is left as it was.
  if (std::memcmp(q.text, query.data(), query.size()) != 0) std::abort();
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
  return 0;
}
