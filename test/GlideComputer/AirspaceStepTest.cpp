#include "GlideComputer/Airspace/AirspaceWarningStep.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/Path.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Airspace/ReadAirspace.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

Airspaces &
Germany()
{
  static Airspaces *airspaces = [] {
    auto *a = new Airspaces();
    NullOperationEnvironment env;
    ReadAirspaceFileWithProgress(*a, Path(ZEPLOR_SHARED_DATA_DIR
                                          "/airspace/germany_2026_03.txt"),
                                 env);
    a->Optimise();
    return a;
  }();
  return *airspaces;
}

AircraftState
LevelAt(const GeoPoint &p)
{
  AircraftState s;
  s.Reset();
  s.location = p;
  s.altitude = 1200;
  s.flying = true;
  return s;
}

/** Warned airspaces at 1200 m whose centre is inside and a point 8 km to
    the west outside, by name. */
std::vector<ConstAirspacePtr>
Targets(const AirspaceWarningManager &manager)
{
  std::vector<ConstAirspacePtr> targets;
  for (const Airspace &value : Germany().QueryAll()) {
    const auto &a = value.GetAirspace();
    const auto west = GeoVector(8000, Angle::Degrees(270)).EndPoint(a.GetCenter());
    if (a.IsActive() && manager.IsClassWarningEnabled(a) &&
        a.Inside(a.GetCenter()) && a.InsideBand(LevelAt(a.GetCenter())) &&
        !a.Inside(west) && !a.Inside(LevelAt(west)))
      targets.push_back(value.GetAirspacePtr());
  }
  std::sort(targets.begin(), targets.end(), [](const auto &a, const auto &b) {
    return a->GetName() < b->GetName();
  });
  return targets;
}

/** The step over the German airspace, a glider flying east at 1200 m. */
class AirspaceStepTest : public testing::Test {
protected:
  ComputerSettings settings;
  AirspaceWarningManager manager{AirspaceWarningSettings{}, Germany()};
  ProtectedAirspaceWarningManager warnings{manager};
  AirspaceWarningStep step;
  MoreData basic;
  DerivedInfo calculated;
  GeoPoint location;
  double time = 36000;

  void SetUp() override {
    settings.SetDefaults();
    settings.airspace.enable_warnings = true;
    manager.SetConfig(settings.airspace);
    step.SetManager(&Germany(), &warnings);
    basic.Reset();
    calculated.Reset();
    calculated.flight.flying = true;
  }

  void StartWestOf(const AbstractAirspace &a) {
    location = GeoVector(8000, Angle::Degrees(270)).EndPoint(a.GetCenter());
  }

  /** One idle step @p seconds after the last, 40 m/s east. */
  void Fly(double seconds = 1) {
    time += seconds;
    location = GeoVector(40 * seconds, Angle::Degrees(90)).EndPoint(location);
    basic.time = basic.clock = time;
    basic.time_available.Update(time);
    basic.location = location;
    basic.location_available.Update(time);
    basic.gps_altitude = basic.nav_altitude = 1200;
    basic.gps_altitude_available.Update(time);
    basic.track = Angle::Degrees(90);
    basic.track_available.Update(time);
    basic.ground_speed = basic.true_airspeed = 40;
    basic.ground_speed_available.Update(time);
    step.Update(settings, basic, calculated);
  }

  bool Warned(const AbstractAirspace &a) const {
    const ProtectedAirspaceWarningManager::Lease lease(warnings);
    const auto *w = lease->FindWarning(a);
    return w != nullptr && w->IsActiveUnacknowledged();
  }

  AirspaceWarning::State StateOf(const AbstractAirspace &a) const {
    const ProtectedAirspaceWarningManager::Lease lease(warnings);
    const auto *w = lease->FindWarning(a);
    return w != nullptr ? w->GetState() : AirspaceWarning::NONE;
  }

  unsigned Serial() const {
    const ProtectedAirspaceWarningManager::Lease lease(warnings);
    return lease->GetSerial();
  }
};

} // namespace

TEST_F(AirspaceStepTest, WarnsStampsResetsAndClears)
{
  const auto targets = Targets(manager);
  ASSERT_FALSE(targets.empty());
  const AbstractAirspace &target = *targets.front();
  StartWestOf(target);

  /* far away: no warning yet, no stamp */
  Fly();
  Fly();
  EXPECT_FALSE(calculated.airspace_warnings);

  Validity first_stamp;
  for (unsigned i = 0; i < 250 && !Warned(target); ++i)
    Fly();
  ASSERT_TRUE(Warned(target)) << target.GetName();
  ASSERT_TRUE(calculated.airspace_warnings);
  first_stamp = calculated.airspace_warnings;

  for (unsigned i = 0; i < 250 && StateOf(target) != AirspaceWarning::INSIDE; ++i)
    Fly();
  ASSERT_EQ(StateOf(target), AirspaceWarning::INSIDE);
  EXPECT_TRUE(calculated.airspace_warnings.IsNewerThan(first_stamp));

  /* acknowledged, then a time warp: the manager starts afresh at the
     next step and the warning is new again */
  warnings.AcknowledgeAll();
  Fly();
  EXPECT_FALSE(Warned(target));
  time -= 120;
  /* the warp resets the step; the next fix starts its time steps */
  Fly();
  Fly();
  EXPECT_FALSE(Warned(target));
  Fly();
  EXPECT_TRUE(Warned(target)) << "not reset after the time warp";

  /* warnings switched off: cleared once */
  settings.airspace.enable_warnings = false;
  Fly();
  {
    const ProtectedAirspaceWarningManager::Lease lease(warnings);
    EXPECT_TRUE(lease->empty());
  }
  const unsigned serial = Serial();
  Fly();
  Fly();
  EXPECT_EQ(Serial(), serial) << "cleared more than once";
}

TEST_F(AirspaceStepTest, WithoutManagerOrTimeNothingHappens)
{
  AirspaceWarningStep none;
  basic.time_available.Clear();
  none.Update(settings, basic, calculated);
  step.Update(settings, basic, calculated);
  EXPECT_FALSE(calculated.airspace_warnings);
}

TEST_F(AirspaceStepTest, EventsForNewWarningsAndNewInsides)
{
  std::vector<unsigned> events;
  decltype(queue_glide_computer_event)::Scoped hook{
    queue_glide_computer_event, [&](unsigned e) { events.push_back(e); }};

  const auto targets = Targets(manager);
  ASSERT_GE(targets.size(), 4u);
  AirspaceEventTracker tracker;
  const AirspaceInterceptSolution none = AirspaceInterceptSolution::Invalid();

  auto set = [&](std::size_t i, AirspaceWarning::State state) {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(warnings);
    lease->GetWarning(targets[i]).SetStateSolution(state, none);
  };
  /* a new warning without a state, only to change the serial */
  std::size_t spare = 2;
  auto touch = [&] {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(warnings);
    lease->CreateWarning(targets[spare++]);
  };

  tracker.Update(&warnings);
  EXPECT_TRUE(events.empty());

  set(0, AirspaceWarning::STRAIGHT_PATH);
  tracker.Update(&warnings);
  EXPECT_EQ(events, std::vector<unsigned>{GCE_AIRSPACE_NEAR});

  /* unchanged serial: not looked at */
  tracker.Update(&warnings);
  EXPECT_EQ(events.size(), 1u);

  /* a second warned airspace: near again */
  set(1, AirspaceWarning::FILTER_PATH);
  tracker.Update(&warnings);
  EXPECT_EQ(events, (std::vector<unsigned>{GCE_AIRSPACE_NEAR, GCE_AIRSPACE_NEAR}));

  set(0, AirspaceWarning::INSIDE);
  touch();
  tracker.Update(&warnings);
  EXPECT_EQ(events.back(), GCE_AIRSPACE_ENTER);
  EXPECT_EQ(events.size(), 3u);

  /* leaving gives nothing */
  set(0, AirspaceWarning::NONE);
  touch();
  tracker.Update(&warnings);
  EXPECT_EQ(events.size(), 3u);
}

TEST(AirspaceWarnings, GlideComputerWarnsOfAnAirspaceAhead)
{
  std::vector<unsigned> events;
  decltype(queue_glide_computer_event)::Scoped hook{
    queue_glide_computer_event, [&](unsigned e) { events.push_back(e); }};

  ComputerSettings settings;
  settings.SetDefaults();
  ReplayRig rig(settings);
  rig.computer.CreateAirspaceWarnings(Germany());
  ASSERT_NE(GetAirspaceWarnings(), nullptr);

  AirspaceWarningConfig config;
  config.SetDefaults();
  const AirspaceWarningManager classes(config, Germany());
  const auto targets = Targets(classes);
  ASSERT_FALSE(targets.empty());
  const AbstractAirspace &target = *targets.front();

  SyntheticFlight flight(GeoVector(8000, Angle::Degrees(270))
                         .EndPoint(target.GetCenter()), 1200, 36000);
  flight.Heading(Angle::Degrees(90)).Move(220, 40);

  AirspaceWarning::State state = AirspaceWarning::NONE;
  Validity stamp;
  for (const auto &record : flight.records) {
    rig.Feed(record);
    const ProtectedAirspaceWarningManager::Lease lease(*GetAirspaceWarnings());
    if (const auto *w = lease->FindWarning(target))
      state = w->GetState();
    if (rig.Calculated().airspace_warnings)
      stamp = rig.Calculated().airspace_warnings;
  }

  EXPECT_EQ(state, AirspaceWarning::INSIDE) << target.GetName();
  EXPECT_TRUE(stamp);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), GCE_AIRSPACE_NEAR);
  EXPECT_NE(std::find(events.begin(), events.end(), GCE_AIRSPACE_ENTER),
            events.end());
}
