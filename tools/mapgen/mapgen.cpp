// mapgen: writes a complete data folder.
//
//   mapgen [--seed S] [--no-tiles] OUT_DIR            the sample province
//   mapgen --blocks N [--seed S] [--no-tiles] OUT_DIR  a province of N x N city blocks
//   mapgen --help                                      the usage
//
// The folder gets the fourteen map files, "k.tc" and "o11.fc" with their images
// "k.png" and "o11.png", the raster tiles under "tile/", "summary.txt" (the summary
// printed at the end) and, for the sample, "notes.txt" (where its features are).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "tools/mapgen/atlas.h"
#include "tools/mapgen/layouts.h"
#include "tools/mapgen/model.h"
#include "tools/mapgen/tiles.h"

namespace {

// Fits a signed 64-bit value, so strtoll can read it, the range test can compare it and %lld can
// print it.
constexpr long long kMaxSeed = 1ll << 62;

// The defaults describe a run with no options. blocks = 0 stands for the sample province, which
// works because parse accepts only 1 to 600 for --blocks.
struct args {
  int blocks = 0;
  uint64_t seed = 1;
  bool tiles = true;
  bool help = false;
  std::string out;
};

void usage(FILE* to) {
  std::fprintf(to,
               "usage: mapgen [--blocks N] [--seed S] [--no-tiles] OUT_DIR\n"
               "  without --blocks: the sample province (Ankara and Kirikkale)\n"
               "  --blocks N: a province of N x N city blocks (1..600)\n"
               "  --seed S: the random seed (0..%lld, default 1)\n"
               "  --no-tiles: no raster tiles under OUT_DIR/tile (the slowest part)\n"
               "  --help: this text\n",
               kMaxSeed);
}

// Fills *a from the command line; on a bad argument returns false with *error naming it
// and saying why.
bool parse(int argc, char** argv, args* a, std::string* error) {
  // Options and the folder may come in any order, and a repeated option overwrites the earlier
  // value.
  for (int i = 1; i < argc; ++i) {
    const std::string s = argv[i];
    // Reads the value after the current option and moves i past it, so the loop does not take it
    // for the folder. The next argument is used whatever it looks like: "--seed --help" fails with
    // "--help" reported as not a number.
    auto number = [&](long long lo, long long hi, long long* v) {
      if (i + 1 >= argc) {
        *error = s + " needs a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      const char* text = argv[++i];
      char* end = nullptr;
      // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
      // reject a good number.
      errno = 0;
      long long x = std::strtoll(text, &end, 10);
      // Three kinds of bad text are caught: no digits at all, something left over as in "12x", and
      // a value too large for long long, before the range itself is checked.
      if (end == text || *end || errno == ERANGE || x < lo || x > hi) {
        *error = s + " " + text + ": not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
        return false;
      }
      *v = x;
      return true;
    };
    long long v = 0;
    if (s == "--help" || s == "-h") {
      // Parsing ends here, so --help needs no folder and later arguments are not looked at, though
      // an error before it still wins.
      a->help = true;
      return true;
    } else if (s == "--blocks") {
      if (!number(1, 600, &v)) return false;
      a->blocks = static_cast<int>(v);
    } else if (s == "--seed") {
      if (!number(0, kMaxSeed, &v)) return false;
      a->seed = static_cast<uint64_t>(v);
    } else if (s == "--no-tiles") {
      a->tiles = false;
    } else if (!s.empty() && s[0] == '-') {
      *error = "unknown option " + s;
      return false;
    } else if (s.empty()) {
      *error = "an empty output folder name";
      return false;
    } else if (a->out.empty()) {
      a->out = s;
    } else {
      *error = "a second output folder " + s + " (the first is " + a->out + ")";
      return false;
    }
  }
  // An empty string marks the folder as not yet given, which is why an empty name is refused
  // above.
  if (a->out.empty()) {
    *error = "no output folder given";
    return false;
  }
  return true;
}

// Uses the steady clock, so a change of the system time during a run cannot distort the figures.
double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

// Runs the stages in a fixed order: layout, check, derived data, map files, atlases, tiles,
// summary and notes. Each works on what the earlier ones left in the model or the folder, and the
// first failure ends the run, leaving files already written in place. The exit code is 0 for
// success or help, 1 for a failed stage and 2 for bad arguments.
int main(int argc, char** argv) {
  args a;
  std::string bad;
  if (!parse(argc, argv, &a, &bad)) {
    std::fprintf(stderr, "mapgen: %s\n", bad.c_str());
    usage(stderr);
    return 2;
  }
  if (a.help) {
    usage(stdout);
    return 0;
  }
  auto t0 = std::chrono::steady_clock::now();
  std::error_code ec;
  // With an error_code this reports failure instead of throwing; a folder that already exists is
  // not an error.
  std::filesystem::create_directories(a.out, ec);
  if (ec) {
    std::fprintf(stderr, "mapgen: cannot create %s: %s\n", a.out.c_str(), ec.message().c_str());
    return 1;
  }

  mg_model m;
  std::string error;
  if (a.blocks) {
    std::printf("mapgen: %d x %d city blocks, seed %llu\n", a.blocks, a.blocks, static_cast<unsigned long long>(a.seed));
    if (!mg_build_blocks(&m, a.blocks, a.seed, &error)) {
      std::fprintf(stderr, "mapgen: %s\n", error.c_str());
      return 1;
    }
  } else {
    std::printf("mapgen: the sample province, seed %llu\n", static_cast<unsigned long long>(a.seed));
    if (!mg_build_sample(&m, a.seed, &error)) {
      std::fprintf(stderr, "mapgen: %s\n", error.c_str());
      return 1;
    }
  }
  std::printf("mapgen: layout done in %.2f s (%zu roads, %zu nodes)\n", seconds_since(t0), m.in.roads.size(),
              m.in.nodes.size());
  // Flushed so that progress shows before the next long stage even when the output goes to a pipe
  // or file.
  std::fflush(stdout);
  // Comes before mg_derive and the writer, so a layout that breaks the limits stops before any map
  // file is written.
  if (!mg_check(m, &error)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  mg_derive(&m);

  mapwriter::options opt;
  mapwriter::result res;
  if (!mapwriter::writeDataFolder(m.in, a.out, opt, &res, &error)) {
    std::fprintf(stderr, "mapgen: writing the map files: %s\n", error.c_str());
    return 1;
  }
  std::printf("mapgen: map files written in %.2f s\n", seconds_since(t0));
  std::fflush(stdout);

  mg_atlas_summary atlas;
  if (!mg_write_atlases(a.out, &atlas, &error)) {
    std::fprintf(stderr, "mapgen: %s\n", error.c_str());
    return 1;
  }
  // Stays 0 with --no-tiles, and the summary then reports 0 tiles.
  size_t tileCount = 0;
  if (a.tiles) {
    std::vector<mg_tile> tiles = mg_tiles_for(m.tileAreas, m.tileViews);
    unsigned hw = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown, and then 4 threads are used; a
    // machine with 16 gets 8.
    if (!mg_write_tiles(a.out, tiles, static_cast<int>(hw ? std::min(hw, 8u) : 4u), &error)) {
      std::fprintf(stderr, "mapgen: %s\n", error.c_str());
      return 1;
    }
    tileCount = tiles.size();
  }
  std::printf("mapgen: atlases and %zu tiles written in %.2f s\n", tileCount, seconds_since(t0));

  // The summary, printed and kept beside the files.
  std::set<int> categories;
  // The set counts distinct categories: POIs of categories 5, 5 and 9 give 2.
  for (const mapwriter::poi& p : m.in.pois) categories.insert(p.category);
  int32_t maxUnit = 0;
  // The summary's unit records run from id 0 to the highest id, so ids 1, 2 and 81 give 82 records
  // but 3 units.
  for (const mapwriter::unit& u : m.in.units) maxUnit = std::max(maxUnit, u.id);
  char buf[2048];
  // The arguments must follow the order and types of the format lines. Only numbers are inserted,
  // so the text stays well below the buffer size.
  std::snprintf(buf, sizeof buf,
                "roads %zu\n"
                "nodes %zu\n"
                "links %lld\n"
                "road names %zu\n"
                "poi names %zu\n"
                "unit names %zu\n"
                "pois %zu\n"
                "poi categories %zu\n"
                "buildings %zu\n"
                "regions %zu\n"
                "administrative areas %zu\n"
                "administrative labels %zu\n"
                "units %zu\n"
                "unit records %d\n"
                "restrictions %zu\n"
                "simplified roads %zu\n"
                "extra-simple roads %zu\n"
                "density cells %u\n"
                "sprites %zu\n"
                "glyphs %zu\n"
                "tiles %zu\n",
                res.roadRecords.size(), res.nodes.size(), static_cast<long long>(m.linkCount),
                res.roadNameIndex.size(), res.poiNameIndex.size(), res.unitNameIndex.size(), m.in.pois.size(),
                categories.size(), m.in.buildings.size(), m.in.regions.size(), m.in.orderPolygons.size(),
                m.in.labels.size(), m.in.units.size(), maxUnit + 1, m.in.restrictions.size(), m.in.simpleRoads.size(),
                m.in.extraSimpleRoads.size(), m.in.density.columns * m.in.density.rows, atlas.sprites.size(),
                atlas.glyphs.size(), tileCount);
  // The same buffer goes to the screen and to summary.txt, so the two agree; timings are printed
  // but kept out of the file.
  std::printf("mapgen summary of %s\n%s", a.out.c_str(), buf);
  std::printf("mapgen: done in %.2f s\n", seconds_since(t0));
  FILE* f = std::fopen((a.out + "/summary.txt").c_str(), "w");
  // fputs is reached only when the file opened, and the branch closes the file if just the write
  // failed.
  if (!f || std::fputs(buf, f) < 0) {
    std::fprintf(stderr, "mapgen: cannot write %s/summary.txt\n", a.out.c_str());
    if (f) std::fclose(f);
    return 1;
  }
  std::fclose(f);
  // The file is created only when the layout left notes, so a run without them does not touch a
  // notes.txt already in the folder.
  if (!m.notes.empty()) {
    FILE* n = std::fopen((a.out + "/notes.txt").c_str(), "w");
    if (!n) {
      std::fprintf(stderr, "mapgen: cannot write %s/notes.txt\n", a.out.c_str());
      return 1;
    }
    for (const mg_note& note : m.notes) std::fprintf(n, "%s: %s\n\n", note.key.c_str(), note.text.c_str());
    std::fclose(n);
  }
  return 0;
}
