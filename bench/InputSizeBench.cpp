// Readers of outside files at their size limit: the time to read a
// waypoint file, an airspace file and a JSON document of the largest
// size they take, and the time to refuse one a byte over.
//
//   InputSizeBench [benchmark flags]
//   InputSizeBench --make waypoint|airspace|json SIZE
//   InputSizeBench --read waypoint|airspace|json FILE
//
// --make writes a file of that kind and size and prints its path;
// --read reads FILE once and exits, for measuring the peak memory of
// one input with /usr/bin/time -v.  No outside tool does this
// job, so nothing is timed beside it.

#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/IO/SizeLimit.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

/** Reads @p path as @p kind; the number of records (or 0 when refused). */
std::size_t
Read(std::string_view kind, const std::string &path)
{
  const Path p{path.c_str()};
  if (kind == "waypoint") {
    Waypoints waypoints;
    NullOperationEnvironment env;
    try {
      ReadWaypointFile(p, waypoints, WaypointFactory(Waypoint::Origin::Primary), env);
    } catch (const InputTooLargeError &) {
      return 0;
    }
    waypoints.Optimise();
    return waypoints.size();
  } else if (kind == "airspace") {
    Airspaces airspaces;
    NullOperationEnvironment env;
    if (!ReadAirspaceFileWithProgress(airspaces, p, env))
      return 0;
    airspaces.Optimise();
    return airspaces.GetSize();
  } else if (kind == "json") {
    try {
      FileReader reader{p};
      const auto value = Json::Parse(reader, path);
      return value.is_array() ? value.as_array().size() : 1;
    } catch (const InputTooLargeError &) {
      return 0;
    }
  }
  return 0;
}

/** A file of the kind of exactly @p size bytes in the temporary folder. */
std::string
MakeFile(std::string_view kind, std::uint64_t size)
{
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zeplor-input-size-" + std::string{kind} + "-" +
                             std::to_string(size) +
                             (kind == "waypoint" ? ".cup" : kind == "airspace" ? ".txt" : ".json"))).string();
  if (std::filesystem::exists(path) && std::filesystem::file_size(path) == size)
    return path;

  std::string text;
  char line[256];
  unsigned i = 0;
  if (kind == "waypoint") {
    text = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n";
    while (text.size() < size) {
      std::snprintf(line, sizeof(line),
                    "\"Point %u\",P%u,DE,%02u%02u.%03uN,%03u%02u.%03uE,%um,1,,,,\r\n",
                    i, i, 45 + i % 10, i % 60, i % 1000, 5 + i % 10, (i / 7) % 60,
                    (i * 7) % 1000, 200 + i % 2000);
      text += line;
      ++i;
    }
  } else if (kind == "airspace") {
    while (text.size() < size) {
      const unsigned lat = 45 + i % 10, lon = 5 + (i / 10) % 10;
      std::snprintf(line, sizeof(line),
                    "AC R\r\nAN AREA %u\r\nAL GND\r\nAH FL100\r\n"
                    "DP %u:00:00 N %03u:00:00 E\r\nDP %u:10:00 N %03u:00:00 E\r\n"
                    "DP %u:10:00 N %03u:10:00 E\r\nDP %u:00:00 N %03u:10:00 E\r\n",
                    i, lat, lon, lat, lon, lat, lon, lat, lon);
      text += line;
      ++i;
    }
  } else {
    text = "[";
    while (text.size() < size) {
      std::snprintf(line, sizeof(line),
                    "%s{\"id\":\"A%u/26\",\"lat\":%u.25,\"lon\":%u.5,\"text\":\"CLOSED\"}",
                    i > 0 ? "," : "", i, 45 + i % 10, 5 + i % 10);
      text += line;
      ++i;
    }
    text += "]";
  }

  /* cut or pad to the exact size, keeping the file readable */
  if (kind == "json") {
    while (text.size() > size) {
      const auto comma = text.rfind(",{");
      text.resize(comma);
      text += "]";
    }
    text.insert(text.size() - 1, std::string(size - text.size(), ' '));
  } else {
    while (text.size() > size)
      text.resize(text.rfind('\n', text.size() - 2) + 1);
    text.append(size - text.size(), kind == "waypoint" ? '\n' : '\n');
  }

  std::ofstream{path, std::ios::binary}.write(text.data(), std::streamsize(text.size()));
  return path;
}

constexpr std::uint64_t
LimitOf(std::string_view kind) noexcept
{
  return kind == "waypoint" ? SizeLimit::WAYPOINT_FILE
    : kind == "airspace" ? SizeLimit::AIRSPACE_FILE
    : SizeLimit::JSON;
}

template<const char *kind, int over>
void
BM_Read(benchmark::State &state)
{
  const std::string path = MakeFile(kind, LimitOf(kind) + over);
  std::size_t n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(n = Read(kind, path));
  state.counters["records"] = double(n);
}

constexpr char waypoint[] = "waypoint", airspace[] = "airspace", json[] = "json";

} // namespace

BENCHMARK(BM_Read<waypoint, 0>)->Name("Waypoint/AtLimit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<waypoint, 1>)->Name("Waypoint/OneByteOver")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read<airspace, 0>)->Name("Airspace/AtLimit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<airspace, 1>)->Name("Airspace/OneByteOver")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read<json, 0>)->Name("Json/AtLimit")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<json, 1>)->Name("Json/OneByteOver")->Unit(benchmark::kMicrosecond);

int
main(int argc, char **argv)
{
  if (argc == 4 && std::strcmp(argv[1], "--make") == 0) {
    std::puts(MakeFile(argv[2], std::stoull(argv[3])).c_str());
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--read") == 0) {
    std::printf("%zu\n", Read(argv[2], argv[3]));
    return 0;
  }

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
