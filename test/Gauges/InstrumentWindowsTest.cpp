// The gauges' windows without a display: the FLARM radar's target
// placement and selection, and the floating gauges' taps.

#include "support/UiTestDriver.hpp"
#include "Gauges/Instruments/FlarmTrafficWindow.hpp"
#include "Gauges/Instruments/GaugeHooks.hpp"
#include "Gauges/Instruments/GaugeVario.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Units/Units.hpp"
#include "Look/FlarmTrafficLook.hpp"
#include "Look/InfoBoxLook.hpp"
#include "Look/ThermalAssistantLook.hpp"
#include "Look/VarioLook.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

/** The radar with its layout for a 200 × 200 window, no parent. */
class TestRadar : public FlarmTrafficWindow {
public:
  explicit TestRadar(const FlarmTrafficLook &look, bool small = false)
    :FlarmTrafficWindow(look, 0, 0, small) {
    OnResize({200, 200});
  }
};

FlarmTraffic
Target(unsigned id, double north, double east, std::uint8_t alarm = 0)
{
  FlarmTraffic t;
  t.Clear(FlarmId(id));
  t.relative_north = north;
  t.relative_east = east;
  t.distance = std::uint32_t(std::hypot(north, east));
  t.alarm_level = alarm;
  t.valid.Update(1);
  return t;
}

TrafficList
List(std::initializer_list<FlarmTraffic> targets, double stamp = 1)
{
  TrafficList list;
  list.Clear();
  for (const auto &t : targets)
    *list.AllocateTraffic() = t;
  list.modified.Update(stamp);
  return list;
}

double
Distance(PixelPoint a, PixelPoint b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

TEST(FlarmRadar, RangeWarningAndSelection)
{
  FlarmTrafficLook look;
  TestRadar radar(look);
  const PixelPoint c = radar.GetCircle().centre;
  ASSERT_EQ(radar.GetCircle().radius, 100u);

  /* 3000 m at zoom 2000 sits on the ring */
  radar.Update(0, List({Target(1, 0, 3000)}));
  const auto &far = radar.GetTraffic().list[0];
  EXPECT_NEAR(Distance(radar.TargetPosition(far), c), 100, 1);
  EXPECT_TRUE(radar.IsTargetDrawn(far));
  EXPECT_EQ(radar.GetWarning(), -1);

  /* two alarms at 800 and 500 m: the nearer warns; the pinned one goes */
  radar.Update(0, List({Target(1, 0, 3000), Target(2, 800, 0, 2),
                        Target(3, 500, 0, 2)}, 2));
  EXPECT_EQ(radar.GetWarning(), 2);
  EXPECT_FALSE(radar.IsTargetDrawn(radar.GetTraffic().list[0]));
  EXPECT_TRUE(radar.IsTargetDrawn(radar.GetTraffic().list[1]));

  /* selection does not move while a target warns */
  const int selected = radar.GetSelection();
  radar.SelectFollowingTarget();
  radar.SelectPrecedingTarget();
  EXPECT_EQ(radar.GetSelection(), selected);

  /* without a warning it runs through the list and wraps */
  radar.Update(0, List({Target(1, 100, 0), Target(2, 200, 0)}, 3));
  radar.SelectTargetIndex(1);
  radar.SelectFollowingTarget();
  EXPECT_EQ(radar.GetSelection(), 0);
  radar.SelectPrecedingTarget();
  EXPECT_EQ(radar.GetSelection(), 1);
}

TEST(FlarmRadar, BearingsOfEastZeroTargets)
{
  FlarmTrafficLook look;
  TestRadar radar(look);
  const PixelPoint c = radar.GetCircle().centre;

  /* the capture's target due north (east 0) is ahead, one due south
     behind; only a report without an east field is bearingless */
  FlarmTraffic north = Target(1, 2939, 0);
  FlarmTraffic south = Target(2, -500, 0);
  FlarmTraffic unknown = Target(3, -500, 0);
  unknown.bearing_unknown = true;
  radar.Update(0, List({north, south, unknown}));

  const PixelPoint n = radar.TargetPosition(radar.GetTraffic().list[0]);
  EXPECT_EQ(n.x, c.x);
  EXPECT_EQ(n.y, c.y - 100);
  const PixelPoint s = radar.TargetPosition(radar.GetTraffic().list[1]);
  EXPECT_EQ(s.x, c.x);
  EXPECT_EQ(s.y, c.y + 25);
  const PixelPoint u = radar.TargetPosition(radar.GetTraffic().list[2]);
  EXPECT_EQ(u.y, c.y - 25);

  /* track up: flying east, the northern target is on the left */
  radar.Update(M_PI / 2, List({north}, 2));
  const PixelPoint turned = radar.TargetPosition(radar.GetTraffic().list[0]);
  EXPECT_NEAR(turned.x, c.x - 100, 1);
  EXPECT_NEAR(turned.y, c.y, 1);
}

TEST(FlarmRadar, AltitudeTags)
{
  UnitSetting units = Units::GetUserUnits();
  const UnitSetting saved = units;
  units.altitude_unit = Unit::METER;
  Units::SetUserUnits(units);

  FlarmTraffic t = Target(1, 100, 100);
  t.relative_altitude = 149;
  EXPECT_EQ(FlarmTrafficWindow::AltitudeTag(t), 1);
  t.relative_altitude = 49;
  EXPECT_EQ(FlarmTrafficWindow::AltitudeTag(t), 0);
  t.relative_altitude = -150;
  EXPECT_EQ(FlarmTrafficWindow::AltitudeTag(t), -2);

  Units::SetUserUnits(saved);
}

TEST(FloatingGauges, TapInsideActsDragOutDoesNothing)
{
  UiTest::Driver ui;
  std::vector<std::string> events;
  std::vector<unsigned> zooms;
  decltype(GaugeHooks::run_event)::Scoped run{
    GaugeHooks::run_event, [&](const char *name, const char *argument) {
      events.push_back(std::string(name) + " " + argument);
      return true;
    }};
  decltype(GaugeHooks::show_traffic_page)::Scoped traffic{
    GaugeHooks::show_traffic_page, [&](unsigned zoom) { zooms.push_back(zoom); }};

  const PixelRect rc{100, 100, 200, 200};
  const PixelPoint inside{150, 150}, outside{300, 300};

  FlarmTrafficLook flarm_look;
  SmallTrafficWindow radar(flarm_look, ui.GetMainWindow(), rc, WindowStyle());

  ui.MouseDown(inside);
  ui.MouseMove(outside);
  ui.Then([&]{ EXPECT_FALSE(radar.IsHighlighted()); });
  ui.MouseUp(outside);
  ui.Drain();
  EXPECT_TRUE(zooms.empty());

  ui.Click(inside);
  ui.Drain();
  EXPECT_EQ(zooms, std::vector<unsigned>{4});
  radar.Destroy();

  ThermalAssistantLook ta_look;
  GaugeThermalAssistantWindow ta(ta_look);
  ta.Create(&ui.GetMainWindow(), rc, WindowStyle());
  ui.MouseDown(inside);
  ui.Then([&]{ EXPECT_TRUE(ta.IsHighlighted()); });
  ui.MouseMove(outside);
  ui.Then([&]{ EXPECT_FALSE(ta.IsHighlighted()); });
  ui.MouseUp(outside);
  ui.Drain();
  EXPECT_TRUE(events.empty());
  ui.Click(inside);
  ui.Drain();
  EXPECT_EQ(events, std::vector<std::string>{"ThermalAssistant "});
  ta.Destroy();

  events.clear();
  UIBlackboard blackboard;
  VarioLook vario_look;
  InfoBoxLook info_box_look;
  GaugeVario vario(blackboard, &ui.GetMainWindow(), vario_look, info_box_look,
                   rc, WindowStyle());
  ui.MouseDown(inside);
  ui.MouseMove(outside);
  ui.MouseUp(outside);
  ui.Drain();
  EXPECT_TRUE(events.empty());
  ui.Click(inside);
  ui.Drain();
  EXPECT_EQ(events, std::vector<std::string>{"Setup Basic"});
  vario.Destroy();
}
