#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

GeoPoint
DegreesMinutes(int lat_deg, double lat_min, int lon_deg, double lon_min)
{
  return GeoPoint(Angle::Degrees(lon_deg + lon_min / 60),
                  Angle::Degrees(lat_deg + lat_min / 60));
}

} // namespace

/* A declared triangle flown in 10.9 h: the traces are recorded through
   the flight and the contest is solved exhaustively at the replay's end
   (solving at every fix under the sanitizers would take minutes). */
TEST(ContestReplay, FAITrianglePassesTheDeclaredTurnPoints)
{
  const std::string path = ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC";

  ComputerSettings settings;
  settings.contest.enable = false;
  settings.contest.predict = true;   /* records the contest traces */
  settings.contest.contest = std::uint8_t(Contest::OLC_FAI);
  ReplayRig rig(settings);

  IgcReplaySource source(path);
  NMEAInfo record;
  while (source.Next(record))
    rig.Feed(record);

  const TraceRecorder &recorder = rig.computer.GetTraceRecorder();
  EXPECT_GT(recorder.GetFullTrace().size(), 4000u);
  EXPECT_LE(recorder.GetContestTrace().size(), 256u);
  /* the merge thread's climb samples went with the trace */
  EXPECT_FALSE(recorder.GetArchive().empty());

  rig.computer.settings.contest.enable = true;
  rig.computer.ProcessIdle(true);

  const ContestStatistics &stats = rig.Calculated().contest_stats;
  for (const auto &r : stats.result) {
    EXPECT_TRUE(std::isfinite(r.score));
    EXPECT_TRUE(std::isfinite(r.distance));
  }

  const ContestResult &fai = stats.GetResult(0);
  const ContestTraceVector &path_fai = stats.GetSolution(0);
  ASSERT_EQ(path_fai.size(), 5u);
  EXPECT_GT(fai.distance, 600000);
  EXPECT_NEAR(fai.score, 0.03 * fai.distance / 100, 1e-6);

  /* C records: Aachen area, the Palatinate, the Rhön */
  const GeoPoint declared[] = {
    DegreesMinutes(50, 49.383, 6, 11.183),
    DegreesMinutes(49, 3.133, 7, 57.383),
    DegreesMinutes(50, 37.817, 10, 9.517),
  };
  for (const GeoPoint &d : declared) {
    double nearest = 1e9;
    for (unsigned k = 1; k <= 3; ++k)
      nearest = std::min(nearest, d.Distance(path_fai[k].location));
    EXPECT_LT(nearest, 10000);
  }
}
