// NMEA input speed: sentences per second through the line splitter, the
// checksum and the sentence parser into one flight record, as a device
// slot's receive thread does while holding the blackboard lock.
//
//   NmeaBench [benchmark flags] [FILE]
//
// FILE is a plain NMEA log (one sentence a line).  Without it, a log of
// mixed GGA, RMC, GSA and LK8EX1 sentences is generated in the temporary
// folder (and kept), so that the same input can be timed with
// `gpsdecode < FILE > /dev/null` (gpsd-clients).

#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/NmeaSentenceParser.hpp"
#include "Device/Port/LineSplitter.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string input_path;
std::string input;

void
AppendSentence(std::string &out, const char *body)
{
  char checksum[8];
  snprintf(checksum, sizeof(checksum), "*%02X\r\n", NmeaChecksum(body));
  out += '$';
  out += body;
  out += checksum;
}

/* A glider circling over the Alps for a day, at 1 Hz. */
std::string
GenerateInput()
{
  constexpr unsigned SECONDS = 80000;
  const auto path = (std::filesystem::temp_directory_path() /
                     "zeplor-nmea-bench-320k.nmea").string();

  std::error_code ec;
  if (std::filesystem::file_size(path, ec) > 0 && !ec)
    return path;

  std::string out;
  out.reserve(SECONDS * 260);
  char body[160];

  for (unsigned i = 0; i < SECONDS; ++i) {
    const unsigned t = 3600 + i;
    const unsigned hh = t / 3600, mm = t / 60 % 60, ss = t % 60;
    const double angle = i * 0.2;
    const double lat = 46.5 + 0.01 * std::sin(angle) + i * 1e-6;
    const double lon = 8.0 + 0.015 * std::cos(angle) + i * 2e-6;
    const double lat_min = (lat - std::floor(lat)) * 60;
    const double lon_min = (lon - std::floor(lon)) * 60;
    const double altitude = 1500 + 500 * std::sin(i * 1e-3);
    const double track = std::fmod(angle * 57.29577951 + 90, 360);

    snprintf(body, sizeof(body),
             "GPGGA,%02u%02u%02u.00,%02d%07.4f,N,%03d%07.4f,E,1,%02u,0.9,%.1f,M,47.3,M,,",
             hh, mm, ss, int(lat), lat_min, int(lon), lon_min, 6 + i % 7,
             altitude);
    AppendSentence(out, body);

    snprintf(body, sizeof(body),
             "GPRMC,%02u%02u%02u.00,A,%02d%07.4f,N,%03d%07.4f,E,%.1f,%.1f,120724,2.1,E,A",
             hh, mm, ss, int(lat), lat_min, int(lon), lon_min,
             40 + 10 * std::sin(angle), track);
    AppendSentence(out, body);

    snprintf(body, sizeof(body),
             "GPGSA,A,3,%02u,%02u,%02u,%02u,%02u,%02u,,,,,,,1.8,0.9,1.5",
             2 + i % 5, 7, 9, 13, 17, 21 + i % 3);
    AppendSentence(out, body);

    snprintf(body, sizeof(body), "LK8EX1,%u,99999,%d,%d,%u",
             unsigned(101325 - altitude * 12), int(150 * std::sin(angle)),
             20 - int(altitude / 150), 1000 + 95 - i / 1000);
    AppendSentence(out, body);
  }

  const std::string tmp = path + ".tmp";
  {
    std::ofstream file(tmp, std::ios::binary | std::ios::trunc);
    file.write(out.data(), out.size());
  }
  std::filesystem::rename(tmp, path);
  return path;
}

std::vector<std::string>
SplitLines(const std::string &data)
{
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    auto end = data.find('\n', start);
    if (end == data.npos)
      end = data.size();
    std::size_t length = end - start;
    if (length > 0 && data[start + length - 1] == '\r')
      --length;
    lines.emplace_back(data, start, length);
    start = end + 1;
  }
  return lines;
}

class BenchSplitter final : public PortLineSplitter {
public:
  NmeaSentenceParser parser;
  NMEAInfo info;
  std::uint64_t lines = 0, handled = 0;

  BenchSplitter() {
    info.Reset();
  }

  bool LineReceived(const char *line) noexcept override {
    ++lines;
    if (parser.ParseLine(line, info))
      ++handled;
    return true;
  }
};

/* The receive path: chunks as a serial port delivers them. */
void
SplitAndParse(benchmark::State &state)
{
  const std::size_t chunk = state.range(0);
  std::uint64_t lines = 0, handled = 0;

  for (auto _ : state) {
    BenchSplitter splitter;
    const auto *p = reinterpret_cast<const std::byte *>(input.data());
    std::span<const std::byte> rest{p, input.size()};
    while (!rest.empty()) {
      const auto n = std::min(chunk, rest.size());
      splitter.DataReceived(rest.first(n));
      rest = rest.subspan(n);
    }

    benchmark::DoNotOptimize(splitter.info);
    lines += splitter.lines;
    handled += splitter.handled;
  }

  state.counters["sentences/s"] =
    benchmark::Counter(lines, benchmark::Counter::kIsRate);
  state.counters["handled"] = handled / state.iterations();
  state.SetBytesProcessed(state.iterations() * input.size());
}

/* The parser alone, on lines split beforehand. */
void
ParseOnly(benchmark::State &state)
{
  const auto lines = SplitLines(input);
  std::uint64_t count = 0;

  for (auto _ : state) {
    NmeaSentenceParser parser;
    NMEAInfo info;
    info.Reset();
    for (const auto &line : lines)
      parser.ParseLine(line.c_str(), info);
    benchmark::DoNotOptimize(info);
    count += lines.size();
  }

  state.counters["sentences/s"] =
    benchmark::Counter(count, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(SplitAndParse)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseOnly)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  input_path = argc == 2 ? argv[1] : GenerateInput();

  std::ifstream file(input_path, std::ios::binary);
  if (!file) {
    fprintf(stderr, "Failed to open %s\n", input_path.c_str());
    return 1;
  }
  input.assign(std::istreambuf_iterator<char>(file), {});

  fprintf(stderr, "Input: %s (%zu bytes)\n"
          "Compare: time gpsdecode < %s > /dev/null\n",
          input_path.c_str(), input.size(), input_path.c_str());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
