// Route quality: how far the beam search (navigate_v4) is from the cheapest route
// that its own model allows (Dijkstra over the same graph, costs, filters and turn
// bans, bench/route_reference.h), on seeded random pairs inside one province of the
// large generated province, at 1, 5, 20 and 50 km. Prints per distance band the
// routes found by each, the share where the beam equals the optimum, the median and
// 95th-percentile cost excess, iterations, peak paths and time per request, then the
// worst pairs of each band (which tests/routing/worst_pairs.txt keeps as regression fixtures).
// Progress lines, a band at a time, come first.
//
//   route_quality [--blocks N] [--pairs K] [--seed S] [--shortest] [--folder DIR]
//                 [--fixtures FILE]
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "bench/route_reference.h"
#include "mapdata/graph.h"
#include "platform/android_log.h"
#include "routing/containers.h"
#include "routing/navigation.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

struct sample {
  double band;
  routepairs::pair p;
  bool beamFound, refFound;
  int64_t beamCost, refCost;
  double excess;  // beam / optimum - 1, when both found
  int32_t iterations, peakPaths;
  double ms, refMs;
};

double percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double pos = q * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(pos);
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - static_cast<double>(lo));
}

void noop() {}

// A progress line, out at once: a run takes minutes, and the first one also generates
// the province.
__attribute__((format(printf, 1, 2))) void progress(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  int blocks = 500, pairs = 40;
  uint64_t seed = 20240611;
  uint8_t fastest = 1;
  std::string folder, fixtures;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--blocks") blocks = std::atoi(value().c_str());
    else if (a == "--pairs") pairs = std::atoi(value().c_str());
    else if (a == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--shortest") fastest = 0;
    else if (a == "--folder") folder = value();
    else if (a == "--fixtures") fixtures = value();
    else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (folder.empty()) {
    if (const char* env = std::getenv("KARVON_ROUTE_PROVINCE"); env && *env) folder = env;
    else folder = routepairs::generated_folder(KARVON_BUILD_DIR, blocks);
    if (!routepairs::file_exists(folder + "/densitymap"))
      progress("route quality: generating the %d-block province in %s with mapgen (minutes for a large one)\n", blocks,
               folder.c_str());
    if (!routepairs::ensure_province(KARVON_MAPGEN, folder, blocks)) {
      std::fprintf(stderr, "no province at %s (mapgen failed or missing)\n", folder.c_str());
      return 1;
    }
  }
  // The engine's log lines would drown the table.
  const double loadStart = now_ms();
  progress("route quality: loading %s\n", folder.c_str());
  routepairs::load_for_routing(folder);
  progress("route quality: loaded in %.1f s; %s routes, up to %d pairs a band\n", (now_ms() - loadStart) / 1000,
           fastest ? "fastest" : "shortest", pairs);
  routepairs::picker picker;
  routepairs::rng r{seed};

  const double bands[] = {1000, 5000, 20000, 50000};
  std::vector<sample> all;
  for (double band : bands) {
    const double bandStart = now_ms();
    progress("route quality: %g km band ...\n", band / 1000);
    int routed = 0, found = 0;
    for (int k = 0; k < pairs; ++k) {
      sample s{};
      s.band = band;
      if (!picker.pick(r, band, &s.p)) break;
      const double t0 = now_ms();
      navigate_v4(s.p.start.x, s.p.start.y, s.p.target.x, s.p.target.y, fastest, 0, 0, noop);
      s.ms = now_ms() - t0;
      s.beamFound = global_navigation_report.found != 0;
      s.beamCost = global_navigation_report.bestCost;
      s.iterations = global_navigation_report.iterations;
      s.peakPaths = global_navigation_report.peakPaths;
      if (global_navigation_report.startRoad >= 0 && global_navigation_report.targetRoad >= 0) {
        const double t1 = now_ms();
        const routeref::result ref = routeref::dijkstra(readnav_v2(global_navigation_report.startRoad),
                                                        readnav_v2(global_navigation_report.targetRoad), s.p.start,
                                                        s.p.target);
        s.refMs = now_ms() - t1;
        s.refFound = ref.found;
        s.refCost = ref.cost;
      }
      if (s.beamFound && s.refFound)
        s.excess = s.refCost > 0 ? static_cast<double>(s.beamCost) / static_cast<double>(s.refCost) - 1.0
                                 : (s.beamCost > 0 ? 1.0 : 0.0);
      all.push_back(s);
      ++routed;
      found += s.beamFound;
    }
    progress("route quality: %g km band: %d pairs routed (%d found) in %.1f s\n", band / 1000, routed, found,
             (now_ms() - bandStart) / 1000);
  }
  std::printf("\n");

  std::printf("Route quality: %s (%d nodes), %s route, seed %llu, up to %d pairs a band\n", folder.c_str(),
              numberOfNodes(), fastest ? "fastest" : "shortest", static_cast<unsigned long long>(seed), pairs);
  std::printf("%-6s %5s %6s %6s %7s %9s %9s %12s %12s %14s %8s\n", "band", "pairs", "beam", "optim", "beam=opt",
              "excess50", "excess95", "iter mean/max", "paths mean/max", "ms mean/p95", "dijk ms");
  for (double band : bands) {
    std::vector<double> excess, ms, iters, paths, refMs;
    int n = 0, beam = 0, ref = 0, equal = 0, maxIter = 0, maxPaths = 0;
    for (const sample& s : all) {
      if (s.band != band) continue;
      ++n;
      beam += s.beamFound;
      ref += s.refFound;
      if (s.beamFound && s.refFound) {
        excess.push_back(s.excess * 100.0);
        equal += s.beamCost == s.refCost;
      }
      ms.push_back(s.ms);
      refMs.push_back(s.refMs);
      iters.push_back(s.iterations);
      paths.push_back(s.peakPaths);
      maxIter = std::max(maxIter, s.iterations);
      maxPaths = std::max(maxPaths, s.peakPaths);
    }
    auto mean = [](const std::vector<double>& v) {
      double t = 0;
      for (double x : v) t += x;
      return v.empty() ? 0.0 : t / static_cast<double>(v.size());
    };
    char label[16];
    std::snprintf(label, sizeof label, "%g km", band / 1000);
    std::printf("%-6s %5d %6d %6d %6.0f%% %8.2f%% %8.2f%% %7.0f/%-5d %8.0f/%-5d %7.1f/%-7.1f %8.1f\n", label, n, beam,
                ref, excess.empty() ? 0.0 : 100.0 * equal / static_cast<double>(excess.size()),
                percentile(excess, 0.5), percentile(excess, 0.95), mean(iters), maxIter, mean(paths), maxPaths,
                mean(ms), percentile(ms, 0.95), mean(refMs));
  }

  // The worst pairs of each band: beam failures where a route exists, then the
  // largest excess; pairs the beam solved optimally are not listed.
  std::vector<const sample*> worst;
  for (double band : bands) {
    std::vector<const sample*> v;
    for (const sample& s : all)
      if (s.band == band && s.refFound && (!s.beamFound || s.excess > 0)) v.push_back(&s);
    std::sort(v.begin(), v.end(), [](const sample* a, const sample* b) {
      if (a->beamFound != b->beamFound) return !a->beamFound;
      return a->excess > b->excess;
    });
    if (v.size() > 3) v.resize(3);
    worst.insert(worst.end(), v.begin(), v.end());
  }
  std::printf("worst pairs, up to 3 a band (band, start x y, target x y, beam cost, optimum):\n");
  FILE* out = fixtures.empty() ? nullptr : std::fopen(fixtures.c_str(), "w");
  if (out != nullptr)
    std::fprintf(out, "# blocks %d seed %llu %s: band startX startY targetX targetY beamCost optimum\n", blocks,
                 static_cast<unsigned long long>(seed), fastest ? "fastest" : "shortest");
  for (const sample* s : worst) {
    std::printf("  %g km  %.0f %.0f  %.0f %.0f  %lld  %lld  (%+.2f%%)\n", s->band / 1000, s->p.start.x, s->p.start.y,
                s->p.target.x, s->p.target.y, static_cast<long long>(s->beamCost), static_cast<long long>(s->refCost),
                s->excess * 100.0);
    if (out != nullptr)
      std::fprintf(out, "%g %.0f %.0f %.0f %.0f %lld %lld\n", s->band / 1000, s->p.start.x, s->p.start.y, s->p.target.x,
                   s->p.target.y, static_cast<long long>(s->beamCost), static_cast<long long>(s->refCost));
  }
  if (out != nullptr) std::fclose(out);
  return 0;
}
