// The terrain load at start-up, in the whole program in process
// (E2E::Program) under Xvfb: a fresh data folder each pass, so that the
// overview pass decodes the whole raster (no cache file yet), then the
// map's tile passes load the tiles around home.
//
// Times from the program's start: ms until it reports itself started
// (ms_started), ms until the loaded terrain is installed (ms_installed,
// which waits for the UI thread as well) and ms until the last tile pass
// around the view ended (the benchmark's time; after the first pass, no
// change of the tile cache's serial for a second), with the number of tiles
// loaded then; and the overview pass itself (ms_overview: from the
// start-up phase that starts the terrain loader to the cache file written
// at the pass's end).
//
//  - the demo folder (demo/: its small map);
//  - the demo folder with a large map instead: the 4096 × 4096 raster of
//    J2kDecodeBench (256 tiles of 256 × 256, 5/3) around the demo's home,
//    made once as "zeplor-terrain-4096-map.zpm" in the temporary folder
//    (opj_compress and zip needed).

#include "DemoSetup.hpp"
#include "J2kBenchInput.hpp"
#include "support/ProgramHarness.hpp"
#include "Shell/Components.hpp"
#include "Shell/Startup.hpp"
#include "Foundation/Util/Hook.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

double
Ms(Clock::duration d)
{
  return std::chrono::duration<double, std::milli>(d).count();
}

/** The large map file, made on the first run. */
std::string
LargeMap()
{
  const fs::path dir = fs::temp_directory_path();
  const fs::path path = dir / "zeplor-terrain-4096-map.zpm";
  if (fs::exists(path))
    return path.string();

  const fs::path work = dir / "zeplor-terrain-4096-map.tmp";
  fs::remove_all(work);
  fs::create_directories(work);
  {
    std::vector<int16_t> row(J2kBench::SIZE);
    std::ofstream out(work / "dem.rawl", std::ios::binary);
    for (unsigned y = 0; y < J2kBench::SIZE; ++y) {
      for (unsigned x = 0; x < J2kBench::SIZE; ++x)
        row[x] = J2kBench::Height(x, y);
      out.write(reinterpret_cast<const char *>(row.data()), row.size() * 2);
    }
  }

  /* one arc second a pixel, from 122.1° W and 48.4° N: around the
     demo's home */
  const double west = -122.1, north = 48.4, step = 1 / 3600.;
  const double east = west + J2kBench::SIZE * step;
  const double south = north - J2kBench::SIZE * step;
  char comment[128];
  std::snprintf(comment, sizeof(comment), "Zeplor %.8f %.8f %.8f %.8f",
                west, east, south, north);
  {
    std::ofstream world(work / "terrain.j2w");
    char text[160];
    std::snprintf(text, sizeof(text), "%.15f\n0\n0\n%.15f\n%.8f\n%.8f\n",
                  step, -step, west, north);
    world << text;
  }

  const std::string size = std::to_string(J2kBench::SIZE);
  const bool ok =
    J2kBench::Run({"opj_compress", "-i", (work / "dem.rawl").string(),
                   "-o", (work / "terrain.jp2").string(),
                   "-F", size + "," + size + ",1,16,s", "-t", "256,256",
                   "-C", comment, "-threads", "4"}, true) &&
    J2kBench::Run({"zip", "-q", "-j", (work / "map.zpm").string(),
                   (work / "terrain.jp2").string(),
                   (work / "terrain.j2w").string()}, true);
  if (!ok) {
    fs::remove_all(work);
    return {};
  }
  fs::rename(work / "map.zpm", path);
  fs::remove_all(work);
  return path.string();
}

struct Pass {
  double started_ms = 0, overview_ms = 0, installed_ms = 0, tiles_ms = 0;
  unsigned tiles_loaded = 0;
};

/** One start of the program; false when it did not start or no terrain
    came. */
bool
RunPass(const std::string &map, Pass &pass)
{
  E2E::Program program;
  BenchData::SetUpDemo(program, {"MapFile"});
  program.Profile("MapFile", program.AddFile(map, "maps", "map.zpm"));
  /* no fix: the map stays at home */
  program.Profile("PortType", "disabled");

  /* the overview pass: from the start-up phase that starts the terrain
     loader to the cache file written at the pass's end */
  std::atomic<Clock::rep> loading_at{0};
  const auto note_loading = [&](StartupPhase phase) {
    if (phase == StartupPhase::TERRAIN)
      loading_at = Clock::now().time_since_epoch().count();
    return true;
  };
  decltype(startup_step_hook)::Scoped step{startup_step_hook, note_loading};
  const fs::path cache_file = fs::path(program.DataPath()) / "terrain";
  std::atomic_bool stop_watch{false};
  std::optional<Clock::time_point> cached;
  std::thread watcher([&] {
    while (!stop_watch && !cached) {
      if (loading_at != 0 && fs::exists(cache_file))
        cached = Clock::now();
      std::this_thread::sleep_for(500us);
    }
  });

  const auto t0 = Clock::now();
  if (!program.Start()) {
    stop_watch = true;
    watcher.join();
    return false;
  }
  pass.started_ms = Ms(Clock::now() - t0);

  RasterTerrain *terrain = nullptr;
  const bool found = E2E::Program::WaitFor([&] {
    program.OnUI([&] {
      if (data_components != nullptr)
        terrain = data_components->terrain.get();
    });
    return terrain != nullptr;
  }, 60s);
  const auto installed = Clock::now();
  stop_watch = true;
  watcher.join();
  if (!found || !cached) {
    program.Stop();
    return false;
  }
  pass.overview_ms = Ms(*cached - Clock::time_point{Clock::duration{loading_at.load()}});

  /* the tile passes: the first one, then until the serial stays for a
     second */
  unsigned serial = 0;
  auto last_change = installed;
  while ((serial == 0 || Clock::now() - last_change < 1s) &&
         Clock::now() - t0 < 60s) {
    {
      const RasterTerrain::Lease lease{*terrain};
      const unsigned s = lease->GetTileCache().GetSerial();
      if (s != serial) {
        serial = s;
        last_change = Clock::now();
      }
    }
    std::this_thread::sleep_for(1ms);
  }

  {
    const RasterTerrain::Lease lease{*terrain};
    const RasterTileCache &cache = lease->GetTileCache();
    pass.tiles_loaded = 0;
    for (unsigned i = 0; i < cache.GetTileCount(); ++i)
      pass.tiles_loaded += cache.GetTile(i).IsLoaded();
  }

  pass.installed_ms = Ms(installed - t0);
  pass.tiles_ms = Ms(last_change - t0);
  return program.Stop() == 0;
}

void
Load(benchmark::State &state, const std::string &map)
{
  if (map.empty()) {
    state.SkipWithError("no map file (opj_compress and zip needed)");
    for (auto _ : state) {}
    return;
  }

  Pass sum;
  unsigned passes = 0;
  for (auto _ : state) {
    Pass pass;
    if (!RunPass(map, pass)) {
      state.SkipWithError("the program did not start or loaded no terrain");
      break;
    }
    state.SetIterationTime(pass.tiles_ms / 1e3);
    sum.started_ms += pass.started_ms;
    sum.overview_ms += pass.overview_ms;
    sum.installed_ms += pass.installed_ms;
    sum.tiles_ms += pass.tiles_ms;
    sum.tiles_loaded = pass.tiles_loaded;
    ++passes;
  }

  if (passes == 0)
    return;
  state.counters["ms_started"] = sum.started_ms / passes;
  state.counters["ms_overview"] = sum.overview_ms / passes;
  state.counters["ms_installed"] = sum.installed_ms / passes;
  state.counters["ms_tiles"] = sum.tiles_ms / passes;
  state.counters["tiles_loaded"] = sum.tiles_loaded;
}

void
DemoMap(benchmark::State &state)
{
  Load(state, (BenchData::SourceRoot() / "demo/maps/demo.zpm").string());
}

void
LargeMap(benchmark::State &state)
{
  Load(state, LargeMap());
}

void
PrintLoad()
{
  double load[3];
  if (getloadavg(load, 3) == 3)
    std::printf("load average: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

} // namespace

BENCHMARK(DemoMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(LargeMap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  PrintLoad();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintLoad();
  return 0;
}
