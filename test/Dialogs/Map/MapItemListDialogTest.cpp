#include "Dialogs/Map/MapItemListDialog.hpp"
#include "MovingMap/MapItemList.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "Device/FLARM/FlarmDetails.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(8, 47);

std::shared_ptr<AirspacePolygon>
Square()
{
  const std::vector<GeoPoint> points{
    GeoPoint::FromDegrees(7.9, 46.9), GeoPoint::FromDegrees(8.1, 46.9),
    GeoPoint::FromDegrees(8.1, 47.1), GeoPoint::FromDegrees(7.9, 47.1),
  };
  auto a = std::make_shared<AirspacePolygon>(points);
  a->SetProperties("C", "", AirspaceClass(3), AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  return a;
}

WaypointPtr
Field()
{
  auto w = std::make_shared<Waypoint>(kCenter);
  w->type = Waypoint::Type::Airport;
  w->id = 1;
  return w;
}

} // namespace

TEST(MapItemListDialog, StartIndex)
{
  /* a lone thermal: the first row, nothing to do with it */
  MapItemList thermal;
  thermal.Append(new ThermalMapItem({kCenter, 0, 1, 0}));
  EXPECT_EQ(GetMapItemListStartIndex(thermal, true), 0u);
  const MapItemButtonStates none =
    GetMapItemButtonStates(&thermal[0], true, true, nullptr);
  EXPECT_EQ(none, MapItemButtonStates{});

  /* location, airspace and waypoint: on the waypoint */
  MapItemList list;
  list.Append(new LocationMapItem(kCenter, {-1, Angle::Zero()}, 0));
  list.Append(new AirspaceMapItem(Square()));
  list.Append(new WaypointMapItem(Field(), 0));
  EXPECT_EQ(GetMapItemListStartIndex(list, true), 2u);

  /* no waypoint: the first with details (the arrival has none) */
  MapItemList arrival;
  arrival.Append(new ArrivalAltitudeMapItem(0, {0, 0, 0}, 0));
  arrival.Append(new AirspaceMapItem(Square()));
  EXPECT_EQ(GetMapItemListStartIndex(arrival, false), 1u);
}

TEST(MapItemListDialog, ButtonStates)
{
  const LocationMapItem location(kCenter, {-1, Angle::Zero()}, 0);
  MapItemButtonStates s = GetMapItemButtonStates(&location, true, true, nullptr);
  EXPECT_TRUE(s.details);
  EXPECT_TRUE(s.go_to);
  EXPECT_TRUE(s.jump);

  /* no task manager, no simulator */
  s = GetMapItemButtonStates(&location, false, false, nullptr);
  EXPECT_FALSE(s.go_to);
  EXPECT_FALSE(s.jump);

  EXPECT_EQ(GetMapItemButtonStates(nullptr, true, true, nullptr),
            MapItemButtonStates{});
}

TEST(MapItemListDialog, AckDayAndClearanceFollowTheManager)
{
  Airspaces airspaces;
  auto square = Square();
  airspaces.Add(square);
  airspaces.Optimise();
  AirspaceWarningConfig config;
  config.SetDefaults();
  AirspaceWarningManager manager(config, airspaces);
  ProtectedAirspaceWarningManager warnings(manager);

  const AirspaceMapItem item(square);

  /* without a manager nothing of the warning buttons */
  MapItemButtonStates s = GetMapItemButtonStates(&item, true, false, nullptr);
  EXPECT_TRUE(s.details);
  EXPECT_FALSE(s.ack_day || s.enable || s.set_clearance || s.revoke_clearance);

  s = GetMapItemButtonStates(&item, true, false, &warnings);
  EXPECT_TRUE(s.ack_day);
  EXPECT_FALSE(s.enable);
  EXPECT_TRUE(s.set_clearance);
  EXPECT_FALSE(s.revoke_clearance);

  /* Ack Day: at once Enable instead */
  warnings.AcknowledgeDay(square, true);
  s = GetMapItemButtonStates(&item, true, false, &warnings);
  EXPECT_FALSE(s.ack_day);
  EXPECT_TRUE(s.enable);

  warnings.AcknowledgeDay(square, false);
  ASSERT_TRUE(SetAirspaceClearance(warnings, square, true));
  s = GetMapItemButtonStates(&item, true, false, &warnings);
  EXPECT_FALSE(s.set_clearance);
  EXPECT_TRUE(s.revoke_clearance);
}

TEST(MapItemListDialog, ParseLocation)
{
  const auto p = ParseMapItemLocation("48.3 14.25");
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->latitude.Degrees(), 48.3, 1e-9);
  EXPECT_NEAR(p->longitude.Degrees(), 14.25, 1e-9);

  for (const char *bad : {"", "48.3", "48.3 ", "91 0", "0 181", "48.3 14x",
                          "nan 0", "48.3  14"})
    EXPECT_FALSE(ParseMapItemLocation(bad).has_value()) << bad;
}

TEST(MapItemListDialog, SeparatorRow)
{
  const LocationMapItem location(kCenter, {-1, Angle::Zero()}, 0);
  const ArrivalAltitudeMapItem arrival(0, {0, 0, 0}, 0);
  const WaypointMapItem waypoint(Field(), 0);

  const struct {
    const MapItem &item;
    bool arrival_row, line;
  } cases[] = {
    /* with the arrival row on, the line goes under it, not under the
       location above */
    {location, true, false}, {arrival, true, true}, {waypoint, true, false},
    {location, false, true}, {arrival, false, false}, {waypoint, false, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsMapItemSeparatorRow(c.item, c.arrival_row), c.line)
      << c.item.type << " " << c.arrival_row;
}

TEST(MapItemListDialog, TaskZoneRow)
{
  auto w = std::make_shared<Waypoint>(kCenter);
  w->name = "Gipfel";
  const CylinderZone zone(kCenter, 1000);

  const TaskOZMapItem turn(2, zone, TaskPointType::Ast, WaypointPtr(w));
  const MapItemRowTexts t = GetTaskOZRowTexts(turn);
  EXPECT_EQ(t.first, "T2: Gipfel");
  EXPECT_EQ(t.second.rfind("Cylinder - Radius: ", 0), 0u) << t.second;

  const TaskOZMapItem start(0, zone, TaskPointType::Start, WaypointPtr(w));
  EXPECT_EQ(GetTaskOZRowTexts(start).first, "S: Gipfel");
  const TaskOZMapItem finish(3, zone, TaskPointType::Finish, WaypointPtr(w));
  EXPECT_EQ(GetTaskOZRowTexts(finish).first, "F: Gipfel");
}

TEST(MapItemListDialog, TrafficRow)
{
  const FlarmId id = FlarmId::Parse("DDA857", nullptr);

  FlarmTraffic live;
  live.Clear(id);
  live.type = 1;
  live.source = 0;
  live.name = "XY";

  FlarmDetailsRecord none;
  FlarmDetailsRecord named;
  named.registration = "D-KXYZ";
  named.callsign = "XY";
  named.plane_type = "ASG 29";
  named.pilot = "Anna";
  FlarmDetailsRecord callsign_only;
  callsign_only.callsign = "ASG 29";
  callsign_only.plane_type = "ASG 29";

  const struct {
    const FlarmDetailsRecord &details;
    const FlarmTraffic *record;
    const char *first, *second;
  } cases[] = {
    /* nothing known and gone from the list */
    {none, nullptr, "Traffic", "Unknown"},
    /* the live record's own name and type, its source */
    {none, &live, "XY", "Glider [FLARM]"},
    /* the registration first, the plane type after it; the pilot */
    {named, nullptr, "D-KXYZ, ASG 29", "Anna"},
    {named, &live, "D-KXYZ, ASG 29", "Anna [FLARM]"},
    /* a plane type equal to the name is not repeated */
    {callsign_only, nullptr, "ASG 29", "Unknown"},
  };
  for (const auto &c : cases) {
    const MapItemRowTexts t = GetTrafficRowTexts(id, c.details, c.record);
    EXPECT_EQ(t.first, c.first);
    EXPECT_EQ(t.second, c.second);
  }

  /* known altitude and climb follow the source */
  FlarmTraffic climbing = live;
  climbing.altitude = 1200;
  climbing.altitude_available = true;
  climbing.climb_rate = 2;
  climbing.climb_rate_received = true;
  const std::string second = GetTrafficRowTexts(id, none, &climbing).second;
  EXPECT_EQ(second.rfind("Glider [FLARM], Altitude: ", 0), 0u) << second;
  EXPECT_NE(second.find(", Vario: +"), std::string::npos) << second;

  /* online traffic: its name, then the source */
  FlarmTraffic online = live;
  online.source = 8;
  const MapItemRowTexts o = GetTrafficRowTexts(id, named, &online);
  EXPECT_EQ(o.first, "XY");
  EXPECT_EQ(o.second, "SkyLines");
}
