// The glide computer over a long real flight, replayed through the forced
// run as the replay's fast-forward does it: fixes per second for the whole
// replay, median and 99th percentile per fix of ProcessGPS() and
// ProcessIdle(), and the merge with a full traffic list (89 aircraft),
// which runs under the blackboard lock.
//
// GlideComputerBench [IGC file]   (default: the 10.9 h flight 654G6NG1.IGC)

#include "support/ReplayHarness.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

/* the repository lies next to the shared data folder */
std::string igc_path =
  std::string(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");

using Clock = std::chrono::steady_clock;

double
Micros(Clock::duration d) noexcept
{
  return std::chrono::duration<double, std::micro>(d).count();
}

double
Quantile(std::vector<double> v, double q)
{
  if (v.empty())
    return 0;
  const std::size_t i = std::min(v.size() - 1, std::size_t(q * double(v.size())));
  std::nth_element(v.begin(), v.begin() + i, v.end());
  return v[i];
}

void
Replay(benchmark::State &state)
{
  for (auto _ : state) {
    ReplayRig rig;
    IgcReplaySource source(igc_path);

    std::vector<double> gps, idle;
    NMEAInfo record;
    unsigned fixes = 0;
    const auto start = Clock::now();
    while (source.Next(record)) {
      {
        auto replay = rig.blackboard.LockReplayData();
        *replay = record;
      }
      rig.merge.ReplayMerge();

      {
        const std::lock_guard lock{rig.blackboard.mutex};
        rig.computer.basic = rig.blackboard.Basic();
      }
      rig.computer.Expire();

      const auto t0 = Clock::now();
      rig.computer.ProcessGPS(true);
      const auto t1 = Clock::now();
      rig.computer.ProcessIdle(false);
      const auto t2 = Clock::now();
      gps.push_back(Micros(t1 - t0));
      idle.push_back(Micros(t2 - t1));

      {
        const std::lock_guard lock{rig.blackboard.mutex};
        rig.blackboard.SetCalculated() = rig.computer.calculated;
      }
      ++fixes;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    state.counters["fixes"] = fixes;
    state.counters["fixes_per_s"] = seconds > 0 ? fixes / seconds : 0;
    state.counters["gps_median_us"] = Quantile(gps, 0.5);
    state.counters["gps_p99_us"] = Quantile(gps, 0.99);
    state.counters["idle_median_us"] = Quantile(idle, 0.5);
    state.counters["idle_p99_us"] = Quantile(idle, 0.99);
  }
}

void
MergeWithTraffic(benchmark::State &state)
{
  ReplayRig rig;
  NMEAInfo record;
  record.Reset();
  StampReplayRecord(record, 36000);
  record.SetTimeOfDay(36000);
  record.location = GeoPoint::FromDegrees(7, 51);
  record.location_available.Update(record.clock);
  record.gps_altitude = 1000;
  record.gps_altitude_available.Update(record.clock);
  TrafficList &traffic = record.flarm.traffic;
  for (unsigned i = 0; i < TrafficList::MAX_COUNT; ++i) {
    FlarmTraffic &t = *traffic.AllocateTraffic();
    /* FLARM ids of their own, without track, turn rate, speed or climb:
       the traffic estimate fills them all */
    t.Clear(FlarmId(0xDD0000 + i));
    t.id_type = 3;
    t.valid.Update(record.clock);
    t.relative_north = 100. * i;
    t.relative_east = 50. * i;
    t.relative_altitude = std::int16_t(i);
  }

  double time = 36000;
  Clock::duration total{};
  std::size_t merges = 0;
  for (auto _ : state) {
    time += 1;
    StampReplayRecord(record, time);
    record.SetTimeOfDay(time);
    record.location_available.Update(time);
    record.gps_altitude_available.Update(time);
    /* every aircraft reported again, a little further on */
    for (FlarmTraffic &t : traffic) {
      t.valid.Update(time);
      t.relative_north += 20;
      t.relative_altitude = std::int16_t(t.relative_altitude + 1);
    }
    {
      auto replay = rig.blackboard.LockReplayData();
      *replay = record;
    }
    const auto start = Clock::now();
    rig.merge.ReplayMerge();
    total += Clock::now() - start;
    ++merges;
  }

  {
    const std::lock_guard lock{rig.blackboard.mutex};
    const TrafficList &merged = rig.blackboard.Basic().flarm.traffic;
    if (merged.count != TrafficList::MAX_COUNT || !merged.list[0].location_available)
      state.SkipWithError("the traffic did not reach the merge");
  }

  /* the merge runs every 50 ms and holds the blackboard lock for all of
     it: it must stay well under 1 ms */
  const double per_merge = merges > 0 ? Micros(total) / merges : 0;
  state.counters["us_per_merge"] = per_merge;
  state.counters["budget_us"] = 1000;
  std::printf("merge with %zu traffic records: %.1f us per merge "
              "(budget: well under 1000 us of the 50 ms period)\n",
              std::size_t(TrafficList::MAX_COUNT), per_merge);
}

} // namespace

BENCHMARK(Replay)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(MergeWithTraffic)->Unit(benchmark::kMicrosecond);

int
main(int argc, char **argv)
{
  benchmark::Initialize(&argc, argv);
  if (argc > 1)
    igc_path = argv[1];
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
