// A small RGBA canvas with anti-aliased shapes and TrueType text, enough to draw the
// sprite atlas, the glyph atlas and the raster tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <stb_truetype.h>

struct mg_rgba {
  float r, g, b, a;  // 0..1, straight (not premultiplied)
};

inline mg_rgba mg_rgb(int r, int g, int b, float a = 1.0f) {
  return mg_rgba{r / 255.0f, g / 255.0f, b / 255.0f, a};
}

struct mg_canvas {
  int w = 0;
  int h = 0;
  std::vector<mg_rgba> px;  // row 0 is the top row
};

struct mg_font {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

mg_canvas mg_canvas_make(int w, int h, mg_rgba fill);

// Composites `c` with coverage `cov` (0..1) over pixel (x, y); outside pixels are ignored.
void mg_blend(mg_canvas* cv, int x, int y, mg_rgba c, float cov);

void mg_fill_rect(mg_canvas* cv, int x0, int y0, int x1, int y1, mg_rgba c);  // [x0, x1) x [y0, y1)
void mg_fill_circle(mg_canvas* cv, float cx, float cy, float r, mg_rgba c);
void mg_ring(mg_canvas* cv, float cx, float cy, float r, float width, mg_rgba c);
// A closed polygon (even-odd), 4x4 supersampled. Points are x0, y0, x1, y1, ...
void mg_fill_polygon(mg_canvas* cv, const std::vector<float>& xy, mg_rgba c);
void mg_line(mg_canvas* cv, float x0, float y0, float x1, float y1, float width, mg_rgba c);

bool mg_font_load(mg_font* f, const std::string& path);
// Draws UTF-32 text with its baseline at y, starting at x; returns the advance in pixels.
float mg_text(mg_canvas* cv, const mg_font& f, float pixel_height, float x, float y,
              const std::u32string& text, mg_rgba c);
float mg_text_width(const mg_font& f, float pixel_height, const std::u32string& text);

// 8-bit RGBA (or RGB) rows for the image writers.
std::vector<uint8_t> mg_canvas_bytes(const mg_canvas& cv, int channels);

// The DejaVu fonts of Debian's fonts-dejavu-core.
inline constexpr const char* MG_FONT_REGULAR = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* MG_FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
