#include "view/atlas.h"

bitmap bitmaps[ATLAS_ENTRIES];
glyph glyphs[ATLAS_ENTRIES];

extern "C" void loadAtlas(string) {}

extern "C" void loadFontAtlas(string) {}
