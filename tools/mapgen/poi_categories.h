// Point-of-interest categories of the generated data; the POI layer draws category c
// with sprite 50 + c.
#pragma once

struct mg_poi_category {
  const char* name;    // Turkish, UTF-8
  int r, g, b;         // pin colour
  char32_t symbol;     // drawn when the font has it
  const char* letters; // drawn otherwise
};

inline constexpr mg_poi_category MG_POI_CATEGORIES[] = {
    {"Restoran", 226, 110, 32, 0x2668, "R"},
    {"Akaryakıt İstasyonu", 90, 90, 90, 0x26FD, "A"},
    {"Hastane", 214, 40, 40, 0x271A, "H"},
    {"Okul", 245, 170, 0, 0x270E, "O"},
    {"Cami", 0, 128, 110, 0x262A, "C"},
    {"Eczane", 200, 20, 60, 0, "E"},
    {"Banka", 30, 100, 180, 0x20BA, "B"},
    {"Otel", 130, 60, 170, 0, "Ot"},
    {"Otopark", 20, 80, 220, 0, "P"},
    {"Park", 60, 150, 50, 0x2663, "Pa"},
    {"Alışveriş Merkezi", 230, 60, 150, 0, "AVM"},
    {"Polis", 20, 40, 110, 0x2605, "K"},
    {"Otobüs Durağı", 0, 150, 200, 0, "D"},
    {"PTT", 250, 200, 0, 0, "PTT"},
    {"Müze", 150, 100, 60, 0x265C, "M"},
    {"Kafe", 120, 70, 40, 0x2615, "Ka"},
};

inline constexpr int MG_POI_CATEGORY_COUNT = sizeof(MG_POI_CATEGORIES) / sizeof(MG_POI_CATEGORIES[0]);

enum mg_poi_kind {
  POI_RESTORAN = 0,
  POI_AKARYAKIT,
  POI_HASTANE,
  POI_OKUL,
  POI_CAMI,
  POI_ECZANE,
  POI_BANKA,
  POI_OTEL,
  POI_OTOPARK,
  POI_PARK,
  POI_AVM,
  POI_POLIS,
  POI_DURAK,
  POI_PTT,
  POI_MUZE,
  POI_KAFE,
};
