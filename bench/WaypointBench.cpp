// The waypoint database: loading ".cup" files (in MB/s: a real file,
// a generated one of 50000 waypoints, 4.4 MB, and one of 170000, 14.8 MB,
// just under the reader's size limit; in pieces on several threads as the
// program does, and row by row beside it), freeing such a database, and
// the location queries of the map and the glide computer.
//
//   WaypointBench [benchmark flags]
//
// The generated files (waypoints over Europe, every seventh one a
// landable with runway and frequency) are made once in the temporary
// folder and kept.  When gpsbabel is installed, the same file is also read with
// `gpsbabel -i cup -f FILE -o unicsv -F /dev/null` (a whole process per
// run), printed beside our load.

#include "Geodata/Waypoint/CupReader.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/FileReader.hpp"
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

/** the generated file of @p num_waypoints, made on first use */
fs::path
MakeCupFile(unsigned num_waypoints)
{
    const fs::path p = fs::temp_directory_path() /
      ("zeplor-waypointbench-" + std::to_string(num_waypoints) + ".cup");
    if (fs::exists(p))
      return p;

    const fs::path tmp = p.string() + ".tmp";
    std::ofstream f(tmp, std::ios::binary);
    f << "name,code,country,lat,lon,elev,style,rwdir,rwlen,rwwidth,freq,desc,userdata,pics\n";

    std::mt19937 rng(1);
    std::uniform_real_distribution<double> lon(WEST, EAST), lat(SOUTH, NORTH);
    std::uniform_int_distribution<int> elevation(0, 3000), style(1, 21), dir(0, 35);
    for (unsigned i = 0; i < num_waypoints; ++i) {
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
}

/** the file of NUM_WAYPOINTS */
const fs::path &
CupFile()
{
  static const fs::path path = MakeCupFile(NUM_WAYPOINTS);
  return path;
}

/** the files that BM_LoadCup reads: a real one and two generated */
const fs::path &
LoadInput(int64_t i)
{
  static const fs::path paths[] = {
    ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup",
    CupFile(),
    MakeCupFile(170000),
  };
  return paths[i];
}

void
Load(Waypoints &waypoints, const fs::path &path = CupFile())
{
  NullOperationEnvironment env;
  ReadWaypointFile(path.c_str(), waypoints,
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

/* Reading and optimising one file; the database is freed outside the
   timing (BM_FreeCup measures that). */
void
BM_LoadCup(benchmark::State &state)
{
  const fs::path &path = LoadInput(state.range(0));
  const double megabytes = double(fs::file_size(path)) / 1e6;
  std::size_t n = 0;
  for (auto _ : state) {
    auto waypoints = std::make_unique<Waypoints>();
    Load(*waypoints, path);
    n = waypoints->size();
    benchmark::DoNotOptimize(n);

    state.PauseTiming();
    waypoints.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  state.counters["MB"] = megabytes;
  state.counters["MB/s"] = benchmark::Counter(megabytes * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
  state.SetLabel(path.filename().string() + ", " + std::to_string(n) +
                 " waypoints, read and optimised");
}
BENCHMARK(BM_LoadCup)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

/* The same files read row by row on the calling thread (as the task
   reader does), for the ratio in one run. */
void
BM_LoadCupRowByRow(benchmark::State &state)
{
  const fs::path &path = LoadInput(state.range(0));
  const double megabytes = double(fs::file_size(path)) / 1e6;
  std::size_t n = 0;
  for (auto _ : state) {
    auto waypoints = std::make_unique<Waypoints>();
    FileReader reader(path.c_str());
    BufferedReader buffered(reader);
    ParseSeeYouFile(WaypointFactory(Waypoint::Origin::Primary), *waypoints, buffered);
    waypoints->Optimise();
    n = waypoints->size();
    benchmark::DoNotOptimize(n);

    state.PauseTiming();
    waypoints.reset();
    state.ResumeTiming();
  }
  state.counters["MB/s"] = benchmark::Counter(megabytes * double(state.iterations()),
                                              benchmark::Counter::kIsRate);
  state.SetLabel(path.filename().string() + ", one thread");
}
BENCHMARK(BM_LoadCupRowByRow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

/* Freeing such a database (a reload pays it). */
void
BM_FreeCup(benchmark::State &state)
{
  const fs::path &path = LoadInput(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto waypoints = std::make_unique<Waypoints>();
    Load(*waypoints, path);
    state.ResumeTiming();

    waypoints.reset();
  }
  state.SetLabel(path.filename().string());
}
BENCHMARK(BM_FreeCup)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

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
