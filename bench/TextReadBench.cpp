// Reading speed of text files: lines per second of BufferedReader::ReadLine
// with Latin-1 decoding, and rows per second of the CSV row reader.
//
//   TextReadBench [benchmark flags] [FILE]
//
// Without FILE, a 50 MB Latin-1 text is generated in the temporary folder
// (and kept), so that the same input can be timed with
// `wc -l FILE` and `iconv -f ISO-8859-1 -t UTF-8 FILE >/dev/null`.

#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/CSVReader.hpp"
#include "Foundation/IO/FileReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string input_path;

/* Waypoint-file rows in Latin-1, some with quoted fields holding commas
   and quotes. */
std::string
GenerateInput()
{
  constexpr std::uintmax_t SIZE = 50'000'000;
  const auto path = (std::filesystem::temp_directory_path() /
                     "zeplor-textread-50MB-latin1.csv").string();

  std::error_code ec;
  if (const auto size = std::filesystem::file_size(path, ec); !ec && size >= SIZE)
    return path;

  const char *const names[] = {
    "Z\xfcrich Kloten", "M\xfcnchen-Riem", "G\xe4rtringen", "Saint-\xc9tienne",
    "\xd6hringen", "Kr\xf6nau", "S\xe3o Paulo", "Bourg-en-Bresse",
  };

  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    std::string line;
    for (unsigned i = 0; out.tellp() < std::streampos(SIZE); ++i) {
      const char *name = names[i % std::size(names)];
      line.clear();
      line += '"';
      line += name;
      line += ' ';
      line += std::to_string(i);
      line += "\",WP";
      line += std::to_string(i % 100000);
      line += ",DE,47";
      line += std::to_string(10 + i % 50);
      line += ".123N,008";
      line += std::to_string(10 + i % 50);
      line += ".456E,";
      line += std::to_string(200 + i % 3000);
      line += ".0m,";
      line += std::to_string(1 + i % 5);
      line += ",090,800.0m,,123.450,";
      if (i % 3 == 0)
        line += "\"Gras, Piste \"\"Nord\"\" geschlossen \xe0 midi\"";
      else
        line += "Fl\xfcgplatz";
      line += "\r\n";
      out << line;
    }
  }

  std::filesystem::rename(tmp, path);
  return path;
}

void
ReadLinesLatin1(benchmark::State &state)
{
  uint64_t lines = 0, bytes = 0;
  for (auto _ : state) {
    FileReader file(input_path.c_str());
    BufferedReader reader(file);
    Latin1Decoder decoder;
    while (const char *raw = reader.ReadLine()) {
      const char *line = decoder.Decode(raw);
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    bytes += file.GetSize();
  }

  state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytes);
}

void
ReadLinesRaw(benchmark::State &state)
{
  uint64_t lines = 0, bytes = 0;
  for (auto _ : state) {
    FileReader file(input_path.c_str());
    BufferedReader reader(file);
    while (const char *line = reader.ReadLine()) {
      benchmark::DoNotOptimize(line);
      ++lines;
    }
    bytes += file.GetSize();
  }

  state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytes);
}

void
ReadCSVRows(benchmark::State &state)
{
  uint64_t rows = 0, bytes = 0;
  for (auto _ : state) {
    FileReader file(input_path.c_str());
    BufferedReader reader(file);
    std::array<std::string_view, 14> fields;
    while (CSVReader::ReadRow(reader, fields) > 0) {
      benchmark::DoNotOptimize(fields);
      ++rows;
    }
    bytes += file.GetSize();
  }

  state.counters["rows/s"] = benchmark::Counter(rows, benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytes);
}

} // namespace

BENCHMARK(ReadLinesLatin1)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLinesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCSVRows)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 2) {
    fprintf(stderr, "Usage: %s [benchmark flags] [FILE]\n", argv[0]);
    return 1;
  }

  input_path = argc == 2 ? argv[1] : GenerateInput();
  fprintf(stderr, "Input: %s\n"
          "Compare: time wc -l %s; time iconv -f ISO-8859-1 -t UTF-8 %s >/dev/null\n",
          input_path.c_str(), input_path.c_str(), input_path.c_str());

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
