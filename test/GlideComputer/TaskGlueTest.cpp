#include "FlightData/DerivedInfo.hpp"
#include "GlideComputer/TaskGlue.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/GlideRatio.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Unordered/GotoTask.hpp"
#include "Task/Unordered/UnorderedTestUtil.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

namespace {

struct TaskFixture {
  Waypoints db;
  TaskBehaviour behaviour = UnorderedTest::Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  TaskFixture() {
    db.Optimise();
  }

  TaskType Mode() {
    return ProtectedTaskManager::Lease{ptm}->GetMode();
  }

  bool HasTakeoffPoint() const {
    return db.LookupName(GotoTask::kTakeoffName) != nullptr;
  }
};

} // namespace

TEST(GlideComputer, TakeoffTaskOncePerFlightAndNotOnAnAirStart)
{
  struct Case {
    const char *name;
    bool agl_valid;
    double agl;
    /* the flight state was on the ground before */
    bool ground;
    bool expected;
  };
  static constexpr Case cases[] = {
    {"no terrain", false, 0, true, true},
    {"ground launch", true, 100, true, true},
    {"500 m above terrain", true, 500, true, true},
    {"air start 800 m above terrain", true, 800, true, false},
    {"restart in the air, terrain not loaded", false, 0, false, false},
    {"restart in the air 300 m above terrain", true, 300, false, false},
    {"moving from the first fix, low", true, 20, false, true},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TaskFixture f;
    TaskGlue glue(&f.ptm, nullptr);

    MoreData basic;
    basic.Reset();
    DerivedInfo calculated;
    if (c.ground) {
      calculated.flight.on_ground = true;
      glue.CreateTakeoffTask(basic, calculated, &f.db);
      calculated.flight.on_ground = false;
    }
    calculated.flight.flying = true;
    calculated.flight.takeoff_location = UnorderedTest::kOrigin;
    calculated.flight.takeoff_altitude = 300;
    calculated.altitude_agl = c.agl;
    calculated.altitude_agl_valid = c.agl_valid;

    glue.CreateTakeoffTask(basic, calculated, &f.db);
    EXPECT_EQ(f.HasTakeoffPoint(), c.expected);
    EXPECT_EQ(f.Mode() == TaskType::Goto, c.expected);
  }
}

TEST(GlideComputer, TakeoffTaskThroughThePipeline)
{
  TaskFixture f;
  ComputerSettings settings;
  settings.polar.glide_polar_task = GlidePolar::Invalid();
  ReplayRig rig(settings, &f.db, nullptr, &f.ptm, nullptr);

  SyntheticFlight flight(UnorderedTest::kOrigin, 300, 36000);
  flight.Stand(20).GroundRoll(9, 25);
  for (const auto &r : flight.records)
    rig.Feed(r);
  EXPECT_FALSE(f.HasTakeoffPoint());
  EXPECT_EQ(rig.Calculated().task_mode, std::uint8_t(TaskType::None));

  flight.records.clear();
  flight.GroundRoll(30, 25);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_TRUE(rig.Calculated().flight.flying);
  EXPECT_TRUE(f.HasTakeoffPoint());
  EXPECT_EQ(rig.Calculated().task_mode, std::uint8_t(TaskType::Goto));
  /* the goto's leg reaches the statistics */
  EXPECT_TRUE(rig.computer.GetTaskGlue().GetTaskInfo().task_stats.task_valid);

  /* and the blackboard's calculated record, which the map and the
     InfoBoxes read */
  const std::lock_guard lock{rig.blackboard.mutex};
  const DerivedInfo &shown = rig.blackboard.Calculated();
  EXPECT_TRUE(shown.task_stats.task_valid);
  EXPECT_FALSE(shown.ordered_task_stats.task_valid);
  EXPECT_EQ(shown.task_mode, std::uint8_t(TaskType::Goto));
}

TEST(GlideComputer, AutomaticMacCreadyKeepsSmallChangesOut)
{
  struct Step {
    double mc, clock;
    double stored;
    double stamp;
  };
  static constexpr Step steps[] = {
    {1.0, 100, 1.0, 100},   // none stored yet
    {1.03, 101, 1.0, 100},  // 0.03: the stored value and its stamp stay
    {0.97, 102, 1.0, 100},
    {1.05, 103, 1.05, 103}, // 0.05 counts
    {0.5, 104, 0.5, 104},
  };

  DerivedInfo calculated;
  for (const Step &s : steps) {
    SCOPED_TRACE(s.clock);
    StoreAutoMacCready(calculated, s.mc, s.clock);
    EXPECT_DOUBLE_EQ(calculated.auto_mac_cready, s.stored);
    EXPECT_EQ(calculated.auto_mac_cready_available, Validity(s.stamp));
  }
}

TEST(GlideComputer, ALostPositionLeavesNoValueOfItsLastFix)
{
  TaskFixture f;
  ComputerSettings settings = ReplayRig::WithoutContest();
  ReplayRig rig(settings, &f.db, nullptr, &f.ptm, nullptr);

  /* take off, which gives a goto task back to the field, and glide
     away from it */
  SyntheticFlight flight(UnorderedTest::kOrigin, 300, 36000);
  flight.Stand(20).GroundRoll(40, 25).AeroTow(120, 30, 3)
    .Glide(120, 30, 1);
  for (const auto &r : flight.records)
    rig.Feed(r);
  ASSERT_TRUE(rig.Calculated().flight.flying);

  struct Value {
    const char *name;
    bool (*known)(const DerivedInfo &);
  };
  static constexpr Value values[] = {
    {"leg arrival", [](const DerivedInfo &c) {
      return c.task_stats.current_leg.solution_remaining.IsOk(); }},
    {"leg MC0 arrival", [](const DerivedInfo &c) {
      return c.task_stats.current_leg.solution_mc0.IsOk(); }},
    {"final arrival", [](const DerivedInfo &c) {
      return c.task_stats.total.solution_remaining.IsOk(); }},
    {"leg distance", [](const DerivedInfo &c) {
      return c.task_stats.current_leg.vector_remaining.distance >= 0; }},
    {"task distance to go", [](const DerivedInfo &c) {
      return c.task_stats.total.remaining.distance >= 0; }},
    /* a ratio, or "+++" (0 or less): anything but "---" */
    {"required glide ratio", [](const DerivedInfo &c) {
      const double g = c.task_stats.glide_required;
      return g <= 0 || IsValidGlideRatio(g); }},
    {"average glide ratio", [](const DerivedInfo &c) {
      return c.average_gr != 0; }},
    {"cruise glide ratio", [](const DerivedInfo &c) {
      return IsValidGlideRatio(c.cruise_gr); }},
    {"instantaneous glide ratio", [](const DerivedInfo &c) {
      return IsValidGlideRatio(c.gr); }},
  };

  for (const Value &v : values)
    EXPECT_TRUE(v.known(rig.Calculated())) << "with a fix: " << v.name;

  NMEAInfo lost = flight.records.back();
  lost.location_available.Clear();
  lost.time += 1;
  StampReplayRecord(lost, lost.time);
  rig.Feed(lost);

  const DerivedInfo &shown = rig.Calculated();
  for (const Value &v : values)
    EXPECT_FALSE(v.known(shown)) << "GPS lost: " << v.name;
  /* the task itself stays */
  EXPECT_TRUE(shown.task_stats.task_valid);
  EXPECT_TRUE(shown.flight.flying);
}
