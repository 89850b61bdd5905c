// The sprite atlas ("k.tc" with its 512x512 image "k.png") and the glyph atlas ("o11.fc"
// with its 256x256 image "o11.png") of a data folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int MG_SPRITE_ATLAS_SIZE = 512;
inline constexpr int MG_GLYPH_ATLAS_SIZE = 256;
inline constexpr const char* MG_SPRITE_IMAGE = "k.png";
inline constexpr const char* MG_GLYPH_IMAGE = "o11.png";

// Sprite indices the engine draws.
inline constexpr int MG_SPRITE_POI_BASE = 50;  // + category
inline constexpr int MG_SPRITE_CAP_LEVEL0 = 100;
inline constexpr int MG_SPRITE_CAP_LEVEL12 = 101;
inline constexpr int MG_SPRITE_CAP_LEVEL345 = 103;
inline constexpr int MG_SPRITE_CAP_LEVEL67 = 104;
inline constexpr int MG_SPRITE_GPS = 106;
inline constexpr int MG_SPRITE_ROUTE_CAP = 108;
inline constexpr int MG_SPRITE_START = 125;
inline constexpr int MG_SPRITE_DESTINATION = 126;
inline constexpr int MG_GENERIC_MARKERS = 16;  // sprites 0..15: plain pins for host markers

// One record of "k.tc" (all little-endian uint16).
struct mg_sprite_record {
  int index, x, y, w, h;
};

// One record of "o11.fc": the offsets are signed and stored + 32768.
struct mg_glyph_record {
  int code, xoff, yoff, adv, w, h, x, y;
};

struct mg_atlas_summary {
  std::vector<mg_sprite_record> sprites;
  std::vector<mg_glyph_record> glyphs;
  float glyph_pixel_height = 0;
};

// Draws both atlases and writes the four files into `dir`. False with a message on failure.
bool mg_write_atlases(const std::string& dir, mg_atlas_summary* out, std::string* error);
