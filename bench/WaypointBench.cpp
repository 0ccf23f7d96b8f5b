// The waypoint database: loading a large ".cup" file and the location
// queries of the map and the glide computer.
//
//   WaypointBench [benchmark flags]
//
// The file (50000 waypoints over Europe, every seventh one a landable
// with runway and frequency) is generated once into the temporary folder
// and kept.  When gpsbabel is installed, the same file is also read with
// `gpsbabel -i cup -f FILE -o unicsv -F /dev/null` (a whole process per
// run), printed beside our load.

#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr unsigned NUM_WAYPOINTS = 50000;

constexpr double WEST = -10, EAST = 30, SOUTH = 36, NORTH = 70;

void
WriteCoordinate(std::ofstream &f, double value, bool longitude)
{
  const char letter = longitude ? (value < 0 ? 'W' : 'E') : (value < 0 ? 'S' : 'N');
  const long thousandths = std::lround(std::fabs(value) * 60000);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), longitude ? "%03ld%02ld.%03ld%c" : "%02ld%02ld.%03ld%c",
                thousandths / 60000, (thousandths / 1000) % 60, thousandths % 1000, letter);
  f << buffer;
}

/** the generated file, made on first use */
const fs::path &
CupFile()
{
  static const fs::path path = [] {
    const fs::path p = fs::temp_directory_path() / "zeplor-waypointbench-50000.cup";
    if (fs::exists(p))
      return p;

    const fs::path tmp = p.string() + ".tmp";
    std::ofstream f(tmp, std::ios::binary);
    f << "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";

    std::mt19937 rng(1);
    std::uniform_real_distribution<double> lon(WEST, EAST), lat(SOUTH, NORTH);
    std::uniform_int_distribution<int> elevation(0, 3000), style(1, 21), dir(0, 35);
    for (unsigned i = 0; i < NUM_WAYPOINTS; ++i) {
      const bool landable = i % 7 == 0;
      f << "\"Waypoint " << i << "\",WP" << i << ",EU,";
      WriteCoordinate(f, lat(rng), false);
      f << ',';
      WriteCoordinate(f, lon(rng), true);
      f << ',' << elevation(rng) << ".0m,";
      if (landable)
        f << (i % 2 ? 2 : 3) << ',' << dir(rng) * 10 << ",800.0m,30m,\"123.500\","
          << "\"Grass, 800 m; \"\"PPR\"\"\",,";
      else
        f << style(rng) << ",,,,,\"Turn point " << i << "\",,";
      f << '\n';
    }
    f.close();
    fs::rename(tmp, p);
    return p;
  }();
  return path;
}

void
Load(Waypoints &waypoints)
{
  NullOperationEnvironment env;
  ReadWaypointFile(CupFile().c_str(), waypoints,
                   WaypointFactory(Waypoint::Origin::Primary), env);
  waypoints.Optimise();
}

/** the database, loaded once for the query benchmarks */
const Waypoints &
Database()
{
  static Waypoints waypoints;
  static const bool loaded = [] {
    Load(waypoints);
    return true;
  }();
  (void)loaded;
  return waypoints;
}

std::vector<GeoPoint>
QueryPoints()
{
  std::mt19937 rng(2);
  std::uniform_real_distribution<double> lon(WEST, EAST), lat(SOUTH, NORTH);
  std::vector<GeoPoint> points;
  for (unsigned i = 0; i < 1024; ++i)
    points.push_back(GeoPoint::FromDegrees(lon(rng), lat(rng)));
  return points;
}

void
BM_LoadCup(benchmark::State &state)
{
  CupFile();
  std::size_t n = 0;
  for (auto _ : state) {
    Waypoints waypoints;
    Load(waypoints);
    n = waypoints.size();
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.SetLabel(std::to_string(n) + " waypoints, read and optimised");
}
BENCHMARK(BM_LoadCup)->Unit(benchmark::kMillisecond)->UseRealTime();

/* the same file through gpsbabel, when it is installed */
void
BM_GpsbabelCup(benchmark::State &state)
{
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) {
    state.SkipWithError("gpsbabel is not installed");
    return;
  }

  const std::string command = "gpsbabel -i cup -f '" + CupFile().string() +
    "' -o unicsv -F /dev/null >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("gpsbabel failed");

  state.SetItemsProcessed(state.iterations() * NUM_WAYPOINTS);
  state.SetLabel("gpsbabel -i cup ... -o unicsv, whole process");
}
BENCHMARK(BM_GpsbabelCup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void
BM_GetNearest(benchmark::State &state)
{
  const Waypoints &waypoints = Database();
  const auto points = QueryPoints();
  const double range = double(state.range(0));
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto wp = waypoints.GetNearest(points[i++ & 1023], range);
    found += wp != nullptr;
    benchmark::DoNotOptimize(wp);
  }
  state.SetLabel("range " + std::to_string(state.range(0) / 1000) + " km, " +
                 std::to_string(100 * found / std::max<std::size_t>(1, state.iterations())) +
                 "% found");
}
BENCHMARK(BM_GetNearest)->Arg(20000)->Arg(100000);

void
BM_GetNearestLandable(benchmark::State &state)
{
  const Waypoints &waypoints = Database();
  const auto points = QueryPoints();
  const double range = double(state.range(0));
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto wp = waypoints.GetNearestLandable(points[i++ & 1023], range);
    found += wp != nullptr;
    benchmark::DoNotOptimize(wp);
  }
  state.SetLabel("range " + std::to_string(state.range(0) / 1000) + " km, " +
                 std::to_string(100 * found / std::max<std::size_t>(1, state.iterations())) +
                 "% found");
}
BENCHMARK(BM_GetNearestLandable)->Arg(20000)->Arg(100000);

void
BM_VisitWithinRange(benchmark::State &state)
{
  const Waypoints &waypoints = Database();
  const auto points = QueryPoints();
  std::size_t i = 0, visited = 0;
  for (auto _ : state) {
    waypoints.VisitWithinRange(points[i++ & 1023], 50000,
                               [&visited](const WaypointPtr &) { ++visited; });
  }
  state.SetLabel("50 km, " +
                 std::to_string(visited / std::max<std::size_t>(1, state.iterations())) +
                 " waypoints per call");
}
BENCHMARK(BM_VisitWithinRange);

void
BM_LookupName(benchmark::State &state)
{
  const Waypoints &waypoints = Database();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string name = "Waypoint " + std::to_string(i++ % NUM_WAYPOINTS);
    benchmark::DoNotOptimize(waypoints.LookupName(name));
  }
}
BENCHMARK(BM_LookupName);

} // namespace
