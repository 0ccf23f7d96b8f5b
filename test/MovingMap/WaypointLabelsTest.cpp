#include "MovingMap/WaypointLabels.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <gtest/gtest.h>


namespace {

Waypoint
Make(Waypoint::Type type, const char *name, bool watched = false)
{
  Waypoint w(GeoPoint(Angle::Degrees(8), Angle::Degrees(47)));
  w.type = type;
  w.name = name;
  w.flags.watched = watched;
  w.SetElevation(400, ElevationSource::File);
  return w;
}

WaypointRendererSettings
Settings(std::uint8_t arrival_display, std::uint8_t display_text = 0)
{
  WaypointRendererSettings s;
  s.SetDefaults();
  s.arrival_height_display = arrival_display;
  s.display_text_type = display_text;
  return s;
}

constexpr auto kReachable = WaypointReachability::REACHABLE;

} // namespace

TEST(WaypointLabelChoice, TaskRuleOnlyWithAValidTask)
{
  const auto turnpoint = Make(Waypoint::Type::Turnpoint, "Tp");
  const auto field = Make(Waypoint::Type::Landable, "Field");
  const auto airport = Make(Waypoint::Type::Airport, "Apt");
  const auto watched = Make(Waypoint::Type::Turnpoint, "W", true);
  struct Case {
    std::uint8_t selection;
    const Waypoint *waypoint;
    bool in_task, task_valid, expected;
  } const cases[] = {
    {0, &turnpoint, false, true, true},
    {3, &airport, true, true, false},
    /* "Task waypoints" without a valid task: everything */
    {2, &turnpoint, false, false, true},
    {2, &turnpoint, false, true, false},
    {2, &turnpoint, true, true, true},
    {2, &watched, false, true, true},
    {1, &field, false, true, true},
    {1, &turnpoint, false, true, false},
    {1, &turnpoint, false, false, true},
    {4, &airport, false, true, true},
    {4, &field, false, true, false},
    {4, &field, false, false, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WantsWaypointLabel(c.selection, *c.waypoint, c.in_task,
                                 c.task_valid), c.expected)
      << int(c.selection) << " " << c.waypoint->name << " in task "
      << c.in_task << " valid " << c.task_valid;
}

TEST(WaypointLabelTexts, NameParts)
{
  auto w = Make(Waypoint::Type::Turnpoint, "Grünberg Nord");
  w.shortname = "GRN";
  struct Case {
    std::uint8_t display;
    const char *expected;
  } const cases[] = {
    {0, "Grünberg Nord"},
    /* five characters, the umlaut one of them */
    {2, "Grünb"},
    {4, "Grü"},
    {6, "Grünberg"},
    {7, "GRN"},
    {3, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WaypointLabelName(w, c.display), c.expected) << int(c.display);

  w.shortname.clear();
  EXPECT_EQ(WaypointLabelName(w, 7), "Grünb");

  /* a long name leaves room for the arrival and is not cut inside a
     character */
  w.name = std::string(30, 'a') + "ääää";
  const auto name = WaypointLabelName(w, 0);
  EXPECT_LE(name.size(), 31u);
  EXPECT_EQ(name, std::string(30, 'a'));
}

TEST(WaypointLabelTexts, ArrivalHeights)
{
  const auto airport = Make(Waypoint::Type::Airport, "Apt");
  const auto watched = Make(Waypoint::Type::Turnpoint, "Hill", true);
  const auto turnpoint = Make(Waypoint::Type::Turnpoint, "Tp");
  WaypointArrivalContext metres;
  WaypointArrivalContext feet;
  feet.altitude_unit = Unit::FEET;

  struct Case {
    const char *what;
    std::uint8_t display;
    const Waypoint *waypoint;
    WaypointReachability state;
    WaypointReach reach;
    const WaypointArrivalContext *context;
    const char *expected;
  } const cases[] = {
    {"straight", 1, &airport, kReachable, {500, 0, false}, &metres,
     "Apt:500m"},
    {"in feet, truncated", 1, &airport, kReachable, {100, 0, false}, &feet,
     "Apt:328ft"},
    {"unreachable airport", 1, &airport, WaypointReachability::UNREACHABLE,
     {-120, 0, false}, &metres, "Apt"},
    {"unreachable but watched", 1, &watched,
     WaypointReachability::UNREACHABLE, {-120, 0, false}, &metres,
     "Hill:-120m"},
    {"no reach result", 1, &airport, WaypointReachability::NONE,
     {500, 0, false}, &metres, "Apt"},
    {"display none", 0, &airport, kReachable, {500, 0, false}, &metres,
     "Apt"},
    {"turnpoints get no arrival", 1, &turnpoint, kReachable,
     {500, 0, false}, &metres, "Tp"},
    {"terrain", 2, &airport, kReachable, {500, 420, true}, &metres,
     "Apt:420m"},
    {"terrain invalid", 2, &airport, kReachable, {500, 420, false}, &metres,
     "Apt"},
    /* 20 m is 4 percent: one value */
    {"close arrivals", 3, &airport, kReachable, {500, 480, true}, &metres,
     "Apt:500m"},
    /* 50 m is 10 percent: both */
    {"different arrivals", 3, &airport, kReachable, {500, 450, true},
     &metres, "Apt:500/450m"},
    {"under 10 m", 3, &airport, kReachable, {100, 91, true}, &metres,
     "Apt:100m"},
    /* no percentage of 0: shown as differing */
    {"straight zero", 3, &airport, WaypointReachability::STRAIGHT,
     {0, 50, true}, &metres, "Apt:0/50m"},
    {"terrain below zero", 3, &airport, WaypointReachability::STRAIGHT,
     {300, -40, true}, &metres, "Apt:300m"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WaypointLabelText(Settings(c.display), *c.waypoint, c.state,
                                c.reach, 10000, *c.context), c.expected)
      << c.what;
}

TEST(WaypointLabelTexts, RequiredGlideRatio)
{
  const auto airport = Make(Waypoint::Type::Airport, "Apt");
  WaypointArrivalContext context;
  context.has_altitude = true;
  /* 400 m elevation, 300 m safety: 1000 m above the arrival */
  context.altitude = 1700;
  context.safety_height = 300;
  const WaypointReach reach{200, 150, true};

  EXPECT_EQ(WaypointLabelText(Settings(4), airport, kReachable, reach, 25000,
                              context), "Apt:25.0");
  EXPECT_EQ(WaypointLabelText(Settings(5), airport, kReachable, reach, 25000,
                              context), "Apt:25.0/150m");
  /* 1000 km at 1000 m: 1000, not a glide ratio */
  EXPECT_EQ(WaypointLabelText(Settings(4), airport, kReachable, reach, 1e6,
                              context), "Apt");

  context.altitude = 700;
  EXPECT_EQ(WaypointLabelText(Settings(4), airport, kReachable, reach, 25000,
                              context), "Apt");
  context.altitude = 1700;
  context.has_altitude = false;
  EXPECT_EQ(WaypointLabelText(Settings(4), airport, kReachable, reach, 25000,
                              context), "Apt");
}

TEST(WaypointLabelTexts, NeverOverflowsTheLabel)
{
  auto airport = Make(Waypoint::Type::Airport, std::string(80, 'x').c_str());
  WaypointArrivalContext context;
  const auto text = WaypointLabelText(Settings(3), airport, kReachable,
                                      {-2000000000, 0, false}, 0, context);
  EXPECT_LE(text.size(), kWaypointLabelTextMax);
  airport.flags.watched = true;
  const auto watched = WaypointLabelText(Settings(3), airport, kReachable,
                                         {-2000000000, 0, false}, 0, context);
  EXPECT_LE(watched.size(), kWaypointLabelTextMax);
}
