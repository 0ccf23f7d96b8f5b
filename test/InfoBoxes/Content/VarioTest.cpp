#include "ContentFixture.hpp"
#include "Gauges/Instruments/GaugeHooks.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <string>
#include <vector>

namespace {

/* a task manager whose risk MacCready is @p mc (the working band is
   not known, so the full MacCready counts) */
TaskBehaviour
DefaultBehaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  return b;
}

struct RiskMacCready {
  Waypoints waypoints;
  TaskBehaviour behaviour = DefaultBehaviour();
  TaskManager task_manager{behaviour, waypoints};
  ProtectedTaskManager protected_task_manager{task_manager, behaviour};
  decltype(InfoBoxHooks::get_task_manager)::Scoped hook{
    InfoBoxHooks::get_task_manager,
    [this] { return &protected_task_manager; }};

  explicit RiskMacCready(double mc) {
    TaskCommonStats &stats = const_cast<TaskCommonStats &>(task_manager.GetCommonStats());
    stats.risk_mc = mc;
  }
};

void
Thermal(OneClimbInfo &thermal, double duration, double gain)
{
  thermal.duration = duration;
  thermal.gain = gain;
  thermal.lift_rate = gain / duration;
}

} // namespace

TEST(InfoBoxContent, VarioAndThermal)
{
  using C = ContentFixture;
  CheckRows({
    {"vario without filter", 24, [](C &f) { f.basic.brutto_vario = 1.5; }, "1.5"},
    {"damped vario", 24, [](C &f) {
       f.basic.brutto_vario = 1.5;
       f.basic.filtered_brutto_vario = -0.7;
       f.basic.filtered_brutto_vario_available = C::Now();
       f.basic.settings.aux_value_b = 2;
       f.basic.settings.aux_value_b_available = C::Now();
     }, "-0.7", ""},
    {"damped vario left from a filter now off", 24, [](C &f) {
       f.basic.brutto_vario = 1.5;
       f.basic.filtered_brutto_vario = -0.7;
       f.basic.filtered_brutto_vario_available = C::Now();
       f.basic.settings.aux_value_b = 0;
       f.basic.settings.aux_value_b_available = C::Now();
     }, "1.5"},
    {"damped netto", 44, [](C &f) {
       f.basic.netto_vario = 0.3;
       f.basic.filtered_netto_vario = 0.9;
       f.basic.filtered_netto_vario_available = C::Now();
       f.basic.settings.aux_value_b = 2;
       f.basic.settings.aux_value_b_available = C::Now();
     }, "0.9"},
    {"netto", 44, [](C &f) { f.basic.netto_vario = 0.3; }, "0.3"},
    {"last thermal before the first", 7, nullptr, "---", ""},
    {"last gain before the first", 8, nullptr, "---", ""},
    {"last duration before the first", 9, nullptr, "---", ""},
    {"last thermal", 7, [](C &f) { Thermal(f.calculated.last_thermal, 240.7, 480); },
     "2.0", "240 s"},
    {"last gain", 8, [](C &f) { Thermal(f.calculated.last_thermal, 240, 480); },
     "480", "+2.0 m/s"},
    {"an hour's thermal", 9, [](C &f) { Thermal(f.calculated.last_thermal, 3725, 3725); },
     "01:02", "+1.0 m/s"},
    {"current thermal", 21, [](C &f) { Thermal(f.calculated.current_thermal, 100, 150); },
     "1.5", ""},
    {"no current thermal", 22, nullptr, "---", ""},
    {"thermal time", 117, [](C &f) { Thermal(f.calculated.current_thermal, 125.9, 10); },
     "02'05", ""},
    {"all thermals", 63, [](C &f) {
       f.calculated.circling.total_height_gain = 900;
       f.calculated.circling.time_circling = 600;
     }, "1.5"},
    {"circling share", 35, [](C &f) {
       f.calculated.circling.circling_percentage = 33.9;
       f.calculated.circling.circling_climb_percentage = 20.7;
     }, "33", "20 %", {}, nullptr, {}, Unit::PERCENT},
    {"no circling share yet", 35, nullptr, "---", ""},
    {"straight climb", 112, [](C &f) {
       f.calculated.circling.noncircling_climb_percentage = 12.9;
     }, "12"},
    {"thermal assistant not circling", 99, nullptr, "---"},
    {"thermal assistant circling", 99, [](C &f) {
       f.calculated.circling.circling = true;
     }, ""},
    {"next leg without wind", 95, nullptr, "---", "no wind"},
    {"next leg with wind", 95, [](C &f) { f.Wind(270, 5); }, "---", ""},
    {"next leg", 95, [](C &f) {
       f.calculated.next_legs_equivalent_climb = {1.2, 2.5};
     }, "2.5", "1.2 m/s"},
  });
}

TEST(InfoBoxContent, ClimbRedBelowTheRiskMacCready)
{
  struct { double average, mc; std::uint8_t colour; } cases[] = {
    {0.5, 1.0, InfoBoxData::DEFAULT},
    {0.5, 1.01, InfoBoxData::RED},
  };
  for (const auto &c : cases) {
    ContentFixture f;
    RiskMacCready risk(c.mc);
    f.calculated.average = c.average;
    Thermal(f.calculated.current_thermal, 60, 90);
    const InfoBoxData data = f.Run(2);
    EXPECT_EQ(std::string(data.value), "0.5");
    EXPECT_EQ(std::string(data.comment), "+1.5 m/s");
    EXPECT_EQ(data.value_color, c.colour) << c.mc;
  }

  /* TC Avg: red below 1.5 times */
  ContentFixture f;
  RiskMacCready risk(1.6);
  Thermal(f.calculated.current_thermal, 100, 100);
  EXPECT_EQ(f.Run(21).value_color, InfoBoxData::RED);
  Thermal(f.calculated.current_thermal, 100, 110);
  EXPECT_EQ(f.Run(21).value_color, InfoBoxData::DEFAULT);
}

TEST(InfoBoxContent, ThermalAssistantClick)
{
  ContentFixture f;
  std::vector<std::string> events;
  unsigned left = 0;
  bool temporary = false;
  decltype(GaugeHooks::run_event)::Scoped run{
    GaugeHooks::run_event, [&](const char *name, const char *argument) {
      events.push_back(std::string(name) + "|" + argument);
      return true;
    }};
  decltype(GaugeHooks::is_temporary_page)::Scoped is_temporary{
    GaugeHooks::is_temporary_page, [&](int main) {
      return temporary && main == 2;
    }};
  decltype(GaugeHooks::leave_temporary_page)::Scoped leave{
    GaugeHooks::leave_temporary_page, [&] { ++left; }};

  auto content = InfoBoxFactory::Create(99);
  EXPECT_TRUE(content->HandleClick());
  EXPECT_EQ(events, std::vector<std::string>{"ThermalAssistant|"});

  /* on the thermal assistant's own page the click goes back */
  temporary = true;
  EXPECT_TRUE(content->HandleClick());
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(events.size(), 1u);
}
