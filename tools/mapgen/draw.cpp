/*
 * Draws shapes and text in software onto a canvas of float pixels. The shape and text routines
 * work out how much of a pixel is covered and hand that to mg_blend, which composites it and drops
 * pixels outside the canvas, so drawing may run over the edges. Circles and rings get their
 * coverage from distance, polygons from sampling, and lines are drawn as thin polygons. Text needs
 * a font loaded by mg_font_load first. mg_canvas_bytes turns the finished canvas into 8-bit rows.
 */
#include "tools/mapgen/draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

mg_canvas mg_canvas_make(int w, int h, mg_rgba fill) {
  mg_canvas cv;
  cv.w = w;
  cv.h = h;
  cv.px.assign(static_cast<size_t>(w) * h, fill);
  return cv;
}

void mg_blend(mg_canvas* cv, int x, int y, mg_rgba c, float cov) {
  if (x < 0 || y < 0 || x >= cv->w || y >= cv->h) return;
  float sa = std::clamp(c.a * cov, 0.0f, 1.0f);
  if (sa <= 0.0f) return;
  mg_rgba& d = cv->px[static_cast<size_t>(y) * cv->w + x];
  // Colours are stored unmultiplied, so each is weighted by its alpha and divided by the resulting
  // alpha. Red at 0.5 over opaque white: oa = 0.5 + 1 * 0.5 = 1, and green = (0 * 0.5 + 1 * 1 *
  // 0.5) / 1 = 0.5.
  float oa = sa + d.a * (1.0f - sa);
  if (oa <= 0.0f) {
    d = mg_rgba{0, 0, 0, 0};
    return;
  }
  d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
  d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
  d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
  d.a = oa;
}

void mg_fill_rect(mg_canvas* cv, int x0, int y0, int x1, int y1, mg_rgba c) {
  // Clipping before the loop keeps a rectangle far larger than the canvas from costing more than
  // the visible pixels.
  for (int y = std::max(0, y0); y < std::min(cv->h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(cv->w, x1); ++x) mg_blend(cv, x, y, c, 1.0f);
}

void mg_fill_circle(mg_canvas* cv, float cx, float cy, float r, mg_rgba c) {
  int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
  int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      // Coverage falls from 1 to 0 over one pixel around the edge. With r = 5, a pixel centre at
      // distance 4.5 is full, at 5 half and at 5.5 empty.
      mg_blend(cv, x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f));
    }
}

void mg_ring(mg_canvas* cv, float cx, float cy, float r, float width, mg_rgba c) {
  int x0 = static_cast<int>(std::floor(cx - r - width)), x1 = static_cast<int>(std::ceil(cx + r + width));
  int y0 = static_cast<int>(std::floor(cy - r - width)), y1 = static_cast<int>(std::ceil(cy + r + width));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
      // Here d is the distance from the ring's middle line, so r is the middle radius and not the
      // outer one. With width 2, coverage is full up to d = 0.5, half at d = 1 and zero at d =
      // 1.5.
      mg_blend(cv, x, y, c, std::clamp(width * 0.5f - d + 0.5f, 0.0f, 1.0f));
    }
}

namespace {

bool inside_even_odd(const std::vector<float>& xy, float px, float py) {
  bool in = false;
  size_t n = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    // An edge counts only when its ends lie on different sides of py, which also rules out yi ==
    // yj and so a division by zero.
    if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

}  // namespace

void mg_fill_polygon(mg_canvas* cv, const std::vector<float>& xy, mg_rgba c) {
  if (xy.size() < 6) return;
  float minx = xy[0], maxx = xy[0], miny = xy[1], maxy = xy[1];
  for (size_t i = 0; i < xy.size(); i += 2) {
    minx = std::min(minx, xy[i]);
    maxx = std::max(maxx, xy[i]);
    miny = std::min(miny, xy[i + 1]);
    maxy = std::max(maxy, xy[i + 1]);
  }
  for (int y = static_cast<int>(std::floor(miny)); y <= static_cast<int>(std::ceil(maxy)); ++y)
    for (int x = static_cast<int>(std::floor(minx)); x <= static_cast<int>(std::ceil(maxx)); ++x) {
      int hits = 0;
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 in both directions; 8 hits of 16 give a
      // coverage of 0.5. Each sample walks every edge, so the cost grows with box area times point
      // count.
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
          if (inside_even_odd(xy, x + (sx + 0.5f) / 4.0f, y + (sy + 0.5f) / 4.0f)) ++hits;
      if (hits) mg_blend(cv, x, y, c, hits / 16.0f);
    }
}

void mg_line(mg_canvas* cv, float x0, float y0, float x1, float y1, float width, mg_rgba c) {
  float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
  if (len <= 0.0f) return;
  // (nx, ny) is the normal scaled to half the width. From (0, 0) to (10, 0) with width 2 it is (0,
  // 1), giving a rectangle from y = -1 to y = 1 with square ends that stop at the end points.
  float nx = -dy / len * width * 0.5f, ny = dx / len * width * 0.5f;
  mg_fill_polygon(cv, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny}, c);
}

bool mg_font_load(mg_font* f, const std::string& path) {
  // Cleared first, so that after a failed load the text functions draw nothing and return 0.
  f->ok = false;
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return false;
  std::fseek(fp, 0, SEEK_END);
  long size = std::ftell(fp);
  std::fseek(fp, 0, SEEK_SET);
  if (size <= 0) {
    std::fclose(fp);
    return false;
  }
  f->data.resize(static_cast<size_t>(size));
  size_t got = std::fread(f->data.data(), 1, f->data.size(), fp);
  std::fclose(fp);
  if (got != f->data.size()) return false;
  // stb_truetype keeps a pointer to these bytes and makes no copy, so data must stay unchanged and
  // in place for as long as info is used.
  f->ok = stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0)) != 0;
  return f->ok;
}

float mg_text_width(const mg_font& f, float pixel_height, const std::u32string& text) {
  if (!f.ok) return 0.0f;
  float scale = stbtt_ScaleForPixelHeight(&f.info, pixel_height);
  float w = 0.0f;
  for (char32_t ch : text) {
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, static_cast<int>(ch), &adv, &lsb);
    // Adds the same unrounded advances as mg_text, without kerning, so text can be centred before
    // it is drawn.
    w += adv * scale;
  }
  return w;
}

float mg_text(mg_canvas* cv, const mg_font& f, float pixel_height, float x, float y,
              const std::u32string& text, mg_rgba c) {
  if (!f.ok) return 0.0f;
  float scale = stbtt_ScaleForPixelHeight(&f.info, pixel_height);
  float pen = x;
  for (char32_t ch : text) {
    int cp = static_cast<int>(ch);
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&f.info, cp, &adv, &lsb);
    int bx0, by0, bx1, by1;
    // The fraction of the pen goes to the rasteriser and the whole part to ox: a pen at 10.75
    // gives shift 0.75 and column 10 + bx0. The box and bitmap calls must get the same scale and
    // shift, or the sizes disagree.
    float shift = pen - std::floor(pen);
    stbtt_GetCodepointBitmapBoxSubpixel(&f.info, cp, scale, scale, shift, 0, &bx0, &by0, &bx1, &by1);
    int gw = bx1 - bx0, gh = by1 - by0;
    // A space has an empty box; it draws nothing but still moves the pen.
    if (gw > 0 && gh > 0) {
      std::vector<unsigned char> bmp(static_cast<size_t>(gw) * gh);
      stbtt_MakeCodepointBitmapSubpixel(&f.info, bmp.data(), gw, gh, gw, scale, scale, shift, 0, cp);
      int ox = static_cast<int>(std::floor(pen)) + bx0;
      int oy = static_cast<int>(std::lround(y)) + by0;
      for (int j = 0; j < gh; ++j)
        for (int i = 0; i < gw; ++i) mg_blend(cv, ox + i, oy + j, c, bmp[static_cast<size_t>(j) * gw + i] / 255.0f);
    }
    pen += adv * scale;
  }
  return pen - x;
}

std::vector<uint8_t> mg_canvas_bytes(const mg_canvas& cv, int channels) {
  // channels may be at most 4, the size of v below.
  std::vector<uint8_t> out(static_cast<size_t>(cv.w) * cv.h * channels);
  for (size_t i = 0; i < cv.px.size(); ++i) {
    const mg_rgba& p = cv.px[i];
    float v[4] = {p.r, p.g, p.b, p.a};
    if (channels == 3) {
      // Flatten onto white: tiles have no transparency.
      for (int k = 0; k < 3; ++k) v[k] = v[k] * p.a + (1.0f - p.a);
    }
    for (int k = 0; k < channels; ++k)
      out[i * channels + k] = static_cast<uint8_t>(std::lround(std::clamp(v[k], 0.0f, 1.0f) * 255.0f));
  }
  return out;
}
