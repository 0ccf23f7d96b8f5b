/* A real flight replayed through an ordered task built from the task declared
   in its IGC file: the start, every turn point and the finish at the times the
   trace shows, and distances checked by hand. */

#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"
#include "Task/TaskEvents.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Declared {
  GeoPoint location;
  std::string name;
};

struct IgcFlight {
  /** The declared points: take-off, start, turn points, finish, landing. */
  std::vector<Declared> declaration;
  std::vector<AircraftState> fixes;
};

/** Digits at [pos, pos + len) as a number; -1 when they are not all digits. */
int
Number(std::string_view line, std::size_t pos, std::size_t len)
{
  int value = -1;
  if (pos + len > line.size())
    return -1;
  const char *first = line.data() + pos, *last = first + len;
  const auto [end, ec] = std::from_chars(first, last, value);
  return ec == std::errc() && end == last ? value : -1;
}

/** DDMMmmm[NS]DDDMMmmm[EW] at @p pos; invalid when malformed. */
GeoPoint
ParseLocation(std::string_view line, std::size_t pos)
{
  const int lat_d = Number(line, pos, 2), lat_m = Number(line, pos + 2, 5);
  const int lon_d = Number(line, pos + 8, 3), lon_m = Number(line, pos + 11, 5);
  if (lat_d < 0 || lat_m < 0 || lon_d < 0 || lon_m < 0 || line.size() < pos + 17)
    return GeoPoint::Invalid();

  double lat = lat_d + lat_m / 60000.;
  double lon = lon_d + lon_m / 60000.;
  if (line[pos + 7] == 'S')
    lat = -lat;
  if (line[pos + 16] == 'W')
    lon = -lon;
  return GeoPoint::FromDegrees(lon, lat);
}

/** The C records (task declaration) and B records (fixes, GPS altitude) of a file. */
IgcFlight
ReadIgc(const char *path)
{
  IgcFlight flight;
  std::ifstream file(path);
  std::string line;
  bool header_seen = false;

  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();

    if (line.size() >= 18 && line[0] == 'C') {
      /* the first C record carries the declaration's date and point count */
      if (!header_seen) {
        header_seen = true;
        continue;
      }
      flight.declaration.push_back({ParseLocation(line, 1), line.substr(18)});
    } else if (line.size() >= 35 && line[0] == 'B') {
      const int h = Number(line, 1, 2), m = Number(line, 3, 2), s = Number(line, 5, 2);
      const int altitude = Number(line, 30, 5);
      const GeoPoint location = ParseLocation(line, 7);
      if (h < 0 || m < 0 || s < 0 || altitude < 0 || !location.IsValid())
        continue;

      AircraftState fix;
      fix.Reset();
      fix.location = location;
      fix.altitude = altitude;
      fix.time = h * 3600 + m * 60 + s;
      fix.flying = true;
      if (!flight.fixes.empty()) {
        const AircraftState &last = flight.fixes.back();
        const double dt = fix.time - last.time;
        if (dt > 0)
          fix.ground_speed = last.location.Distance(fix.location) / dt;
      }
      flight.fixes.push_back(fix);
    }
  }
  return flight;
}

constexpr double
Time(int h, int m, int s)
{
  return h * 3600 + m * 60 + s;
}

/** Events with the time of the fix that caused them. */
struct TimedEvents final : TaskEvents {
  const double *now;
  std::vector<std::pair<std::string, double>> events;

  explicit TimedEvents(const double &_now) : now(&_now) {}

  void Add(std::string what) { events.emplace_back(std::move(what), *now); }

  void EnterTransition(const TaskWaypoint &p) noexcept override {
    Add("enter " + std::to_string(p.GetWaypoint().id));
  }
  void ExitTransition(const TaskWaypoint &p) noexcept override {
    Add("exit " + std::to_string(p.GetWaypoint().id));
  }
  void ActiveAdvanced(const TaskWaypoint &, unsigned index) noexcept override {
    Add("advanced " + std::to_string(index));
  }
  void RequestArm(const TaskWaypoint &) noexcept override { Add("arm"); }
  void TaskStart() noexcept override { Add("start"); }
  void TaskFinish() noexcept override { Add("finish"); }

  /** Times of one kind of event. */
  std::vector<double> Times(const std::string &what) const {
    std::vector<double> t;
    for (const auto &[e, time] : events)
      if (e == what)
        t.push_back(time);
    return t;
  }
};

WaypointPtr
MakeWaypoint(const GeoPoint &location, uint32_t id, const std::string &name)
{
  auto wp = std::make_shared<Waypoint>(location);
  wp->id = id;
  wp->name = name;
  return wp;
}

} // namespace

TEST(TaskReplay, DeclaredTriangleFlownThroughTheOrderedTask)
{
  const IgcFlight igc = ReadIgc(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");
  ASSERT_GT(igc.fixes.size(), 9000u);

  /* take-off and landing (0, 0) around start, two turn points and finish */
  ASSERT_EQ(igc.declaration.size(), 6u);
  std::vector<Declared> declared(igc.declaration.begin() + 1, igc.declaration.end() - 1);
  EXPECT_EQ(declared.front().name, "1");
  EXPECT_EQ(declared.back().name, "4");

  TaskBehaviour behaviour;
  behaviour.SetDefaults();
  OrderedTaskSettings settings = behaviour.ordered_defaults;
  /* the take-off run crosses the line at 08:12:50, before the gate opens */
  settings.start_constraints.open_time = int32_t(Time(8, 15, 0));

  OrderedTask task(behaviour);
  task.SetOrderedTaskSettings(settings);

  /* a 10 km start line, 500 m turn point cylinders and a 3 km finish cylinder */
  std::vector<WaypointPtr> waypoints;
  for (std::size_t i = 0; i < declared.size(); ++i)
    waypoints.push_back(MakeWaypoint(declared[i].location, uint32_t(i + 1), declared[i].name));

  ASSERT_TRUE(task.Append(StartPoint(std::make_unique<LineSectorZone>(declared[0].location, 10000),
                                     waypoints[0], behaviour, settings)));
  for (std::size_t i = 1; i + 1 < declared.size(); ++i)
    ASSERT_TRUE(task.Append(ASTPoint(std::make_unique<CylinderZone>(declared[i].location, 500),
                                     waypoints[i], behaviour)));
  ASSERT_TRUE(task.Append(FinishPoint(std::make_unique<CylinderZone>(declared.back().location, 3000),
                                      waypoints.back(), behaviour, settings)));
  task.UpdateGeometry();
  ASSERT_TRUE(task.GetStats().task_valid);

  double now = 0;
  TimedEvents log(now);
  task.SetTaskEvents(log);

  GlidePolar polar(1);
  double started_at = -1, finished_at = -1;
  double scored_before_start = 0;
  std::vector<double> advanced;
  for (std::size_t f = 1; f < igc.fixes.size(); ++f) {
    now = igc.fixes[f].time;
    task.Update(igc.fixes[f], igc.fixes[f - 1], polar);
    if (started_at < 0) {
      if (task.TaskStarted())
        started_at = now;
      else
        scored_before_start = std::max(scored_before_start, task.GetStats().distance_scored);
    }
    if (finished_at < 0 && task.GetStats().task_finished)
      finished_at = now;
  }

  /* the times the trace shows */
  EXPECT_DOUBLE_EQ(started_at, Time(8, 18, 38));
  EXPECT_DOUBLE_EQ(task.GetStats().start.time, Time(8, 18, 34));
  EXPECT_EQ(log.Times("advanced 1"), std::vector<double>{Time(8, 18, 38)});
  EXPECT_EQ(log.Times("advanced 2"), std::vector<double>{Time(11, 43, 46)});
  EXPECT_EQ(log.Times("advanced 3"), std::vector<double>{Time(14, 36, 42)});
  EXPECT_DOUBLE_EQ(task.GetPoint(1)->GetEnteredState().time, Time(11, 43, 46));
  EXPECT_DOUBLE_EQ(task.GetPoint(2)->GetEnteredState().time, Time(14, 36, 42));
  EXPECT_DOUBLE_EQ(finished_at, Time(18, 24, 42));
  EXPECT_DOUBLE_EQ(task.GetFinishPoint()->GetEnteredState().time, Time(18, 24, 42));
  EXPECT_EQ(log.Times("start"), std::vector<double>{Time(8, 18, 38)});
  EXPECT_EQ(log.Times("finish"), std::vector<double>{Time(18, 24, 42)});
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 3u);
  EXPECT_EQ(scored_before_start, 0);

  /* by hand, from the declared points: the nominal distance deducts the finish
     cylinder; the scored distance runs from where the start was scored (on the
     line) through the turn points' centres to the finish, less each turn point
     cylinder's radius on both of its legs and the finish radius */
  double legs = 0;
  for (std::size_t i = 1; i < declared.size(); ++i)
    legs += declared[i - 1].location.EllipsoidDistance(declared[i].location);
  EXPECT_NEAR(legs, 752055, 1);

  const TaskStats &stats = task.GetStats();
  EXPECT_NEAR(stats.distance_nominal, legs - 3000, 1);

  const GeoPoint start = task.GetPoint(0)->GetLocationScored();
  EXPECT_LE(start.EllipsoidDistance(declared[0].location), 5000 + 1);
  const double scored_legs = legs - declared[0].location.EllipsoidDistance(declared[1].location) +
    start.EllipsoidDistance(declared[1].location);
  EXPECT_NEAR(stats.distance_scored, scored_legs - 2 * 500 - 2 * 500 - 3000, 1);
  EXPECT_NEAR(stats.distance_scored, legs - 5000, 1);
  EXPECT_TRUE(stats.task_finished);
  /* the FAI finish height: the start's altitude less 1000 m */
  EXPECT_DOUBLE_EQ(task.GetFinishPoint()->GetFaiFinishHeight(),
                   std::max(0., task.GetStartPoint()->GetExitedState().altitude - 1000));
}
