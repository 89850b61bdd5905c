#include "view/atlas.h"

extern "C" void loadAtlas(string) {}

extern "C" void loadFontAtlas(string) {}
