// The searches of the nearest-airspace InfoBoxes (horizontal and
// vertical) over a whole country's OpenAir file, with a warning manager
// that enables every class: µs per update at a point inside Germany
// (near Frankfurt, at 1500 m) and at one outside (over the Atlantic).
// Both run on the UI thread at every refresh; the budget is 1 ms.
//
//   NearestAirspaceBench [benchmark flags] [FILE]
//
// No outside tool does this search, so nothing is timed beside it.

#include "InfoBoxes/Content/InfoBoxContentAirspace.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::unique_ptr<Airspaces> database;
std::unique_ptr<AirspaceWarningManager> manager;
std::unique_ptr<ProtectedAirspaceWarningManager> warnings;

struct Records {
  MoreData basic;
  DerivedInfo calculated;

  explicit Records(GeoPoint location) {
    basic.Reset();
    calculated.Reset();
    basic.location = location;
    basic.location_available = Validity(100.);
    basic.gps_altitude = basic.nav_altitude = 1500;
    basic.gps_altitude_available = Validity(100.);
    calculated.altitude_agl = 1400;
    calculated.altitude_agl_valid = true;
  }
};

const GeoPoint inside = GeoPoint::FromDegrees(8.6, 50.1);
const GeoPoint outside = GeoPoint::FromDegrees(-30, 45);

void
Horizontal(benchmark::State &state, GeoPoint location)
{
  const Records r(location);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto n = FindNearestAirspaceHorizontal(r.basic, r.calculated,
                                                 *database, warnings.get());
    found += n.IsDefined();
    benchmark::DoNotOptimize(n.distance);
  }
  state.counters["found"] = double(found) / double(state.iterations());
}

void
Vertical(benchmark::State &state, GeoPoint location)
{
  const Records r(location);
  std::size_t found = 0;
  for (auto _ : state) {
    const auto n = FindNearestAirspaceVertical(r.basic, r.calculated,
                                               *database, warnings.get());
    found += n.IsDefined();
    benchmark::DoNotOptimize(n.distance);
  }
  state.counters["found"] = double(found) / double(state.iterations());
}

} // namespace

BENCHMARK_CAPTURE(Horizontal, germany, inside)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Horizontal, outside, outside)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Vertical, germany, inside)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Vertical, outside, outside)->Unit(benchmark::kMicrosecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  const std::string path = argc == 2 ? argv[1]
    : std::string(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt");
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    fprintf(stderr, "Failed to open %s\n", path.c_str());
    return 1;
  }
  const std::string input{std::istreambuf_iterator<char>(file), {}};

  database = std::make_unique<Airspaces>();
  MemoryReader reader(input.data(), input.size());
  BufferedReader buffered(reader);
  AirspaceParser::Parse(*database, buffered, [](std::exception_ptr) {});
  database->Optimise();

  AirspaceWarningSettings settings;
  settings.SetDefaults();
  settings.class_warnings.fill(true);
  manager = std::make_unique<AirspaceWarningManager>(settings, *database);
  warnings = std::make_unique<ProtectedAirspaceWarningManager>(*manager);

  fprintf(stderr, "Input: %s (%zu airspaces)\n", path.c_str(),
          database->GetSize());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
