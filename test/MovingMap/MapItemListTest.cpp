#include "MovingMap/MapItemList.hpp"
#include "MovingMap/MapItemListBuilder.hpp"
#include "MovingMap/MapItemTexts.hpp"
#include "MovingMap/MapOverlay.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/AirspaceWarningManager.hpp"
#include "Geodata/Airspace/ProtectedAirspaceWarningManager.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/FLARM/TrafficList.hpp"
#include "FlightData/Settings/AirspaceWarningConfig.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(8, 47);

std::shared_ptr<AirspacePolygon>
Square(const char *name, double base, AirspaceClass cls = AirspaceClass(3))
{
  const std::vector<GeoPoint> points{
    GeoPoint::FromDegrees(7.9, 46.9), GeoPoint::FromDegrees(8.1, 46.9),
    GeoPoint::FromDegrees(8.1, 47.1), GeoPoint::FromDegrees(7.9, 47.1),
  };
  auto a = std::make_shared<AirspacePolygon>(points);
  a->SetProperties(name, "", cls, AirspaceClass::OTHER,
                   AirspaceAltitude::MSL(base), AirspaceAltitude::MSL(5000));
  return a;
}

WaypointPtr
MakeWaypoint(unsigned id, Waypoint::Type type)
{
  auto w = std::make_shared<Waypoint>(kCenter);
  w->id = id;
  w->type = type;
  w->name = "W" + std::to_string(id);
  return w;
}

std::vector<unsigned>
WaypointIds(const MapItemList &list)
{
  std::vector<unsigned> ids;
  for (const MapItem *item : list)
    if (item->type == MapItem::WAYPOINT)
      ids.push_back(static_cast<const WaypointMapItem *>(item)->waypoint->id);
  return ids;
}

struct Records {
  MoreData basic;
  DerivedInfo calculated;

  Records() {
    basic.Reset();
    calculated.Reset();
    basic.nav_altitude = 1000;
  }
};

} // namespace

TEST(MapItemRange, FromHitRadiusAndScale)
{
  /* the layout is process-wide: put it back for the other tests */
  const auto saved = std::tuple{Layout::landscape, Layout::short_side,
    Layout::small_screen, Layout::scale_1024, Layout::scale, Layout::pt_scale,
    Layout::font_scale, Layout::font_dpi, Layout::user_scale,
    Layout::text_padding, Layout::control_height, Layout::min_control_height,
    Layout::drag_threshold, Layout::dpi_scale_80, Layout::dpi_scale_160};

  /* 96 dpi on a touch screen: a 37 pixel hit radius */
  Layout::Initialise({800, 480}, {96, 96}, 100, true, false);
  EXPECT_EQ(MapItemHitRadius(), 37u);
  EXPECT_DOUBLE_EQ(MapItemRange(MapItemHitRadius(), 0.01), 3700);

  Layout::Initialise({800, 480}, {96, 96}, 100, false, false);
  EXPECT_EQ(MapItemHitRadius(), 7u);

  std::tie(Layout::landscape, Layout::short_side, Layout::small_screen,
           Layout::scale_1024, Layout::scale, Layout::pt_scale,
           Layout::font_scale, Layout::font_dpi, Layout::user_scale,
           Layout::text_padding, Layout::control_height,
           Layout::min_control_height, Layout::drag_threshold,
           Layout::dpi_scale_80, Layout::dpi_scale_160) = saved;
}

TEST(MapItemElevation, SpecialTerrainHeights)
{
  const struct {
    int height;
    double elevation;
  } cases[] = {
    {512, 512}, {-29999, -29999}, {-32768, UNKNOWN_ELEVATION}, {-30000, 0},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(MapItemElevation(c.height), c.elevation) << c.height;
}

TEST(MapItemList, SortTable)
{
  MapItemList list;
  list.Append(new WaypointMapItem(MakeWaypoint(5, Waypoint::Type::Turnpoint), 0));
  list.Append(new AirspaceMapItem(Square("low", 300)));
  list.Append(new WaypointMapItem(MakeWaypoint(9, Waypoint::Type::Landable), 0));
  list.Append(new WaypointMapItem(MakeWaypoint(7, Waypoint::Type::Airport), 0));
  list.Append(new TrafficMapItem(0xDD0002, 0));
  list.Append(new AirspaceMapItem(Square("high", 1500)));
  list.Append(new WaypointMapItem(MakeWaypoint(3, Waypoint::Type::Airport), 0));
  list.Append(new WaypointMapItem(MakeWaypoint(2, Waypoint::Type::Turnpoint), 0));
  list.Append(new WaypointMapItem(MakeWaypoint(4, Waypoint::Type::Landable), 0));
  list.Append(new ThermalMapItem({kCenter, 0, 1, 100}));
  list.Append(new ThermalMapItem({kCenter, 0, 1, 200}));
  list.Append(new TrafficMapItem(0xDD0001, 0));
  list.Append(new LocationMapItem(kCenter, {-1, Angle::Zero()}, 0));
  list.Append(new ArrivalAltitudeMapItem(0, {0, 0, 0}, 0));

  list.Sort();

  std::vector<unsigned> kinds;
  for (const MapItem *item : list)
    kinds.push_back(item->type);
  EXPECT_EQ(kinds, (std::vector<unsigned>{0, 1, 5, 5, 6, 6, 7, 7, 7, 7, 7, 7,
                                          8, 8}));

  /* airfields, outlanding fields, turn points; each group by id */
  EXPECT_EQ(WaypointIds(list), (std::vector<unsigned>{3, 7, 4, 9, 2, 5}));

  /* highest base first */
  EXPECT_EQ(static_cast<const AirspaceMapItem &>(list[2]).airspace->GetName(),
            "high");
  /* latest thermal first */
  EXPECT_EQ(static_cast<const ThermalMapItem &>(list[4]).thermal.time, 200);
  EXPECT_EQ(static_cast<const TrafficMapItem &>(list[12]).id, 0xDD0001u);
}

TEST(MapItemList, SortKeepsEqualItemsInOrder)
{
  /* items that compare equal (the later overlays) keep their order */
  MapItemList list;
  std::vector<const MapItem *> order;
  for (unsigned i = 0; i < 20; ++i) {
    auto *item = new LocationMapItem(kCenter, {double(i), Angle::Zero()}, 0);
    order.push_back(item);
    list.Append(item);
  }
  list.Append(new SelfMapItem(kCenter, Angle::Zero()));
  list.Sort();
  for (unsigned i = 0; i < 20; ++i)
    EXPECT_EQ(&list[i], order[i]);
}

TEST(MapItemList, OverlaysKeepTheirSlotOrderBeforeTheRaspValue)
{
  MapItemList list;
  auto *rasp = new RaspMapItem("wstar", {1.5, UnitGroup::VERTICAL_SPEED, true});
  auto *second = new OverlayMapItem("Second", "");
  auto *first = new OverlayMapItem("First", "");
  list.Append(rasp);
  list.Append(first);
  list.Append(second);
  list.Append(new WaypointMapItem(std::make_shared<Waypoint>(kCenter), 0));
  list.Sort();
  EXPECT_EQ(list[0].type, MapItem::WAYPOINT);
  EXPECT_EQ(&list[1], first);
  EXPECT_EQ(&list[2], second);
  EXPECT_EQ(&list[3], rasp);
}

TEST(MapItemList, OverlayAndRaspTexts)
{
  /* a label that is not UTF-8 is replaced, an info text dropped */
  const OverlayMapItem broken("\xff\xfe", "\xc3");
  EXPECT_STREQ(broken.label, "Map overlay");
  EXPECT_STREQ(broken.info, "");

  const OverlayMapItem fine("Wolken", "8/8 in 2000 m");
  EXPECT_STREQ(fine.label, "Wolken");
  EXPECT_STREQ(fine.info, "8/8 in 2000 m");

  /* 31 two-byte characters and one more: cut before the one that does
     not fit whole */
  std::string umlauts;
  for (unsigned i = 0; i < 32; ++i)
    umlauts += "\xc3\xa4";
  const OverlayMapItem cut(umlauts, "");
  EXPECT_EQ(std::string(cut.label), umlauts.substr(0, 62));

  const RaspMapItem rasp(umlauts, {0, UnitGroup::NONE, false});
  EXPECT_EQ(std::string(rasp.label), umlauts.substr(0, 62));
  EXPECT_EQ(rasp.type, MapItem::RASP);
}

TEST(MapItemListBuilder, FullListStopsLaterKinds)
{
  Waypoints waypoints;
  for (unsigned i = 0; i < 40; ++i) {
    Waypoint w(FindLatitudeLongitude(kCenter, Angle::Degrees(i * 9), 100 + i));
    w.name = "T" + std::to_string(i);
    waypoints.Append(std::move(w));
  }
  waypoints.Optimise();

  Records r;
  TrafficList traffic;
  traffic.Clear();
  traffic.count = 1;
  traffic.list[0] = {};
  traffic.list[0].location = kCenter;
  traffic.list[0].location_available = true;

  PolarSettings polar;
  polar.SetDefaults();
  TaskBehaviour behaviour;
  behaviour.SetDefaults();

  MapItemList list;
  MapItemListBuilder builder(list, kCenter, 3700);
  builder.AddWaypoints(waypoints, nullptr, polar, behaviour, r.basic,
                       r.calculated);
  builder.AddTraffic(traffic);
  EXPECT_EQ(list.size(), MapItemList::MAX);
  for (const MapItem *item : list)
    EXPECT_EQ(item->type, MapItem::WAYPOINT);
}

namespace {

/* Covers the points east of a longitude; says something there when it
   has a text. */
class EastOverlay final : public MapOverlay {
  std::string label;
  double west;
  const char *info;

public:
  EastOverlay(std::string _label, double _west, const char *_info = nullptr)
    :label(std::move(_label)), west(_west), info(_info) {}

  const char *GetLabel() const noexcept override { return label.c_str(); }
  bool IsInside(GeoPoint p) const noexcept override {
    return p.longitude.Degrees() >= west;
  }
  bool GetInfoAt(GeoPoint, char *buffer, std::size_t size) const noexcept override {
    if (info == nullptr)
      return false;
    std::snprintf(buffer, size, "%s", info);
    return true;
  }
  void Draw(Canvas &, const WindowProjection &) override {}
};

} // namespace

/* The overlays under the point are listed in slot order with their
   texts; empty slots and overlays elsewhere are skipped, and a full
   list takes no more. */
TEST(MapItemListBuilder, OverlaysUnderThePoint)
{
  std::array<std::unique_ptr<MapOverlay>, 25> slots;
  slots[20] = std::make_unique<EastOverlay>("Radar", 0, "rain 2 mm/h");
  slots[3] = std::make_unique<EastOverlay>("Satellite", 7);
  slots[9] = std::make_unique<EastOverlay>("Elsewhere", 9, "none");
  slots[24] = std::make_unique<EastOverlay>("\xff", 0, "\xc3");

  MapItemList list;
  MapItemListBuilder builder(list, kCenter, 1000);
  builder.AddOverlays(slots);
  ASSERT_EQ(list.size(), 3u);

  const struct {
    const char *label, *info;
  } expected[] = {
    {"Satellite", ""},
    {"Radar", "rain 2 mm/h"},
    {"Map overlay", ""},
  };
  for (unsigned i = 0; i < 3; ++i) {
    ASSERT_EQ(list[i].type, MapItem::OVERLAY);
    const auto &item = static_cast<const OverlayMapItem &>(list[i]);
    EXPECT_STREQ(item.label, expected[i].label) << i;
    EXPECT_STREQ(item.info, expected[i].info) << i;
  }

  MapItemList full;
  for (unsigned i = 0; i < MapItemList::MAX; ++i)
    full.Append(new OverlayMapItem("x", ""));
  MapItemListBuilder(full, kCenter, 1000).AddOverlays(slots);
  EXPECT_EQ(full.size(), MapItemList::MAX);
}

TEST(MapItemListBuilder, HiddenAirspaceListedWithWarning)
{
  Airspaces airspaces;
  auto shown = Square("shown", 1000, AirspaceClass(3));
  auto hidden = Square("hidden", 500, AirspaceClass(4));
  airspaces.Add(shown);
  airspaces.Add(hidden);
  airspaces.Optimise();

  AirspaceWarningConfig config;
  config.SetDefaults();
  AirspaceRendererSettings renderer;
  renderer.SetDefaults();
  renderer.classes[4].display = false;

  AirspaceWarningManager manager(config, airspaces);
  ProtectedAirspaceWarningManager warnings(manager);
  Records r;

  auto names = [&] {
    MapItemList list;
    MapItemListBuilder(list, kCenter, 1000)
      .AddVisibleAirspace(airspaces, &warnings, config, renderer, r.basic,
                          r.calculated);
    std::vector<std::string> result;
    for (const MapItem *item : list)
      result.emplace_back(static_cast<const AirspaceMapItem *>(item)->airspace->GetName());
    return result;
  };

  EXPECT_EQ(names(), std::vector<std::string>{"shown"});

  /* an acknowledged or cleared warning without a state does not count */
  manager.GetWarning(hidden);
  EXPECT_EQ(names(), std::vector<std::string>{"shown"});

  manager.GetWarning(hidden).SetStateSolution(AirspaceWarning::INSIDE, {});
  auto listed = names();
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"hidden", "shown"}));
}

TEST(MapItemListBuilder, ThermalsSelfAndLocation)
{
  Records r;
  ThermalLocatorInfo thermals;
  thermals.Clear();
  thermals.AddSource({kCenter, 200, 2, 3600});
  /* ground above the aircraft: not listed */
  thermals.AddSource({kCenter, 1500, 2, 3700});
  /* far away */
  thermals.AddSource({FindLatitudeLongitude(kCenter, Angle::Zero(), 5000), 200,
                      2, 3800});

  MapItemList list;
  MapItemListBuilder builder(list, kCenter, 1000);
  builder.AddLocation(r.basic, nullptr);
  builder.AddSelfIfNear(FindLatitudeLongitude(kCenter, Angle::Zero(), 500),
                        Angle::Degrees(90));
  builder.AddSelfIfNear(FindLatitudeLongitude(kCenter, Angle::Zero(), 1500),
                        Angle::Degrees(90));
  builder.AddThermals(thermals, r.basic, r.calculated);

  ASSERT_EQ(list.size(), 3u);
  const auto &location = static_cast<const LocationMapItem &>(list[0]);
  /* no aircraft position, no terrain */
  EXPECT_EQ(location.vector.distance, -1);
  EXPECT_EQ(location.elevation, UNKNOWN_ELEVATION);
  EXPECT_EQ(list[1].type, MapItem::SELF);
  EXPECT_EQ(static_cast<const ThermalMapItem &>(list[2]).thermal.time, 3600);
}

TEST(MapItemListBuilder, CloudThermalsWithinRange)
{
  const ThermalSource reported[] = {
    {kCenter, 900, 2.5, 4000},
    {FindLatitudeLongitude(kCenter, Angle::Zero(), 990), 900, 1.5, 4100},
    {FindLatitudeLongitude(kCenter, Angle::Zero(), 1100), 900, 1, 4200},
  };

  MapItemList list;
  MapItemListBuilder builder(list, kCenter, 1000);
  builder.AddCloudThermals(reported);

  ASSERT_EQ(list.size(), 2u);
  const auto &first = static_cast<const ThermalMapItem &>(list[0]).thermal;
  EXPECT_DOUBLE_EQ(first.lift_rate, 2.5);
  /* position and lift only */
  EXPECT_EQ(first.ground_height, 0);
  EXPECT_EQ(first.time, 0);
  EXPECT_DOUBLE_EQ(static_cast<const ThermalMapItem &>(list[1]).thermal.lift_rate, 1.5);
}

TEST(MapItemTexts, ThermalLeftAgoAcrossMidnight)
{
  /* seen at 23:50 UTC, shown at 00:10 UTC */
  const ThermalSource thermal{kCenter, 0, 1.5, 23 * 3600 + 50 * 60};
  const auto texts = GetThermalRowTexts(thermal, 10 * 60, RoughTimeDelta{60});
  EXPECT_EQ(texts.first, "Thermal");
  EXPECT_NE(texts.second.find("left 20 min ago (00:50)"), std::string::npos)
    << texts.second;
}

TEST(MapItemTexts, RaspValue)
{
  const struct {
    double value;
    UnitGroup group;
    bool valid;
    const char *text;
  } cases[] = {
    {123.4, UnitGroup::NONE, true, "123.4"},
    {123.4, UnitGroup::ALTITUDE, true, "123 m"},
    {12.34, UnitGroup::ALTITUDE, true, "12.3 m"},
    {-1.25, UnitGroup::VERTICAL_SPEED, true, "-1.2 m/s"},
    {1.25, UnitGroup::VERTICAL_SPEED, true, "+1.2 m/s"},
    {123.4, UnitGroup::VERTICAL_SPEED, true, "+123 m/s"},
    {5, UnitGroup::ALTITUDE, false, ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(FormatRaspValue(c.value, c.group, c.valid), c.text) << c.value;
}

TEST(MapItemTexts, LocationRow)
{
  const LocationMapItem unknown(kCenter, {-1, Angle::Zero()},
                                MapItemElevation(-32768));
  auto texts = GetLocationRowTexts(unknown);
  EXPECT_EQ(texts.first, "Distance: ---, Direction: ---");
  EXPECT_EQ(texts.second, "Elevation: ---");

  const LocationMapItem known(kCenter, {1500, Angle::Degrees(90)}, 512);
  texts = GetLocationRowTexts(known);
  EXPECT_NE(texts.first.find("Direction: 90"), std::string::npos) << texts.first;
  EXPECT_EQ(texts.second, "Elevation: 512 m");
}

TEST(MapItemTexts, ArrivalAltitude)
{
  /* reachable straight: 300 m above a field at 500 m */
  ArrivalAltitudeMapItem direct(500, {800, 800, 0}, 200);
  EXPECT_TRUE(IsArrivalReachable(direct));
  auto texts = GetArrivalAltitudeRowTexts(direct);
  EXPECT_EQ(texts.first, "+300 m AGL, 800 m MSL");
  EXPECT_EQ(texts.second, "Arrival altitude");

  /* the straight glide would do, the terrain blocks it */
  ArrivalAltitudeMapItem blocked(500, {800, 0, 2}, 200);
  EXPECT_FALSE(IsArrivalReachable(blocked));
  EXPECT_EQ(GetArrivalAltitudeRowTexts(blocked).second,
            "Unreachable due to terrain. Arrival altitude");

  /* around terrain, below the safety height */
  ArrivalAltitudeMapItem around(500, {800, 650, 1}, 200);
  EXPECT_FALSE(IsArrivalReachable(around));
  EXPECT_EQ(GetArrivalAltitudeRowTexts(around).second,
            "around terrain: +150 m AGL, 650 m MSL, Arrival altitude");
}
