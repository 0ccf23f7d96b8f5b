#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

/* Readers as the analysis pages are, beside a replay on another thread;
   meant for ThreadSanitizer as much as for the figures. */
TEST(FlightAnalysis, ReadersBesideAReplay)
{
  ReplayRig rig(ReplayRig::WithoutContest());
  std::atomic_bool done{false};

  std::thread replay([&]{
    IgcReplaySource source(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
    NMEAInfo record;
    for (unsigned i = 0; i < 4000 && source.Next(record); ++i)
      rig.Feed(record);
    done = true;
  });

  unsigned reads = 0;
  std::size_t winds = 0, altitudes = 0;
  double thermal_height = 0;
  while (!done) {
    {
      const FlightStatistics &s = rig.computer.GetFlightStatistics();
      const std::lock_guard lock{s.mutex};
      altitudes = s.altitude.GetCount();
      (void)s.vario_circling_histogram.Quantile(0.5);
    }
    winds = rig.computer.GetWindHistory()->GetList().size();
    thermal_height = rig.computer.GetCuSonde()->thermal_height;
    (void)rig.computer.GetFlightStatistics().GetMaxWorkingHeight();
    ++reads;
    std::this_thread::yield();
  }
  replay.join();

  EXPECT_GT(reads, 0u);
  EXPECT_GT(winds, 0u);
  EXPECT_GT(altitudes, 0u);
  EXPECT_GE(thermal_height, 0);
}
