// Speed of the geodesy routines: ns per call of the spherical distance and
// bearing and of the WGS84 inverse, and µs per convex-hull pruning of
// 10,000 random points.
//
//   GeoBench [benchmark flags] [FILE]
//
// FILE holds one point pair a line, "lat1 lon1 lat2 lon2" in degrees: the
// input of `geod -I +ellps=WGS84 -f %.3f FILE`, so that both can be timed
// on the same pairs.  Without FILE, 100,000 random pairs are written to
// the temporary folder (and kept).

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/Geo/SearchPointVector.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pair {
  GeoPoint a, b;
};

std::vector<Pair> pairs;

std::string
GenerateInput()
{
  const auto path = (std::filesystem::temp_directory_path() /
                     "zeplor-geobench-pairs.txt").string();
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > 0)
    return path;

  /* mostly task-sized legs in one region, some across the globe */
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> lat(-80, 80), lon(-180, 180), leg(-3, 3);
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    char line[128];
    for (unsigned i = 0; i < 100000; ++i) {
      const double lat1 = lat(gen), lon1 = lon(gen);
      double lat2, lon2;
      if (i % 10 == 0) {
        lat2 = lat(gen);
        lon2 = lon(gen);
      } else {
        lat2 = std::clamp(lat1 + leg(gen), -89.0, 89.0);
        lon2 = lon1 + leg(gen);
        if (lon2 > 180)
          lon2 -= 360;
        if (lon2 < -180)
          lon2 += 360;
      }
      snprintf(line, sizeof(line), "%.6f %.6f %.6f %.6f\n", lat1, lon1, lat2, lon2);
      out << line;
    }
  }
  std::filesystem::rename(tmp, path);
  return path;
}

bool
LoadPairs(const std::string &path)
{
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "Failed to open %s\n", path.c_str());
    return false;
  }

  std::string line;
  unsigned n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::istringstream s(line);
    s.imbue(std::locale::classic());
    double lat1, lon1, lat2, lon2;
    if (!(s >> lat1 >> lon1 >> lat2 >> lon2)) {
      fprintf(stderr, "%s:%u: expected \"lat1 lon1 lat2 lon2\" in degrees\n",
              path.c_str(), n);
      return false;
    }
    pairs.push_back({GeoPoint::FromDegrees(lon1, lat1), GeoPoint::FromDegrees(lon2, lat2)});
  }

  if (pairs.empty()) {
    fprintf(stderr, "%s: no point pairs\n", path.c_str());
    return false;
  }
  return true;
}

template<typename F>
void
RunPairs(benchmark::State &state, F &&f)
{
  std::size_t i = 0;
  for (auto _ : state) {
    const Pair &p = pairs[i];
    benchmark::DoNotOptimize(f(p.a, p.b));
    if (++i == pairs.size())
      i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void
SphericalDistance(benchmark::State &state)
{
  RunPairs(state, [](const GeoPoint &a, const GeoPoint &b) { return a.Distance(b); });
}

void
SphericalBearing(benchmark::State &state)
{
  RunPairs(state, [](const GeoPoint &a, const GeoPoint &b) { return a.Bearing(b); });
}

void
EllipsoidInverse(benchmark::State &state)
{
  RunPairs(state, [](const GeoPoint &a, const GeoPoint &b) {
    return a.EllipsoidDistanceBearing(b);
  });
}

void
PruneInterior(benchmark::State &state)
{
  std::mt19937 gen(7);
  std::normal_distribution<double> d(0, 0.05);
  const FlatProjection projection(GeoPoint::FromDegrees(10, 50));
  SearchPointVector cloud;
  for (unsigned i = 0; i < 10000; ++i)
    cloud.emplace_back(GeoPoint::FromDegrees(10 + d(gen), 50 + d(gen)), projection);

  SearchPointVector v;
  for (auto _ : state) {
    state.PauseTiming();
    v = cloud;
    state.ResumeTiming();
    benchmark::DoNotOptimize(v.PruneInterior(-1));
  }
  state.counters["hull points"] = double(v.size());
}

} // namespace

BENCHMARK(SphericalDistance);
BENCHMARK(SphericalBearing);
BENCHMARK(EllipsoidInverse);
BENCHMARK(PruneInterior)->Unit(benchmark::kMicrosecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  const std::string path = argc == 2 ? argv[1] : GenerateInput();
  if (!LoadPairs(path))
    return 1;
  fprintf(stderr, "%zu point pairs from %s\n", pairs.size(), path.c_str());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
