// The log book's costs: fixes per second of AnalyseFile() on the real IGC
// files (the flight computations and the scoring, as start-up runs them
// on every new file), GroupRecordings() of 500 recordings and
// MergeIntoLogbook() of a flight into 5,000 rows.  Beside it runs (or,
// without node, prints) the public scorer igc-xc-score on the same files.
//
// LogbookBench [IGC file...]   (default: the files of shared/data/igc)

#include "RecordingLogbook/LogbookFile.hpp"
#include "RecordingLogbook/LogbookUpdate.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "IgcXcScore.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double
Seconds(Clock::duration d) noexcept
{
  return std::chrono::duration<double>(d).count();
}

void
Analyse(const std::vector<std::string> &files)
{
  std::printf("AnalyseFile:\n");
  for (const auto &path : files) {
    QuietOperationEnvironment env;
    const auto start = Clock::now();
    AnalysisResult result;
    try {
      result = AnalyseFile(Path(path.c_str()), AnalysisSettings{}, env);
    } catch (...) {
      std::printf("  %s: not readable\n", path.c_str());
      continue;
    }
    const double s = Seconds(Clock::now() - start);
    std::printf("  %-50s %6u fixes %2zu flight(s) %8.3f s %10.0f fixes/s\n",
                std::filesystem::path(path).filename().c_str(), result.fixes,
                result.recordings.size(), s, s > 0 ? result.fixes / s : 0);
    for (const auto &r : result.recordings)
      std::printf("    %s\n", FormatLogbookRow(r.entry).c_str());
  }
}

void
IgcXcScore(const std::vector<std::string> &files)
{
  std::printf("\nigc-xc-score (XContest), the same files:\n");
  /* some of the files are broken on purpose: probe with the first it reads */
  std::optional<std::string> command;
  for (const auto &path : files)
    if ((command = FindIgcXcScore(path)))
      break;
  for (const auto &path : files) {
    const std::string run = (command ? *command : std::string("igc-xc-score")) +
      " \"" + path + "\" out=/tmp/logbookbench-igc-xc-score.json scoring=XContest quiet=true";
    if (!command) {
      std::printf("  %s\n", run.c_str());
      continue;
    }
    const auto start = Clock::now();
    const int status = std::system(run.c_str());
    std::printf("  %s: exit status %d, %.3f s\n",
                std::filesystem::path(path).filename().c_str(), status,
                Seconds(Clock::now() - start));
  }
  if (!command)
    std::printf("  node or the igc-xc-score package is missing: scripts/bench installs it\n"
                "  with npm; or run the commands above\n");
}

/* GCC 12 at -O3 (-Wrestrict) reports an overlap inside libstdc++ for
   "f" + a string; the literal never overlaps the string */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
Logbook::Recording
MakeRecording(unsigned i)
{
  Logbook::Recording r;
  r.entry.takeoff = BrokenDateTime(2024, 1, 1, 10, 0, 0).AddSeconds(std::int64_t(i / 2) * 86400);
  r.entry.landing = r.entry.takeoff.AddSeconds(3 * 3600);
  r.entry.log_file = "f" + std::to_string(i) + ".igc";
  r.entry.file_type = "IGC";
  r.entry.recorder_code = i % 2 ? "ZPL" : "LXV";
  for (unsigned m = 0; m < 180; ++m) {
    const BrokenDateTime t = r.entry.takeoff.AddSeconds(m * 60);
    r.track.push_back({t, GeoPoint(Angle::Degrees(8 + m * 0.01), Angle::Degrees(47))});
  }
  return r;
}
#pragma GCC diagnostic pop

void
Group(benchmark::State &state)
{
  std::vector<Logbook::Recording> recordings;
  for (unsigned i = 0; i < 500; ++i)
    recordings.push_back(MakeRecording(i));
  for (auto _ : state)
    benchmark::DoNotOptimize(Logbook::GroupRecordings(recordings, {}));
}

void
Merge(benchmark::State &state)
{
  const std::string path = "/tmp/logbookbench-logbook.csv";
  std::vector<LogbookEntry> rows;
  for (unsigned i = 0; i < 5000; ++i)
    rows.push_back(MakeRecording(2 * i).entry);
  WriteLogbook(Path(path.c_str()), rows);

  LogbookEntry e = MakeRecording(2 * 5000).entry;
  unsigned n = 0;
  for (auto _ : state) {
    e.log_file = "new" + std::to_string(n++) + ".igc";
    state.PauseTiming();
    WriteLogbook(Path(path.c_str()), rows);
    state.ResumeTiming();
    MergeIntoLogbook(Path(path.c_str()), {e}, {});
  }
  std::filesystem::remove(path);
}

} // namespace

BENCHMARK(Group)->Unit(benchmark::kMillisecond);
BENCHMARK(Merge)->Unit(benchmark::kMillisecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);

  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i)
    files.emplace_back(argv[i]);
  if (files.empty())
    for (const auto &e : std::filesystem::directory_iterator(ZEPLOR_SHARED_DATA_DIR "/igc"))
      files.push_back(e.path().string());
  std::sort(files.begin(), files.end());

  Analyse(files);
  IgcXcScore(files);

  std::printf("\nGroupRecordings of 500 recordings, MergeIntoLogbook into 5,000 rows:\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
