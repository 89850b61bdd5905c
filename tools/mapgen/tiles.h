// Raster background tiles: 256 x 256 JPEG files at "<folder>/tile/<z>/<x>/<y>.jpg" (XYZ,
// rows counted from the north), each showing a light land colour, a grid, a north
// arrow and its own z/x/y so that orientation and position are visible.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapwriter/mapwriter.h"

inline constexpr int MG_TILE_MIN_ZOOM = 3;   // the tile zoom of the widest views
inline constexpr int MG_TILE_MAX_ZOOM = 18;  // the tile zoom of the closest views

struct mg_tile {
  int z, x, y;
};

// Every tile of the areas: area k covers zooms MG_TILE_MIN_ZOOM..areas[k].first, with a
// margin of two tiles; and at every zoom the 10 x 10 block the engine asks for around each
// of the views (the view's tile at block column 5, row 5). Sorted and without repeats.
std::vector<mg_tile> mg_tiles_for(const std::vector<std::pair<int, mapwriter::ibox>>& areas,
                                  const std::vector<mapwriter::ipoint>& views);

// Draws and writes the tiles on `threads` threads. False with a message on failure.
bool mg_write_tiles(const std::string& dir, const std::vector<mg_tile>& tiles, int threads, std::string* error);

// Tile column and row of a point in metres at a zoom.
void mg_tile_of(double x, double y, int z, int* column, int* row);
