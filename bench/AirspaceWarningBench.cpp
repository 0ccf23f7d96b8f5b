// Airspace warning manager: one Update() per fix with every airspace of
// the German gliding federation's OpenAir file loaded.  A synthetic
// level flight flies squares over the Frankfurt area, where a
// few dozen airspaces lie near the track.  Prints the median and the
// 99th percentile time per update (the budget is the one-second step).
//
//   AirspaceWarningBench [benchmark flags] [FILE]

#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskStats.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Airspaces> database;
std::vector<AircraftState> track;

std::string
DefaultInput()
{
  return std::string(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt");
}

void
MakeTrack()
{
  /* squares of about 10 km around Frankfurt, turned a little each round */
  GeoPoint p = GeoPoint::FromDegrees(8.45, 50.0);
  double heading = 0;
  for (int i = 0; i < 3600; ++i) {
    if (i % 300 == 0)
      heading += 97;
    AircraftState s;
    s.Reset();
    s.location = p;
    s.altitude = 1000 + 300 * std::sin(i / 200.);
    s.altitude_agl = s.altitude - 150;
    s.ground_speed = s.true_airspeed = 35;
    s.track = Angle::Degrees(heading);
    s.vario = 0.75 * std::cos(i / 200.) * 1.5;
    s.time = 36000 + i;
    s.flying = true;
    track.push_back(s);
    p = FindLatitudeLongitude(p, s.track, s.ground_speed);
  }
}

/** Update per fix over the whole track, with the polar and without. */
void
UpdatePerFix(benchmark::State &bench_state, bool with_polar)
{
  AirspaceWarningSettings settings;
  settings.SetDefaults();
  TaskStats task;
  task.Reset();
  task.task_valid = false;
  const GlidePolar polar = with_polar ? GlidePolar(1) : GlidePolar::Invalid();

  std::vector<double> times;
  std::size_t warnings = 0;
  for (auto _ : bench_state) {
    AirspaceWarningManager manager(settings, *database);
    manager.Reset(track.front());
    for (const auto &fix : track) {
      const auto start = std::chrono::steady_clock::now();
      manager.Update(fix, polar, task, false, 1);
      times.push_back(std::chrono::duration<double, std::micro>(
                        std::chrono::steady_clock::now() - start).count());
      warnings += manager.size();
    }
  }

  std::sort(times.begin(), times.end());
  bench_state.counters["median_us"] = times[times.size() / 2];
  bench_state.counters["p99_us"] = times[times.size() * 99 / 100];
  bench_state.counters["warnings_per_fix"] = double(warnings) / times.size();
  bench_state.SetItemsProcessed(times.size());
}

} // namespace

BENCHMARK_CAPTURE(UpdatePerFix, Polar, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(UpdatePerFix, NoPolar, false)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  const std::string path = argc == 2 ? argv[1] : DefaultInput();
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    fprintf(stderr, "Failed to open %s\n", path.c_str());
    return 1;
  }
  const std::string input(std::istreambuf_iterator<char>(file), {});

  database = std::make_unique<Airspaces>();
  MemoryReader reader(input.data(), input.size());
  BufferedReader buffered(reader);
  AirspaceParser::Parse(*database, buffered, [](std::exception_ptr) {});
  database->Optimise();
  MakeTrack();

  std::size_t near = 0;
  database->QueryWithinRange(track[track.size() / 2].location, 20000,
                             [&near](const Airspace &) { ++near; });
  fprintf(stderr, "%zu airspaces, %zu within 20 km of the track's middle, %zu fixes\n",
          database->GetSize(), near, track.size());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
