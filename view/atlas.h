// Sprite and glyph atlas metrics, read at start-up from "k.tc" and "o11.fc".
#pragma once

#include "core/values.h"

extern "C" {

// Each reads its description file from the data folder (ending in "/") into the sprite
// or glyph table and logs its own line. Both do nothing until the atlases are built.
void loadAtlas(string dataFolder);
void loadFontAtlas(string dataFolder);

}  // extern "C"
