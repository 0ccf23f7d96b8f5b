#include "GlideComputer/Monitors/ConditionMonitors.hpp"
#include "GlideComputer/Monitors/GlideComputerEvents.hpp"
#include "GlideComputer/TaskGlue.hpp"
#include "Device/Descriptor/DeviceHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/** Notes the queued events and the status messages. */
struct Notices {
  std::vector<unsigned> events;
  std::vector<double> event_times;
  std::vector<std::string> messages;
  const double *time = nullptr;

  decltype(queue_glide_computer_event)::Scoped event_hook{
    queue_glide_computer_event, [this](unsigned code) {
      events.push_back(code);
      event_times.push_back(time != nullptr ? *time : -1);
    }};
  decltype(add_status_message)::Scoped message_hook{
    add_status_message, [this](const char *text, const char *) {
      messages.push_back(text);
    }};
};

/** One fix's records for the condition monitors, flying. */
class ConditionMonitorTest : public testing::Test {
protected:
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings settings;
  TaskInfo task;
  Notices notices;

  void SetUp() override {
    basic.Reset();
    calculated.Reset();
    settings.SetDefaults();
    task.Reset();
    calculated.flight.flying = true;
    notices.time = &basic.time;
  }

  void At(double time) {
    basic.time = time;
    basic.clock = time;
    basic.time_available.Update(time);
  }

  ConditionMonitorInput Input() const {
    return {basic, calculated, settings, task};
  }

  void SetWind(double speed, double bearing = 270) {
    calculated.wind = SpeedVector(Angle::Degrees(bearing), speed);
    calculated.wind_available.Update(basic.clock);
  }

  /** The task's remaining glide: final glide when @p difference >= 0. */
  void SetGlide(double difference) {
    calculated.task_stats.task_valid = true;
    GlideResult &r = calculated.task_stats.total.solution_remaining;
    r.Reset();
    r.validity = GlideResult::Validity::Valid;
    r.altitude_difference = difference;
    r.height_climb = difference >= 0 ? 0 : -difference;
  }
};

} // namespace

TEST_F(ConditionMonitorTest, WindChangeOncePerFiveMinutes)
{
  ConditionMonitorWind wind;

  /* the first check after take-off only saves the wind */
  At(1000);
  SetWind(5);
  wind.Update(Input());
  EXPECT_TRUE(notices.messages.empty());

  /* within the check interval nothing is looked at */
  At(1005);
  SetWind(9);
  wind.Update(Input());
  EXPECT_TRUE(notices.messages.empty());

  At(1010);
  SetWind(8);
  wind.Update(Input());
  EXPECT_EQ(notices.messages, std::vector<std::string>{"Significant wind change"});

  /* another change within 5 minutes: nothing */
  At(1020);
  SetWind(11.5);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 1u);

  /* after 5 minutes, measured against the wind announced last */
  At(1310);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 2u);

  /* a strong wind turning by more than 45 degrees */
  At(1700);
  SetWind(11.5, 330);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 3u);
}

TEST_F(ConditionMonitorTest, ClockGoingBackIsAFirstRun)
{
  ConditionMonitorWind wind;
  At(5000);
  SetWind(2);
  wind.Update(Input());
  At(5010);
  SetWind(6);
  wind.Update(Input());
  ASSERT_EQ(notices.messages.size(), 1u);

  /* back in time with a much stronger wind: only noted */
  At(100);
  SetWind(20);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 1u);

  /* the notification time was forgotten: the next change counts at once */
  At(110);
  SetWind(24);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 2u);

  /* on the ground nothing is checked */
  calculated.flight.flying = false;
  At(400);
  SetWind(1);
  wind.Update(Input());
  EXPECT_EQ(notices.messages.size(), 2u);
}

TEST_F(ConditionMonitorTest, FinalGlideAboveAfterBeingBelow)
{
  ConditionMonitorFinalGlide monitor;
  double t = 2000;
  double filtered = 0;

  auto fly = [&](double difference, unsigned seconds) {
    for (unsigned i = 0; i < seconds; ++i, ++t) {
      At(t);
      SetGlide(difference);
      monitor.Update(Input());
      filtered = 0.2 * difference + 0.8 * filtered;
    }
  };

  fly(10, 30);
  /* dropping far below: the low value is only saved */
  fly(-60, 40);
  EXPECT_TRUE(notices.events.empty());

  /* back above: the event as soon as the filtered value exceeds +1 */
  double expected_time = -1;
  {
    double f = filtered;
    for (double u = t;; ++u) {
      f = 0.2 * 10 + 0.8 * f;
      if (f > 1) {
        expected_time = u;
        break;
      }
    }
  }
  fly(10, 60);
  ASSERT_EQ(notices.events, std::vector<unsigned>{GCE_FLIGHTMODE_FINALGLIDE_ABOVE});
  EXPECT_EQ(notices.event_times.front(), expected_time);
}

TEST_F(ConditionMonitorTest, SunsetOnlyWithAPlausibleDateAndARealFix)
{
  static constexpr struct {
    const char *name;
    bool plausible_date, real, expected;
  } cases[] = {
    {"real fix", true, true, true},
    {"no date", false, true, false},
    {"simulated fix", true, false, false},
  };

  for (const auto &c : cases) {
    ConditionMonitorSunset sunset;
    notices.messages.clear();

    basic.location = GeoPoint::FromDegrees(8.5, 47.4);
    basic.location_available.Update(1);
    basic.gps.real = c.real;
    basic.date_time_utc = c.plausible_date
      ? BrokenDateTime(2024, 6, 21, 19, 0, 0)
      : BrokenDateTime(BrokenDate::Invalid(), BrokenTime(19, 0, 0));
    calculated.task_stats.task_valid = true;
    calculated.task_stats.task_finished = false;
    /* an hour to go; the sun sets at about 19:25 UTC */
    calculated.task_stats.total.time_remaining_now = 3600;

    for (double t : {19 * 3600., 19 * 3600. + 60, 19 * 3600. + 120}) {
      At(t);
      sunset.Update(Input());
    }

    EXPECT_EQ(!notices.messages.empty(), c.expected) << c.name;
    if (!notices.messages.empty()) {
      EXPECT_EQ(notices.messages, std::vector<std::string>{"Expect arrival past sunset"})
        << c.name;
    }
  }
}

TEST_F(ConditionMonitorTest, LandableUnreachableWhenTheLastOneIsLost)
{
  ConditionMonitorLandableReachable monitor;
  ConditionMonitorGlideTerrain terrain;

  At(100);
  task.common_stats.landable_reachable = true;
  monitor.Update(Input());
  At(101);
  task.common_stats.landable_reachable = false;
  monitor.Update(Input());
  EXPECT_EQ(notices.events, std::vector<unsigned>{GCE_LANDABLE_UNREACHABLE});

  /* final glide into terrain: noted at the first run, raised at the next */
  SetGlide(100);
  calculated.terrain_warning_location = GeoPoint::FromDegrees(8, 47);
  terrain.Update(Input());
  At(102);
  terrain.Update(Input());
  EXPECT_EQ(notices.events, (std::vector<unsigned>{GCE_LANDABLE_UNREACHABLE,
                                                   GCE_FLIGHTMODE_FINALGLIDE_TERRAIN}));
}

TEST(GlideComputerEvents, FlightModeTrafficTeamAndFinalGlide)
{
  Notices notices;
  GlideComputerEvents events;
  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();

  auto expect = [&](std::vector<unsigned> codes, const char *what) {
    EXPECT_EQ(notices.events, codes) << what;
    notices.events.clear();
  };

  events.OnCalculatedUpdate(basic, calculated);
  expect({}, "nothing changed");

  calculated.flight.flying = true;
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_TAKEOFF}, "take-off");

  calculated.circling.circling = true;
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_FLIGHTMODE_CLIMB}, "climb");
  calculated.circling.circling = false;
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_FLIGHTMODE_CRUISE}, "cruise");

  /* FLARM: traffic appears, is new, goes */
  basic.flarm.status.available.Update(1);
  basic.flarm.traffic.AllocateTraffic()->Clear(FlarmId(0x123456));
  basic.flarm.traffic.new_traffic.Update(1);
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_FLARM_TRAFFIC, GCE_FLARM_NEWTRAFFIC}, "traffic");
  events.OnCalculatedUpdate(basic, calculated);
  expect({}, "same traffic");
  basic.flarm.traffic.Clear();
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_FLARM_NOTRAFFIC}, "no traffic");

  /* the teammate: latched below 100 m, released beyond 300 m */
  ComputerSettings settings;
  settings.SetDefaults();
  settings.team_code.team_code = "903F";
  events.OnComputerSettingsUpdate(settings);
  calculated.teammate_available = true;
  for (double d : {500., 90., 50., 200., 90., 310., 80.}) {
    calculated.teammate_vector = GeoVector(d, Angle::Zero());
    events.OnCalculatedUpdate(basic, calculated);
  }
  expect({GCE_TEAM_POS_REACHED, GCE_TEAM_POS_REACHED}, "team");

  /* without a team target nothing is latched */
  settings.team_code.team_code.clear();
  events.OnComputerSettingsUpdate(settings);
  calculated.teammate_vector = GeoVector(400, Angle::Zero());
  events.OnCalculatedUpdate(basic, calculated);
  calculated.teammate_vector = GeoVector(20, Angle::Zero());
  events.OnCalculatedUpdate(basic, calculated);
  expect({}, "no team target");

  calculated.task_stats.flight_mode_final_glide = true;
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_FLIGHTMODE_FINALGLIDE}, "final glide");
  calculated.task_stats.flight_mode_final_glide = false;
  calculated.flight.flying = false;
  events.OnCalculatedUpdate(basic, calculated);
  expect({GCE_LANDING, GCE_FLIGHTMODE_CRUISE}, "landing");
}
