// Flight replay: an IGC file through the replay's path of "play the rest"
// (IGC replay, replay record, merge and calculation steps), the parser
// and spline alone, and the take-off-to-landing summary of the flight
// lists, for 654G6NG1.IGC (9,762 fixes) and MD_85ugkjj1.IGC.
//
//   ReplayBench [benchmark flags]
//
// Outside anchor: when gpsbabel is installed, the same files are read
// with `gpsbabel -i igc -f FILE -o unicsv -F /dev/null` (a whole process
// per run), printed beside the parser-alone figure; otherwise the command
// is printed.

#include "RecordingReplay/CatmullRomInterpolator.hpp"
#include "RecordingReplay/IgcFlightSummary.hpp"
#include "RecordingReplay/IgcReplay.hpp"
#include "RecordingReplay/Replay.hpp"
#include "support/ReplayHarness.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char *const FILES[] = {
  ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC",
  ZEPLOR_SHARED_DATA_DIR "/igc/MD_85ugkjj1.IGC",
};

std::string
Name(const char *path)
{
  const std::string p{path};
  return p.substr(p.rfind('/') + 1);
}

/* IGC replay, replay record, merge and calculation: Replay::ProcessAll */
void
BM_ReplayGlideComputer(benchmark::State &state)
{
  const char *path = FILES[state.range(0)];
  unsigned fixes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto rig = std::make_unique<ReplayRig>();
    Replay replay(rig->blackboard);
    replay.Start(Path(path));
    state.ResumeTiming();

    fixes = replay.ProcessAll(rig->merge, rig->calculation, 0);
    benchmark::DoNotOptimize(rig->Calculated().flight.flying);

    state.PauseTiming();
    replay.Stop();
    rig.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * fixes);
  state.SetLabel(Name(path) + ", fixes/s");
}
BENCHMARK(BM_ReplayGlideComputer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/* the parser and the spline alone */
void
BM_IgcParseInterpolate(benchmark::State &state)
{
  const char *path = FILES[state.range(0)];
  unsigned fixes = 0;
  for (auto _ : state) {
    IgcReplay replay{Path(path)};
    CatmullRomInterpolator spline;
    NMEAInfo record;
    record.Reset();
    fixes = 0;
    double sum = 0;
    while (replay.Update(record)) {
      ++fixes;
      spline.Update(record.time, record.location, record.gps_altitude,
                    record.baro_altitude);
      if (spline.Ready())
        sum += spline.Interpolate(spline.GetPoint(1).time + 0.5).gps_altitude;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * fixes);
  state.SetLabel(Name(path) + ", fixes/s");
}
BENCHMARK(BM_IgcParseInterpolate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/* the same files through gpsbabel */
void
BM_GpsbabelIgc(benchmark::State &state)
{
  const char *path = FILES[state.range(0)];
  const std::string command = std::string("gpsbabel -i igc -f '") + path +
    "' -o unicsv -F /dev/null";
  if (std::system("command -v gpsbabel >/dev/null 2>&1") != 0) {
    std::fprintf(stderr, "gpsbabel is not installed; the anchor is: %s\n",
                 command.c_str());
    state.SkipWithError("gpsbabel is not installed");
    return;
  }

  const std::string quiet = command + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(quiet.c_str()) != 0) {
      /* it refuses MD_85ugkjj1.IGC: "task waypoint (C) record parse error" */
      state.SkipWithError("gpsbabel refused the file");
      break;
    }

  state.SetLabel(Name(path) + ": " + command.substr(0, command.find(" -f")) +
                 " -f FILE -o unicsv, whole process");
}
BENCHMARK(BM_GpsbabelIgc)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
  ->Iterations(5)->UseRealTime();

/* the flight lists' summary of one file */
void
BM_FlightSummary(benchmark::State &state)
{
  const char *path = FILES[state.range(0)];
  for (auto _ : state) {
    const auto summary = ReadIgcFlightSummary(Path(path));
    benchmark::DoNotOptimize(summary.duration);
  }
  state.SetLabel(Name(path));
}
BENCHMARK(BM_FlightSummary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
