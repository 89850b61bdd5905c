/*
 * Works out which background tiles a set of areas and views needs, then draws each one and writes
 * it as a JPEG. mg_tiles_for maps metres to columns and rows with mg_tile_of and gathers the
 * results in an ordered set. mg_write_tiles loads the font and makes the folders first, then
 * starts workers that take tile indices from a shared atomic counter; each worker draws on its own
 * canvas, and they share the font, the stop flag and the error text.
 */
#include "tools/mapgen/tiles.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include <stb_image_write.h>

#include "tools/mapgen/draw.h"
#include "tools/mapgen/text1254.h"

namespace {

constexpr double kHalfWorld = 20037508.342789244;

mg_rgba zoom_tint(int z) {
  // A light land colour, a touch warmer or cooler by zoom so neighbouring zooms differ.
  static const int tints[4][3] = {{242, 239, 233}, {238, 240, 230}, {243, 237, 228}, {236, 238, 234}};
  const int* t = tints[z % 4];
  return mg_rgb(t[0], t[1], t[2]);
}

void draw_tile(mg_canvas* cv, const mg_font& font, const mg_tile& t) {
  *cv = mg_canvas_make(256, 256, zoom_tint(t.z));
  const mg_rgba grid = mg_rgb(214, 208, 196), edge = mg_rgb(170, 160, 146), ink = mg_rgb(60, 60, 70);
  for (int k = 32; k < 256; k += 32) {
    mg_fill_rect(cv, k, 0, k + 1, 256, grid);
    mg_fill_rect(cv, 0, k, 256, k + 1, grid);
  }
  // The tile's own edges: top and left darker, so the north-west corner is obvious.
  mg_fill_rect(cv, 0, 0, 256, 2, edge);
  mg_fill_rect(cv, 0, 0, 2, 256, edge);
  mg_fill_rect(cv, 0, 255, 256, 256, grid);
  mg_fill_rect(cv, 255, 0, 256, 256, grid);
  // North arrow at the top.
  mg_fill_polygon(cv, {128, 8, 138, 30, 128, 25, 118, 30}, ink);
  mg_text(cv, font, 16, 123, 46, U"N", ink);
  // z/x/y in the middle.
  std::u32string caption = U"z / x / y";
  std::u32string id = mg_utf32(std::to_string(t.z) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y));
  // The id shrinks a step at a time from 24 until it fits 236 of the 256 pixels, but stops at 10
  // even when it is still wider.
  float size = 24;
  while (size > 10 && mg_text_width(font, size, id) > 236) size -= 1;
  float wc = mg_text_width(font, 14, caption), wi = mg_text_width(font, size, id);
  mg_text(cv, font, 14, 128 - wc / 2, 112, caption, edge);
  mg_text(cv, font, size, 128 - wi / 2, 144, id, ink);
  // Corner marks: "x,y" at the north-west, its opposite at the south-east.
  mg_text(cv, font, 11, 6, 16, mg_utf32("NW"), edge);
  mg_text(cv, font, 11, 230, 250, mg_utf32("SE"), edge);
}

}  // namespace

void mg_tile_of(double x, double y, int z, int* column, int* row) {
  // At zoom 3 the world is 8 tiles wide, so a tile spans about 5,009,377 m. Rows grow southwards,
  // hence the subtraction from the northern edge. The result is not clamped here; mg_tiles_for
  // does that.
  double size = 2 * kHalfWorld / std::ldexp(1.0, z);
  *column = static_cast<int>(std::floor((x + kHalfWorld) / size));
  *row = static_cast<int>(std::floor((kHalfWorld - y) / size));
}

std::vector<mg_tile> mg_tiles_for(const std::vector<std::pair<int, mapwriter::ibox>>& areas,
                                  const std::vector<mapwriter::ipoint>& views) {
  std::set<std::tuple<int, int, int>> set;
  for (const auto& [maxZoom, b] : areas)
    for (int z = MG_TILE_MIN_ZOOM; z <= std::min(maxZoom, MG_TILE_MAX_ZOOM); ++z) {
      int x0, y0, x1, y1;
      mg_tile_of(b.minx, b.maxy, z, &x0, &y0);  // north-west corner: smallest row
      mg_tile_of(b.maxx, b.miny, z, &x1, &y1);
      int last = (1 << z) - 1;
      for (int x = std::max(0, x0 - 2); x <= std::min(last, x1 + 2); ++x)
        for (int y = std::max(0, y0 - 2); y <= std::min(last, y1 + 2); ++y) set.insert({z, x, y});
    }
  for (const mapwriter::ipoint& v : views)
    for (int z = MG_TILE_MIN_ZOOM; z <= MG_TILE_MAX_ZOOM; ++z) {
      int col, row, last = (1 << z) - 1;
      mg_tile_of(v.x, v.y, z, &col, &row);
      // Ten columns from col - 5 to col + 4 put the view's own tile at index 5; near the world's
      // edge the clamp leaves fewer.
      for (int x = std::max(0, col - 5); x <= std::min(last, col + 4); ++x)
        for (int y = std::max(0, row - 5); y <= std::min(last, row + 4); ++y) set.insert({z, x, y});
    }
  std::vector<mg_tile> out;
  for (const auto& [z, x, y] : set) out.push_back({z, x, y});
  return out;
}

bool mg_write_tiles(const std::string& dir, const std::vector<mg_tile>& tiles, int threads, std::string* error) {
  mg_font font;
  if (!mg_font_load(&font, MG_FONT_REGULAR)) {
    *error = std::string("cannot load the font ") + MG_FONT_REGULAR;
    return false;
  }
  // Folders first, on this thread.
  std::set<std::pair<int, int>> columns;
  // One folder for each zoom and column, made before the workers start so that the paths they
  // write to already exist.
  for (const mg_tile& t : tiles) columns.insert({t.z, t.x});
  std::error_code ec;
  for (const auto& [z, x] : columns) {
    std::filesystem::create_directories(dir + "/tile/" + std::to_string(z) + "/" + std::to_string(x), ec);
    if (ec) {
      *error = "cannot create the tile folders under " + dir + ": " + ec.message();
      return false;
    }
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  auto work = [&]() {
    mg_canvas cv;
    for (;;) {
      size_t i = next.fetch_add(1);
      if (i >= tiles.size() || failed) return;
      const mg_tile& t = tiles[i];
      draw_tile(&cv, font, t);
      std::vector<uint8_t> rgb = mg_canvas_bytes(cv, 3);
      std::string path = dir + "/tile/" + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" + std::to_string(t.y) + ".jpg";
      if (!stbi_write_jpg(path.c_str(), 256, 256, 3, rgb.data(), 80)) {
        // Several workers may fail at once; the lock keeps their writes to the string apart, and
        // the last message stays. The others see the flag when they next claim a tile.
        std::lock_guard<std::mutex> g(errorLock);
        *error = "cannot write " + path;
        failed = true;
        return;
      }
    }
  };
  std::vector<std::thread> pool;
  // At least one worker runs even for a count of zero or less.
  for (int k = 0; k < std::max(1, threads); ++k) pool.emplace_back(work);
  for (std::thread& th : pool) th.join();
  return !failed;
}
