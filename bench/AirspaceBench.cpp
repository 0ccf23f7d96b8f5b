// Airspace database on a whole country's OpenAir file: the time to parse
// and index it (in MB/s, for the file itself and for it repeated 9 and 34
// times, about 4 and 15.7 MB, just under the reader's size limit), the
// time to free such a database apart, the memory it takes, and range
// (20 km), inside and segment (20 km) queries per second at random points
// over the country.
//
//   AirspaceBench [benchmark flags] [FILE]
//
// FILE defaults to the German gliding federation's file in the shared
// data folder beside the repository.  No outside tool does this job, so
// nothing is timed beside it.

#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string input;

/** the database the queries run on, loaded once */
std::unique_ptr<Airspaces> database;

/** random query points over the file's area, and segment ends */
std::vector<GeoPoint> points, ends;

std::string
DefaultInput()
{
  return std::string(ZEPLOR_SHARED_DATA_DIR "/airspace/germany_2026_03.txt");
}

/** resident or peak memory in kB, from /proc/self/status */
long
ReadStatus(const char *key)
{
  std::ifstream f("/proc/self/status");
  std::string name;
  long value;
  std::string unit;
  while (f >> name) {
    if (name == key) {
      f >> value >> unit;
      return value;
    }
    std::getline(f, unit);
  }
  return -1;
}

unsigned
Load(Airspaces &airspaces, const std::string &text = input)
{
  MemoryReader reader(text.data(), text.size());
  BufferedReader buffered(reader);
  const unsigned skipped =
    AirspaceParser::Parse(airspaces, buffered, [](std::exception_ptr) {});
  airspaces.Optimise();
  return skipped;
}

void
MakePoints()
{
  GeoBounds bounds = GeoBounds::Invalid();
  for (const Airspace &a : database->QueryAll())
    bounds.Extend(a.GetAirspace().GetReferenceLocation());

  std::mt19937 rng(42);
  std::uniform_real_distribution<double> lon(bounds.GetWest().Radians(),
                                             bounds.GetEast().Radians());
  std::uniform_real_distribution<double> lat(bounds.GetSouth().Radians(),
                                             bounds.GetNorth().Radians());
  std::uniform_real_distribution<double> bearing(0, 360);

  for (unsigned i = 0; i < 4096; ++i) {
    const GeoPoint p(Angle::Radians(lon(rng)), Angle::Radians(lat(rng)));
    points.push_back(p);
    ends.push_back(FindLatitudeLongitude(p, Angle::Degrees(bearing(rng)), 20000));
  }
}

/** the input repeated @p n times */
const std::string &
Repeated(unsigned n)
{
  static std::vector<std::string> texts(64);
  std::string &s = texts.at(n);
  if (s.empty())
    for (unsigned i = 0; i < n; ++i)
      s += input;
  return s;
}

/* Parsing and indexing the file repeated range(0) times (wall clock); the
   database is freed outside the timing (FreeFile measures that). */
void
LoadFile(benchmark::State &state)
{
  const std::string &text = Repeated(unsigned(state.range(0)));
  std::size_t count = 0;
  for (auto _ : state) {
    auto airspaces = std::make_unique<Airspaces>();
    Load(*airspaces, text);
    count = airspaces->GetSize();
    benchmark::DoNotOptimize(count);

    state.PauseTiming();
    airspaces.reset();
    state.ResumeTiming();
  }

  state.counters["airspaces"] = double(count);
  state.counters["MB"] = double(text.size()) / 1e6;
  state.counters["MB/s"] = benchmark::Counter(double(text.size()) / 1e6 *
                                              double(state.iterations()),
                                              benchmark::Counter::kIsRate);
}

/* Freeing such a database (a reload pays it). */
void
FreeFile(benchmark::State &state)
{
  const std::string &text = Repeated(unsigned(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto airspaces = std::make_unique<Airspaces>();
    Load(*airspaces, text);
    state.ResumeTiming();

    airspaces.reset();
  }

  state.counters["MB"] = double(text.size()) / 1e6;
}

void
QueryWithinRange(benchmark::State &state)
{
  std::size_t i = 0, hits = 0, queries = 0;
  for (auto _ : state) {
    database->QueryWithinRange(points[i++ % points.size()], 20000,
                               [&hits](const Airspace &) { ++hits; });
    ++queries;
  }

  state.counters["queries/s"] = benchmark::Counter(double(queries),
                                                   benchmark::Counter::kIsRate);
  state.counters["hits"] = double(hits) / double(queries);
}

void
QueryInside(benchmark::State &state)
{
  std::size_t i = 0, hits = 0, queries = 0;
  for (auto _ : state) {
    database->QueryInside(points[i++ % points.size()],
                          [&hits](const Airspace &) { ++hits; });
    ++queries;
  }

  state.counters["queries/s"] = benchmark::Counter(double(queries),
                                                   benchmark::Counter::kIsRate);
  state.counters["hits"] = double(hits) / double(queries);
}

class CountingVisitor final : public AirspaceIntersectionVisitor {
public:
  std::size_t visits = 0;

  void Visit(ConstAirspacePtr) override {
    ++visits;
  }
};

/* The airspaces crossed by a 20 km path, and those holding it whole. */
void
VisitIntersecting(benchmark::State &state)
{
  CountingVisitor visitor;
  std::size_t i = 0, queries = 0;
  for (auto _ : state) {
    const std::size_t k = i++ % points.size();
    database->VisitIntersecting(points[k], ends[k], true, visitor);
    ++queries;
  }

  state.counters["queries/s"] = benchmark::Counter(double(queries),
                                                   benchmark::Counter::kIsRate);
  state.counters["hits"] = double(visitor.visits) / double(queries);
}

} // namespace

BENCHMARK(LoadFile)->Arg(1)->Arg(9)->Arg(34)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FreeFile)->Arg(1)->Arg(9)->Arg(34)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(QueryWithinRange);
BENCHMARK(QueryInside);
BENCHMARK(VisitIntersecting);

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
  input.assign(std::istreambuf_iterator<char>(file), {});

  /* the memory of one loaded database, before anything else was built */
  const long rss_before = ReadStatus("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  database = std::make_unique<Airspaces>();
  const unsigned skipped = Load(*database);
  const std::chrono::duration<double, std::milli> load_time =
    std::chrono::steady_clock::now() - start;
  const long rss_after = ReadStatus("VmRSS:");

  fprintf(stderr,
          "Input: %s (%zu bytes)\n"
          "Airspaces: %zu (%u records skipped)\n"
          "First load: %.1f ms\n"
          "Memory of the database: %.1f MB (RSS %.1f MB, peak %.1f MB)\n",
          path.c_str(), input.size(), database->GetSize(), skipped,
          load_time.count(),
          (rss_after - rss_before) / 1024., rss_after / 1024.,
          ReadStatus("VmHWM:") / 1024.);

  MakePoints();

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  database.reset();
  return 0;
}
