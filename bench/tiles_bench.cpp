// Raster tiles: one reader job of a whole 10 x 10 block (100 JPEG files of 256 x 256
// decoded into the slots), run directly on the benchmark thread; the slots are emptied
// between jobs (not timed), so every job reads all 100 files.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/str.h"
#include "view/layer_setup.h"
#include "view/tiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kZ = 12, kX0 = 2400, kY0 = 1500;

// The block, written once into the build folder: textured tiles, so that decoding
// costs what a real map tile costs.
std::string writeBlock() {
  const fs::path dir = fs::path(KARVON_BUILD_DIR) / "bench-tiles";
  std::vector<unsigned char> px(256 * 256 * 3);
  for (int x = kX0; x < kX0 + 10; ++x)
    for (int y = kY0; y < kY0 + 10; ++y) {
      const fs::path p = dir / "tile" / std::to_string(kZ) / std::to_string(x) / (std::to_string(y) + ".jpg");
      if (fs::exists(p)) continue;
      for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
          unsigned char* q = &px[(r * 256 + c) * 3];
          q[0] = static_cast<unsigned char>((c * 7 + x * 13) ^ r);
          q[1] = static_cast<unsigned char>((r * 5 + y * 11) ^ c);
          q[2] = static_cast<unsigned char>((r + c) / 2);
        }
      fs::create_directories(p.parent_path());
      stbi_write_jpg(p.c_str(), 256, 256, 3, px.data(), 85);
    }
  return dir.string() + "/";
}

void useFolder(const char* name) {
  string s;
  _string_new(&s, "%s", name);
  setTileFolderName(s);
  std::free(s.text);
}

void BM_TileJobOf100Tiles(benchmark::State& state) {
  initializeGraphicLayers();
  setTileFolders(writeBlock().c_str(), "tile");
  tileHost = {[] { return 1; }, [] {}, [] {}};
  const tilerequest r = {kX0, kY0, kZ, 10, 10};
  int64_t tiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    useFolder("tile");  // empties every slot
    state.ResumeTiming();
    ThreadAssignTiles(&r);
    state.PauseTiming();
    for (const tile& s : loadedTiles) tiles += !s.free;
    state.ResumeTiming();
  }
  if (tiles != 100 * static_cast<int64_t>(state.iterations())) state.SkipWithError("not every tile was read");
  state.counters["tiles/s"] = benchmark::Counter(static_cast<double>(tiles), benchmark::Counter::kIsRate);
  useFolder("tile");
}
BENCHMARK(BM_TileJobOf100Tiles)->Unit(benchmark::kMillisecond);

}  // namespace
