// The IGC writer and its security record.
//
// BM_LogPoint: B records per second through IGCWriter::LogPoint with the
// digest, on a temporary file; Arg 1 with the per-record Sync() that keeps
// a killed recording's fixes, Arg 0 without.
// BM_VerifyTenHours: feeding and verifying a 10-hour 1 Hz file (36,000 B
// records) through the security record.
//
// Outside anchors on the same file, timed in the same run: `openssl dgst
// -md5` (the digest's MD5 work, one context instead of four) and
// `gpsbabel -i igc -f F.igc -o igc -F out.igc` (an IGC read and write of
// the same fixes).  Both are skipped when the tool is not installed.

#include "RecordingLogger/IGCWriter.hpp"
#include "Recording/IGC/GRecord.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::filesystem::path
TempDir()
{
  const auto dir = std::filesystem::temp_directory_path() /
    ("zeplor-igc-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

NMEAInfo
Fix(unsigned i)
{
  NMEAInfo b;
  b.Reset();
  b.UpdateClock();
  b.alive.Update(b.clock);
  b.SetDate(BrokenDate(2024, 7, 3));
  b.SetTimeOfDay(6 * 3600 + i % 64800);
  b.location = GeoPoint::FromDegrees(7.25 + (i % 1000) * 1e-4, 46.5 + (i % 777) * 1e-4);
  b.location_available.Update(b.clock);
  b.gps_altitude = 1000 + i % 500;
  b.gps_altitude_available.Update(b.clock);
  b.baro_altitude = 980 + i % 500;
  b.baro_altitude_available.Update(b.clock);
  b.gps.real = true;
  b.gps.fix_quality = 1;
  b.gps.fix_quality_available.Update(b.clock);
  b.gps.satellites_used = 9;
  b.gps.satellites_used_available.Update(b.clock);
  b.gps.hdop = 0.9;
  return b;
}

/** The 10-hour file, written once. */
const std::string &
TenHourFile()
{
  static const std::string path = [] {
    const auto p = TempDir() / "ten-hours.igc";
    IGCWriter w(p.c_str());
    w.SetSyncFixes(false);
    w.WriteHeader(BrokenDate(2024, 7, 3), "Bench Pilot", "", "ASK 21", "D-1234",
                  "B1", "ABC", "Internal GPS", false);
    for (unsigned i = 0; i < 36000; ++i)
      w.LogPoint(Fix(i));
    w.Sign();
    w.Flush();
    return p.string();
  }();
  return path;
}

void
BM_LogPoint(benchmark::State &state)
{
  const auto path = TempDir() / "logpoint.igc";
  IGCWriter w(path.c_str());
  w.SetSyncFixes(state.range(0) != 0);
  w.WriteHeader(BrokenDate(2024, 7, 3), "Bench Pilot", "", "ASK 21", "D-1234",
                "B1", "ABC", "Internal GPS", false);
  unsigned i = 0;
  for (auto _ : state)
    w.LogPoint(Fix(i++));
  state.SetItemsProcessed(state.iterations());
  state.counters["B_records_per_s"] =
    benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LogPoint)->Arg(0)->Arg(1)->UseRealTime();

void
BM_VerifyTenHours(benchmark::State &state)
{
  const std::string &path = TenHourFile();
  for (auto _ : state) {
    GRecord g;
    g.VerifyGRecordInFile(path.c_str());
  }
}
BENCHMARK(BM_VerifyTenHours)->Unit(benchmark::kMillisecond);

void
RunTool(benchmark::State &state, const char *tool, const std::string &command)
{
  if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "%s is not installed; the anchor is: %s\n", tool, command.c_str());
    state.SkipWithError("not installed");
    return;
  }
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the tool failed");
      break;
    }
}

void
BM_OpensslMd5TenHours(benchmark::State &state)
{
  RunTool(state, "openssl",
          "openssl dgst -md5 '" + TenHourFile() + "' >/dev/null");
}
BENCHMARK(BM_OpensslMd5TenHours)->Unit(benchmark::kMillisecond)->UseRealTime();

void
BM_GpsbabelIgcTenHours(benchmark::State &state)
{
  const std::string out = (TempDir() / "gpsbabel-out.igc").string();
  RunTool(state, "gpsbabel",
          "gpsbabel -i igc -f '" + TenHourFile() + "' -o igc -F '" + out +
          "' >/dev/null 2>&1");
}
BENCHMARK(BM_GpsbabelIgcTenHours)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
