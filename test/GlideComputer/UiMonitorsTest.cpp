#include "GlideComputer/Monitors/AllMonitors.hpp"
#include "GlideComputer/GlideComputerHooks.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Toolkit/Window/EventLoop.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

/**
 * The UI event queue with a clock moved by hand, no window; the monitors
 * on a blackboard of their own.  Sounds and messages are recorded.
 */
class UiMonitorsTest : public testing::Test {
protected:
  UI::TimePoint now = UI::TimePoint{} + 1h;
  std::optional<EventQueue> queue{std::in_place, [this]{ return now; }};
  std::optional<UI::EventLoop> loop{std::in_place, *queue};

  UIBlackboard blackboard;

  std::vector<std::string> sounds, messages;
  std::vector<unsigned> warning_sounds;

  decltype(play_resource)::Scoped sound_hook{
    play_resource, [this](const char *name) { sounds.push_back(name); }};
  decltype(add_status_message)::Scoped message_hook{
    add_status_message, [this](const char *text, const char *) {
      messages.push_back(text);
    }};
  decltype(get_traffic_alarm_sounds)::Scoped alarm_hook{
    get_traffic_alarm_sounds,
    [](std::uint8_t level, std::uint8_t clock, std::uint8_t) {
      static const char *const levels[] = {"L0", "L1", "L2", "L3"};
      static const char *const clocks[] = {"C0", "C1", "C2", "C3", "C4", "C5",
        "C6", "C7", "C8", "C9", "C10", "C11", "C12"};
      return TrafficAlarmSounds{levels[level & 3], clocks[clock % 13], nullptr};
    }};
  decltype(play_airspace_warning_sound)::Scoped warning_hook{
    play_airspace_warning_sound,
    [this](unsigned state, const AirspaceInterceptSolution &, double) {
      warning_sounds.push_back(state);
    }};

  void SetUp() override {
    blackboard.SetBasic().Reset();
    blackboard.SetCalculated().Reset();
    blackboard.SetComputerSettings().SetDefaults();
    blackboard.SetUISettings().SetDefaults();
  }

  void Advance(UI::Duration d) {
    now += d;
    queue->FlushClockCaches();
  }

  void DispatchPending() {
    SDL_Event event;
    while (queue->Poll(event))
      loop->Dispatch(event);
  }

  /** A FLARM alarm of @p level at @p bearing degrees, level. */
  void Alarm(std::uint8_t level, int bearing) {
    FlarmStatus &s = blackboard.SetBasic().flarm.status;
    s.available.Update(1);
    s.alarm_type = 2;
    s.alarm_level = level;
    s.relative_bearing = std::int16_t(bearing);
    s.relative_bearing_available = true;
    s.relative_vertical = 0;
    s.relative_vertical_available = true;
    s.relative_distance = 200;
  }
};

} // namespace

TEST_F(UiMonitorsTest, TrafficAlarmOnceAndRepeatAfterFiveSeconds)
{
  blackboard.SetUISettings().traffic.spoken_alerts = true;
  AllMonitors monitors(blackboard, nullptr);

  Alarm(2, 90);
  monitors.Check();
  EXPECT_EQ(sounds, (std::vector<std::string>{"L2", "C3"}));

  /* unchanged: announced once */
  for (int i = 0; i < 20; ++i) {
    Advance(1s);
    monitors.Check();
  }
  EXPECT_EQ(sounds.size(), 2u);

  /* changed position 3 s after the last sound: waits until 5 s */
  sounds.clear();
  Alarm(2, 0);
  monitors.Check();
  Advance(3s);
  Alarm(2, 180);
  monitors.Check();
  ASSERT_EQ(sounds, (std::vector<std::string>{"L2", "C12"}));
  Advance(1s);
  Alarm(2, 270);
  monitors.Check();
  EXPECT_EQ(sounds.size(), 2u) << "within 5 s";
  Advance(1s);
  monitors.Check();
  EXPECT_EQ(sounds, (std::vector<std::string>{"L2", "C12", "L2", "C9"}));

  /* a rising level is announced at once */
  Advance(1s);
  Alarm(3, 270);
  monitors.Check();
  EXPECT_EQ(sounds.back(), "C9");
  EXPECT_EQ(sounds.size(), 6u);

  /* switched off: nothing */
  sounds.clear();
  blackboard.SetUISettings().traffic.spoken_alerts = false;
  Alarm(1, 0);
  Advance(10s);
  monitors.Check();
  EXPECT_TRUE(sounds.empty());
}

TEST_F(UiMonitorsTest, StartSpeedMessageAtMostEveryThirtySeconds)
{
  Waypoints waypoints;
  waypoints.Optimise();
  TaskBehaviour behaviour;
  behaviour.SetDefaults();
  TaskManager task_manager(behaviour, waypoints);
  OrderedTaskSettings ordered = task_manager.GetOrderedTask().GetOrderedTaskSettings();
  ordered.start_constraints.max_speed = 40;
  ordered.start_constraints.fai_start = false;
  task_manager.GetOrderedTask().SetOrderedTaskSettings(ordered);
  ProtectedTaskManager protected_task_manager(task_manager, behaviour);

  AllMonitors monitors(blackboard, &protected_task_manager);

  MoreData &basic = blackboard.SetBasic();
  basic.ground_speed = 40.3;
  basic.ground_speed_available.Update(1);
  DerivedInfo &calculated = blackboard.SetCalculated();
  calculated.flight.flying = true;
  calculated.ordered_task_stats.task_valid = true;
  calculated.ordered_task_stats.active_index = 0;
  calculated.ordered_task_stats.inside_oz = true;

  for (int i = 0; i < 70; ++i) {
    monitors.Check();
    Advance(1s);
  }
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages.front().rfind("Maximum start speed exceeded (", 0), 0u)
    << messages.front();

  /* out of the zone the limiter forgets: the next excess shows at once */
  calculated.ordered_task_stats.inside_oz = false;
  monitors.Check();
  calculated.ordered_task_stats.inside_oz = true;
  monitors.Check();
  EXPECT_EQ(messages.size(), 4u);

  /* within the limit: nothing */
  basic.ground_speed = 39;
  Advance(40s);
  monitors.Check();
  EXPECT_EQ(messages.size(), 4u);
}

namespace {

/** A registered warning manager with one warning of a circle. */
struct RegisteredWarning {
  Airspaces airspaces;
  AirspaceWarningManager manager{AirspaceWarningSettings{}, airspaces};
  ProtectedAirspaceWarningManager warnings{manager};
  ConstAirspacePtr circle =
    std::make_shared<AirspaceCircle>(GeoPoint::FromDegrees(8, 47), 2000);

  RegisteredWarning() {
    SetAirspaceWarnings(&warnings);
  }

  ~RegisteredWarning() {
    SetAirspaceWarnings(nullptr);
  }

  void Set(AirspaceWarning::State state, double seconds_to_violation) {
    ProtectedAirspaceWarningManager::ExclusiveLease lease(warnings);
    AirspaceInterceptSolution s = AirspaceInterceptSolution::Invalid();
    s.elapsed_time = seconds_to_violation;
    lease->GetWarning(circle).SetStateSolution(state, s);
  }
};

} // namespace

TEST_F(UiMonitorsTest, WarningSoundRepeatsSoonerWhenCloser)
{
  static constexpr struct {
    unsigned warning_time;
    AirspaceWarning::State state;
    double seconds;
    unsigned period;
  } cases[] = {
    /* (t × 3 / warning time + 1) × 2 ticks of 500 ms between sounds */
    {30, AirspaceWarning::STRAIGHT_PATH, 10, 4},
    {30, AirspaceWarning::STRAIGHT_PATH, 25, 6},
    {30, AirspaceWarning::INSIDE, 10, 2},
    /* "WarnTime" 0 counts as 1 s */
    {0, AirspaceWarning::STRAIGHT_PATH, 10, 62},
    {0, AirspaceWarning::INSIDE, 10, 2},
  };

  for (const auto &c : cases) {
    RegisteredWarning registered;
    AirspaceWarningConfig &config = blackboard.SetComputerSettings().airspace;
    config.repetitive_sound = true;
    config.warning_time = c.warning_time;
    warning_sounds.clear();

    AllMonitors monitors(blackboard, nullptr);
    registered.Set(c.state, c.seconds);
    monitors.Check();
    ASSERT_TRUE(monitors.GetAirspaceWarningMonitor().IsTimerActive());

    /* the check plays the sound at once; the timer's counter starts at
       0, so its first repetition comes one tick later than the next */
    ASSERT_EQ(warning_sounds.size(), 1u);
    EXPECT_EQ(warning_sounds.front(), unsigned(c.state));

    const auto ticks_to_next_sound = [&]{
      const std::size_t before = warning_sounds.size();
      unsigned tick = 0;
      while (warning_sounds.size() == before && tick < 100) {
        Advance(500ms);
        DispatchPending();
        ++tick;
      }
      return tick;
    };

    EXPECT_EQ(ticks_to_next_sound(), c.period + 1)
      << c.warning_time << " " << c.seconds;
    EXPECT_EQ(ticks_to_next_sound(), c.period)
      << c.warning_time << " " << c.seconds;
    ASSERT_EQ(warning_sounds.size(), 3u);
    EXPECT_EQ(warning_sounds.back(), unsigned(c.state));

    /* acknowledged: the timer stops */
    registered.warnings.AcknowledgeAll();
    Advance(500ms);
    DispatchPending();
    EXPECT_FALSE(monitors.GetAirspaceWarningMonitor().IsTimerActive());
  }
}

TEST_F(UiMonitorsTest, ManualWindExpiresWithANewerEstimate)
{
  AllMonitors monitors(blackboard, nullptr);
  WindSettings &wind = blackboard.SetComputerSettings().wind;
  wind.manual_wind_available.Update(100);
  DerivedInfo &calculated = blackboard.SetCalculated();
  calculated.wind_available.Update(90);
  monitors.Check();
  EXPECT_TRUE(wind.manual_wind_available);
  calculated.wind_available.Update(110);
  monitors.Check();
  EXPECT_FALSE(wind.manual_wind_available);
}

TEST_F(UiMonitorsTest, RunsRateLimitedAfterCalculatedData)
{
  blackboard.SetUISettings().traffic.spoken_alerts = true;
  AllMonitors monitors(blackboard, nullptr);
  Alarm(1, 0);
  blackboard.BroadcastCalculatedUpdate();
  Advance(20ms);
  DispatchPending();
  EXPECT_TRUE(sounds.empty());
  Advance(5ms);
  DispatchPending();
  EXPECT_FALSE(sounds.empty());
}
