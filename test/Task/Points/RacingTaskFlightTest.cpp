/* A racing task built by hand and flown with the fixes of a real flight: the
   declared 767 km triangle of the IGC file, with a start line at the home
   field, 500 m turn point cylinders and a 3 km finish cylinder. */

#include "Task/Advance/TaskAdvance.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using namespace TaskTest;

namespace {

/** The position fixes (B records) of an IGC file; GPS altitude. */
std::vector<AircraftState>
ReadFixes(const char *path)
{
  std::vector<AircraftState> fixes;
  std::ifstream file(path);
  std::string line;
  const auto number = [&](std::size_t pos, std::size_t len) {
    return std::stoi(line.substr(pos, len));
  };

  while (std::getline(file, line)) {
    if (line.size() < 35 || line[0] != 'B')
      continue;

    double lat = number(7, 2) + number(9, 5) / 60000.;
    if (line[14] == 'S')
      lat = -lat;
    double lon = number(15, 3) + number(18, 5) / 60000.;
    if (line[23] == 'W')
      lon = -lon;

    AircraftState s = MakeState(GeoPoint::FromDegrees(lon, lat), number(30, 5),
                                number(1, 2) * 3600 + number(3, 2) * 60 + number(5, 2));
    fixes.push_back(s);
  }
  return fixes;
}

constexpr double Time(int h, int m, int s) { return h * 3600 + m * 60 + s; }

struct Event {
  unsigned point;
  bool enter;
  /** the fix that shows the transition */
  double time;
  /** the time recorded in the point */
  double recorded;
};

} // namespace

TEST(RacingTaskFlight, ZoneEntriesAndExitsOfARealFlight)
{
  const auto fixes = ReadFixes(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(fixes.size(), 9000u);

  TaskBehaviour behaviour;
  behaviour.SetDefaults();
  OrderedTaskSettings ordered;
  ordered.SetDefaults();
  /* the take-off run crosses the line at 08:12:50: before the gate opens */
  ordered.start_constraints.open_time = int32_t(Time(8, 15, 0));

  const GeoPoint home = GeoPoint::FromDegrees(6 + 11.183 / 60, 50 + 49.383 / 60);
  const GeoPoint tp1 = GeoPoint::FromDegrees(7 + 57.383 / 60, 49 + 3.133 / 60);
  const GeoPoint tp2 = GeoPoint::FromDegrees(10 + 9.517 / 60, 50 + 37.817 / 60);

  PointChain chain;
  auto &start = chain.Add(std::make_unique<StartPoint>(
    std::make_unique<LineSectorZone>(home, 10000), MakeWaypoint(home, 0, 1), behaviour,
    ordered));
  chain.Add(std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(tp1, 500),
                                       MakeWaypoint(tp1, 0, 2), behaviour));
  chain.Add(std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(tp2, 500),
                                       MakeWaypoint(tp2, 0, 3), behaviour));
  auto &finish = chain.Add(std::make_unique<FinishPoint>(
    std::make_unique<CylinderZone>(home, 3000), MakeWaypoint(home, 0, 4), behaviour, ordered));
  chain.Link(0);

  /* the line runs across the first leg (146.6°): its half disk faces 326.6° */
  const auto &line = static_cast<const SectorZone &>(start.GetObservationZone());
  EXPECT_NEAR(std::remainder(line.GetStartRadial().Degrees() - 236.6, 360.), 0, 0.5);
  EXPECT_NEAR(std::remainder(line.GetEndRadial().Degrees() - 56.6, 360.), 0, 0.5);

  /* the ordered task's step: the points from the one before the active one up
     to the active one, each checked for transitions, then sampled; the active
     one asks the advance */
  SmartTaskAdvance advance;
  unsigned active = 0;
  std::vector<Event> events;
  std::vector<double> advanced;
  for (std::size_t f = 1; f < fixes.size(); ++f) {
    const AircraftState &now = fixes[f], &last = fixes[f - 1];
    for (unsigned i = active > 0 ? active - 1 : 0; i <= active; ++i) {
      OrderedTaskPoint &p = chain[i];
      const bool entered = p.TransitionEnter(now, last);
      const bool exited = p.TransitionExit(now, last, chain.projection);
      if (entered)
        events.push_back({i, true, now.time, p.GetEnteredState().time});
      if (exited)
        events.push_back({i, false, now.time, p.GetExitedState().time});
      p.UpdateSampleNear(now, chain.projection);

      if (i == active && advance.CheckReadyToAdvance(p, now, entered, exited)) {
        advance.SetArmed(false);
        if (active + 1 < chain.points.size()) {
          chain.SetActive(++active);
          advanced.push_back(now.time);
          break;
        }
      }
    }
  }

  /* the times the trace shows (found from the fixes by hand) */
  const Event expected[] = {
    {0, false, Time(8, 18, 38), Time(8, 18, 34)},
    {1, true, Time(11, 43, 46), Time(11, 43, 46)},
    {1, false, Time(11, 44, 6), Time(11, 44, 2)},
    {2, true, Time(14, 36, 42), Time(14, 36, 42)},
    {2, false, Time(14, 37, 10), Time(14, 37, 6)},
    {3, true, Time(18, 24, 42), Time(18, 24, 42)},
    /* leaving and re-entering the finish: the first entry stays recorded */
    {3, false, Time(18, 27, 18), Time(18, 27, 14)},
    {3, true, Time(18, 32, 26), Time(18, 24, 42)},
    {3, false, Time(18, 35, 58), Time(18, 35, 54)},
    {3, true, Time(18, 57, 2), Time(18, 24, 42)},
  };

  /* the start line is also crossed backwards before the start: only the events
     of the expected kinds count here */
  std::vector<Event> seen;
  for (const Event &e : events)
    if (!(e.point == 0 && e.enter))
      seen.push_back(e);

  ASSERT_EQ(seen.size(), std::size(expected));
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].point, expected[i].point) << i;
    EXPECT_EQ(seen[i].enter, expected[i].enter) << i;
    EXPECT_DOUBLE_EQ(seen[i].time, expected[i].time) << i;
    EXPECT_DOUBLE_EQ(seen[i].recorded, expected[i].recorded) << i;
  }

  /* the advance moved on at the start and at each turn point, never past the finish */
  const double expected_advance[] = {Time(8, 18, 38), Time(11, 43, 46), Time(14, 36, 42)};
  ASSERT_EQ(advanced.size(), std::size(expected_advance));
  for (std::size_t i = 0; i < advanced.size(); ++i)
    EXPECT_DOUBLE_EQ(advanced[i], expected_advance[i]);
  EXPECT_EQ(active, 3u);
  EXPECT_EQ(advance.GetState(), TaskAdvance::State::Auto);

  /* scored states: the start at its exit, the finish at its first entry */
  EXPECT_DOUBLE_EQ(start.GetScoredState().time, Time(8, 18, 34));
  EXPECT_DOUBLE_EQ(finish.GetScoredState().time, Time(18, 24, 42));
  EXPECT_TRUE(chain[1].HasSampled());
  EXPECT_TRUE(chain[2].HasSampled());
}
