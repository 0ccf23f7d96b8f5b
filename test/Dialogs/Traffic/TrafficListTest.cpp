#include "Dialogs/Traffic/TeamCodeDialog.hpp"
#include "Dialogs/Traffic/TrafficDetailsDialog.hpp"
#include "Dialogs/Traffic/TrafficListModel.hpp"
#include "Dialogs/Traffic/TrafficTexts.hpp"
#include "Dialogs/Traffic/TrafficWidget.hpp"
#include "Device/FLARM/FlarmColors.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FlarmTraffic &
AddTraffic(TrafficList &list, unsigned id, double now = 10)
{
  FlarmTraffic &t = *list.AllocateTraffic();
  t.Clear(FlarmId(id));
  t.valid.Update(now);
  t.location = GeoPoint(Angle::Degrees(8.0), Angle::Degrees(50.0));
  t.location_available = true;
  t.distance = 1200;
  t.relative_north = 1000;
  t.relative_east = 0;
  return t;
}

FlarmNetRecord
NetRecord(unsigned id, const char *callsign, const char *registration = "")
{
  FlarmNetRecord r{};
  r.id = FlarmId(id);
  r.callsign = callsign;
  r.registration = registration;
  r.frequency = RadioFrequency::Null();
  return r;
}

std::vector<unsigned>
Ids(const TrafficListModel &model)
{
  std::vector<unsigned> ids;
  for (const auto &i : model.GetItems())
    ids.push_back(i.id.GetValue());
  return ids;
}

} // namespace

/* traffic first in list order, then colours by id, then names, each id
   once; a friend colour reaches a row that the traffic added */
TEST(TrafficList, OrderWithoutDuplicates)
{
  FlarmDatabases db;
  SetFlarmColor(db, FlarmId(0x300), FlarmColor::BLUE);
  SetFlarmColor(db, FlarmId(0x100), FlarmColor::YELLOW);
  SetFlarmColor(db, FlarmId(0xAAA), FlarmColor::GREEN);
  FlarmDetails::SetName(db, FlarmId(0x900), "Z9");
  FlarmDetails::SetName(db, FlarmId(0x100), "ZZ");
  FlarmDetails::SetName(db, FlarmId(0x050), "A5");

  TrafficList traffic;
  traffic.Clear();
  AddTraffic(traffic, 0xAAA);
  AddTraffic(traffic, 0x777);

  TrafficListModel model;
  model.Build("", traffic, &db);
  EXPECT_EQ(Ids(model), (std::vector<unsigned>{0xAAA, 0x777, 0x100, 0x300,
                                               0x900, 0x050}));
  EXPECT_EQ(model.GetItems()[0].color, FlarmColor::GREEN);
  EXPECT_TRUE(model.GetItems()[0].color_known);
  EXPECT_FALSE(model.GetItems()[1].color_known);
  EXPECT_EQ(model.GetItems()[0].distance, 1200);
  EXPECT_TRUE(model.GetItems()[0].location.IsValid());
  EXPECT_FALSE(model.GetItems()[2].location.IsValid());
  EXPECT_EQ(model.GetItems()[2].distance, -1);
}

TEST(TrafficList, FilterByExactName)
{
  FlarmDatabases db;
  for (unsigned i = 1; i <= 40; ++i)
    FlarmDetails::SetName(db, FlarmId(i), "XY");
  db.flarmnet.Insert(NetRecord(0x500, "XY"));
  db.flarmnet.Insert(NetRecord(0x501, "XYZ"));

  TrafficList traffic;
  traffic.Clear();
  AddTraffic(traffic, 0x777);

  struct Case { const char *filter; std::size_t count; } cases[] = {
    {"XY", TrafficListModel::MAX_FILTER_MATCHES},
    {"XYZ", 1},
    {"X", 0},
    {"nobody", 0},
  };
  for (const auto &c : cases) {
    TrafficListModel model;
    model.Build(c.filter, traffic, &db);
    EXPECT_EQ(model.GetItems().size(), c.count) << c.filter;
  }

  /* no databases: nothing matches, the traffic still lists */
  TrafficListModel model;
  model.Build("XY", traffic, nullptr);
  EXPECT_TRUE(model.GetItems().empty());
  model.Build("", traffic, nullptr);
  EXPECT_EQ(Ids(model), std::vector<unsigned>{0x777});
}

/* repaint only for a newer record or a position that went away */
TEST(TrafficList, VolatileUpdateRepaintsOnlyWhenNeeded)
{
  FlarmDatabases db;
  SetFlarmColor(db, FlarmId(0x123), FlarmColor::MAGENTA);

  TrafficList traffic;
  traffic.Clear();
  AddTraffic(traffic, 0x123, 10);

  TrafficListModel model;
  model.Build("", traffic, &db);
  ASSERT_EQ(model.GetItems().size(), 1u);

  EXPECT_FALSE(model.UpdateVolatile(traffic)) << "nothing new";

  traffic.FindTraffic(FlarmId(0x123))->valid.Update(11);
  EXPECT_TRUE(model.UpdateVolatile(traffic)) << "newer record";
  EXPECT_FALSE(model.UpdateVolatile(traffic));

  /* the contact leaves: the row stays, without distance and position */
  traffic.Clear();
  EXPECT_TRUE(model.UpdateVolatile(traffic));
  ASSERT_EQ(model.GetItems().size(), 1u);
  EXPECT_EQ(model.GetItems()[0].distance, -1);
  EXPECT_FALSE(model.GetItems()[0].location.IsValid());
  EXPECT_FALSE(model.UpdateVolatile(traffic)) << "already gone";
}

TEST(TrafficTexts, Tables)
{
  struct Case { unsigned code; const char *source, *type; } cases[] = {
    {0, "FLARM", "Unknown"}, {1, "ADS-B", "Glider"}, {2, "Unknown", "TowPlane"},
    {3, "ADS-R", "Helicopter"}, {4, "TIS-B", "Parachute"},
    {5, "Unknown", "DropPlane"}, {6, "Mode-S", "HangGlider"},
    {7, "OGN", "ParaGlider"}, {8, "SkyLines", "PoweredAircraft"},
    {9, "Cloud", "JetAircraft"}, {10, "Unknown", "FlyingSaucer"},
    {11, "Unknown", "Balloon"}, {12, "Unknown", "Airship"},
    {13, "Unknown", "UnmannedAerialVehicle"}, {14, "Unknown", "Unknown"},
    {15, "Unknown", "StaticObject"}, {16, "Unknown", "Unknown"},
    {255, "Unknown", "Unknown"},
  };
  for (const auto &c : cases) {
    EXPECT_STREQ(GetTrafficSourceName(c.code), c.source) << c.code;
    EXPECT_STREQ(GetFlarmAircraftTypeName(c.code), c.type) << c.code;
  }
}

TEST(TrafficTexts, FrequencyAndVerticalAngle)
{
  struct F { const char *mhz; const char *text; } frequencies[] = {
    {"123.450", "123.450 MHz"}, {"118.000", "118.000 MHz"},
    {"136.990", "136.990 MHz"}, {"117.975", "--"}, {"137.000", "--"},
    {"0", "--"},
  };
  for (const auto &f : frequencies)
    EXPECT_EQ(FormatTrafficFrequency(RadioFrequency::Parse(f.mhz)), f.text)
      << f.mhz;

  /* 1000 m away: tan(1.4°)*1000 = 24.4, tan(1.6°)*1000 = 27.9 */
  struct A { double up; const char *text; } angles[] = {
    {0, "--"}, {24.4, "--"}, {-24.4, "--"}, {27.9, "+2°"}, {-27.9, "-2°"},
    {1000, "+45°"},
  };
  for (const auto &a : angles)
    EXPECT_EQ(FormatVerticalAngle(a.up, 1000), a.text) << a.up;
}

TEST(TrafficTexts, RowAndCallsignTexts)
{
  FlarmDetailsRecord d;
  const FlarmId id{0xDDA5BA};
  EXPECT_EQ(FormatTrafficTitle(id, d, nullptr), "DDA5BA");
  EXPECT_EQ(FormatTrafficCallsign(d, nullptr), "--");
  EXPECT_EQ(FormatTrafficCallsign(d, "RADIO"), "RADIO");
  EXPECT_EQ(FormatTrafficSubtitle(d, nullptr), "");

  d.callsign = "XY";
  EXPECT_EQ(FormatTrafficTitle(id, d, nullptr), "XY - DDA5BA");
  d.registration = "D-1234";
  EXPECT_EQ(FormatTrafficTitle(id, d, nullptr), "XY - D-1234 - DDA5BA");
  EXPECT_EQ(FormatTrafficCallsign(d, nullptr), "XY (D-1234)");
  d.registration = std::string(250, 'R');
  EXPECT_EQ(FormatTrafficCallsign(d, nullptr), "XY") << "overflow: callsign alone";

  d = {};
  d.plane_type = "ASW 20";
  d.airfield = "Musbach";
  EXPECT_EQ(FormatTrafficSubtitle(d, nullptr), "ASW 20 - Musbach");
  d.pilot = "Max";
  EXPECT_EQ(FormatTrafficSubtitle(d, nullptr), "Max - ASW 20 - Musbach");

  /* online traffic without a name: the translation with its user id */
  TrafficList traffic;
  traffic.Clear();
  FlarmTraffic &online = AddTraffic(traffic, 0x4711);
  online.source = 8;
  online.altitude = 1500;
  online.altitude_available = true;
  auto &lookups = GetOnlineTrafficLookups();
  const auto saved = lookups;
  lookups.get_pilot_id = [](FlarmId) { return 42; };
  EXPECT_EQ(FormatTrafficTitle(FlarmId(0x4711), {}, &online),
            "Online traffic 42 - 4711");
  EXPECT_EQ(FormatTrafficSubtitle({}, &online).rfind("SkyLines; 1500", 0), 0u);
  lookups.get_user_name = [](int) { return std::string("Ann"); };
  EXPECT_EQ(FormatTrafficTitle(FlarmId(0x4711), {}, &online), "Ann - 4711");
  lookups = saved;
  EXPECT_EQ(FormatTrafficTitle(FlarmId(0x4711), {}, &online), "4711");

  /* invalid UTF-8 is skipped */
  FlarmDetailsRecord bad;
  bad.callsign = "\xff\xfe";
  bad.pilot = "Eve";
  EXPECT_EQ(FormatOnlineTrafficName(-1, FlarmId(1), bad, nullptr), "Eve");
}

TEST(TrafficDetails, SourcesAndNoTrack)
{
  TrafficList traffic;
  traffic.Clear();
  FlarmTraffic &r = AddTraffic(traffic, 0x42);
  r.source = 1;
  EXPECT_EQ(FormatTrafficSource(nullptr), "--");
  EXPECT_EQ(FormatTrafficSource(&r), "ADS-B");
  r.rssi = -70;
  r.rssi_available = true;
  EXPECT_EQ(FormatTrafficSource(&r), "ADS-B (-70 dBm)");

  FlarmDetailsRecord d;
  EXPECT_STREQ(GetTrafficDataSource(d, &r), "ADS-B");
  EXPECT_STREQ(GetTrafficDataSource(d, nullptr), "Unresolved");
  d.source = FlarmDetailsRecord::Source::FLARMNET;
  EXPECT_STREQ(GetTrafficDataSource(d, &r), "FLARMnet");

  /* NoTrack: nothing is stored (no databases are needed to refuse) */
  r.no_track = true;
  EXPECT_EQ(ChangeTrafficCallsign(r.id, &r, "ABC"), TrafficChange::NO_TRACK);
  EXPECT_EQ(ChangeTrafficColor(r.id, &r, 1), TrafficChange::NO_TRACK);
  EXPECT_EQ(ChangeTrafficColor(r.id, &r, 0), TrafficChange::NO_TRACK);
  EXPECT_EQ(MakeTrafficTeamMate(r.id, &r), TrafficChange::NO_TRACK);
  EXPECT_EQ(GetFlarmDatabases(), nullptr);
}

TEST(TeamCode, CodeAndLockExcludeEachOther)
{
  TeamCodeSettings team;
  team.SetDefaults();
  team.team_flarm_id = FlarmId(0x123);
  team.team_flarm_callsign = "XY";

  /* clearing the code keeps the lock */
  SetTeamMateCode(team, "   ");
  EXPECT_EQ(team.team_code, "");
  EXPECT_EQ(team.team_flarm_id, FlarmId(0x123));

  /* a code ends it; trailing blanks go */
  SetTeamMateCode(team, "AB12  ");
  EXPECT_EQ(team.team_code, "AB12");
  EXPECT_FALSE(team.team_flarm_id.IsDefined());

  SetTeamMateCode(team, "1234567890123");
  EXPECT_EQ(team.team_code, "123456789");

  team.team_flarm_id = FlarmId(0x9);
  ClearTeamFlarmLock(team);
  EXPECT_FALSE(team.team_flarm_id.IsDefined());
  EXPECT_EQ(team.team_flarm_callsign, "");
}

TEST(TrafficRadar, ZoomTablesAndButtons)
{
  const unsigned expected[] = {100, 500, 1000, 2000, 5000, 10000, 2000, 2000};
  for (unsigned i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(GetTrafficRadarRange(i), expected[i]) << i;

  /* auto zoom: the smallest range covering the farthest target, never
     10000 m; with a warning only the targets in alarm count */
  struct Case { unsigned far_distance; unsigned alarm_distance; bool warning;
                unsigned index; } cases[] = {
    {50, 0, false, 0}, {100, 0, false, 0}, {101, 0, false, 1},
    {1500, 0, false, 3}, {5000, 0, false, 4}, {9000, 0, false, 4},
    {20000, 0, false, 4}, {9000, 400, true, 1},
  };
  for (const auto &c : cases) {
    TrafficList traffic;
    traffic.Clear();
    AddTraffic(traffic, 1).distance = c.far_distance;
    if (c.alarm_distance > 0) {
      FlarmTraffic &alarm = AddTraffic(traffic, 2);
      alarm.distance = c.alarm_distance;
      alarm.alarm_level = 2;
    }
    EXPECT_EQ(GetTrafficAutoZoomIndex(traffic, c.warning), c.index)
      << c.far_distance << " " << c.warning;
  }

  using S = TrafficButtonStates;
  struct B { bool warning; unsigned zoom, count; S states; } buttons[] = {
    {true, 3, 5, {false, false, false, false, false}},
    {false, 0, 0, {false, true, false, false, false}},
    {false, 5, 1, {true, false, false, false, true}},
    {false, 3, 2, {true, true, true, true, true}},
  };
  for (const auto &b : buttons)
    EXPECT_EQ(GetTrafficButtonStates(b.warning, b.zoom, b.count), b.states)
      << b.warning << " " << b.zoom << " " << b.count;
}

TEST(TrafficRadar, GesturesAndTaskArrow)
{
  const struct { const char *gesture, *action; } gestures[] = {
    {"U", "zoom in"}, {"D", "zoom out"}, {"DR", "details"},
    {"UD", "auto zoom on"}, {"RL", "label toggle"},
    /* the others go to the input events */
    {"L", nullptr}, {"DL", nullptr}, {"UDU", nullptr}, {"", nullptr},
  };
  for (const auto &g : gestures) {
    const char *action = GetTrafficGestureAction(g.gesture);
    if (g.action == nullptr)
      EXPECT_EQ(action, nullptr) << g.gesture;
    else
      EXPECT_STREQ(action, g.action) << g.gesture;
  }

  /* the tip leads: up unturned, right at 90°, down at 180° */
  const PixelPoint c{100, 100};
  const struct { double degrees; PixelPoint tip; } arrows[] = {
    {0, {100, 50}}, {90, {150, 100}}, {180, {100, 150}}, {270, {50, 100}},
  };
  for (const auto &a : arrows) {
    const auto points = GetTaskDirectionArrow(c, Angle::Degrees(a.degrees), 100);
    EXPECT_EQ(points[0], a.tip) << a.degrees;
    /* symmetric about the shaft */
    const auto d1 = points[1] - c, d6 = points[6] - c;
    const auto tip = a.tip - c;
    EXPECT_EQ(d1.x * tip.x + d1.y * tip.y, d6.x * tip.x + d6.y * tip.y) << a.degrees;
  }
}
