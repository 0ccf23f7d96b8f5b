#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <initializer_list>
#include <utility>

namespace {

using Entries = std::initializer_list<std::pair<const char *, const char *>>;

ProfileMap
MakeMap(Entries entries)
{
  ProfileMap map;
  for (const auto &[key, value] : entries)
    map.Set(key, value);
  map.SetModified(false);
  return map;
}

ComputerSettings
LoadComputer(Entries entries)
{
  ProfileMap map = MakeMap(entries);
  ComputerSettings settings;
  Profile::LoadComputerSettings(map, settings);
  return settings;
}

UISettings
LoadUI(Entries entries)
{
  const ProfileMap map = MakeMap(entries);
  UISettings settings;
  Profile::LoadUISettings(map, settings);
  return settings;
}

struct ComputerCase {
  const char *name;
  Entries entries;
  std::function<void(const ComputerSettings &)> check;
};

} // namespace

TEST(SettingsLoaders, ComputerSettingsKeys)
{
  const ComputerCase cases[] = {
    {"degradation below the range", {{"PolarDegradation", "0.4"}},
     [](const ComputerSettings &s) {
       EXPECT_DOUBLE_EQ(s.polar.degradation_factor, 1);
       EXPECT_DOUBLE_EQ(s.polar.glide_polar_task.GetBugs(), 1);
     }},
    {"degradation taken", {{"PolarDegradation", "0.8"}},
     [](const ComputerSettings &s) {
       EXPECT_DOUBLE_EQ(s.polar.degradation_factor, 0.8);
       EXPECT_DOUBLE_EQ(s.polar.glide_polar_task.GetBugs(), 0.8);
     }},
    {"speed command out of range", {{"SpeedCommandSwitch", "5"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.circling.speed_command_switch, SpeedCommandSwitch::AUTOMATIC);
     }},
    {"speed command from the old bool", {{"EnableExternalTriggerCruise", "1"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.circling.speed_command_switch,
                 SpeedCommandSwitch::EXTERNAL_TRIGGER);
     }},
    {"new speed command key wins", {{"SpeedCommandSwitch", "2"},
                                    {"EnableExternalTriggerCruise", "1"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.circling.speed_command_switch,
                 SpeedCommandSwitch::SPEED_COMMAND);
     }},
    {"old UTC offset above half a day", {{"UTCOffset", "50400"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.utc_offset.offset.count(), -600);
       EXPECT_EQ(s.utc_offset.mode, 2) << "an offset was found";
     }},
    {"old UTC offset out of range", {{"UTCOffset", "90000"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.utc_offset.offset.count(), 0);
       EXPECT_EQ(s.utc_offset.mode, 0);
     }},
    {"signed UTC offset", {{"UTCOffsetSigned", "-3600"}, {"UTCOffset", "7200"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.utc_offset.offset.count(), -60);
     }},
    {"system time source overrides the stored offset",
     {{"UTCOffsetSigned", "3600"}, {"LocalTimeSource", "0"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.utc_offset.mode, 0);
       EXPECT_EQ(s.utc_offset.offset.count(), 0) << "TZ=UTC";
     }},
    {"old contest rules renumbered", {{"OLCRules", "14"}},
     [](const ComputerSettings &s) { EXPECT_EQ(s.contest.contest, 15); }},
    {"contest rules in the current layout",
     {{"OLCRules", "14"}, {"ContestEnumLayout", "2"}},
     [](const ComputerSettings &s) { EXPECT_EQ(s.contest.contest, 14); }},
    {"contest rules 0", {{"OLCRules", "0"}, {"ContestEnumLayout", "2"}},
     [](const ComputerSettings &s) { EXPECT_EQ(s.contest.contest, 3); }},
    {"task MacCready limited", {{"TaskMacCready", "70"}, {"SafetyMacCready", "15"},
                                {"RiskGamma", "3"}},
     [](const ComputerSettings &s) {
       EXPECT_DOUBLE_EQ(s.task.task_mc, 5.0);
       EXPECT_DOUBLE_EQ(s.task.safety_mc, 1.5);
       EXPECT_DOUBLE_EQ(s.task.risk_gamma, 0.3);
     }},
    {"no time zone key", {},
     [](const ComputerSettings &s) {
       EXPECT_STREQ(s.utc_offset.time_zone.c_str(), "");
       EXPECT_STREQ(s.weather.skysight.region.c_str(), "");
       EXPECT_STREQ(s.logger.pilot_name.c_str(), "");
     }},
    {"old SkySight spellings", {{"SkysightEmail", "a@b"}, {"SkysightRegion", "WEST_US"}},
     [](const ComputerSettings &s) {
       EXPECT_STREQ(s.weather.skysight.email.c_str(), "a@b");
       EXPECT_STREQ(s.weather.skysight.region.c_str(), "WEST_US");
     }},
    {"auto wind bits and home", {{"AutoWind", "2"}, {"HomeLocation", "7.5 51.25"}},
     [](const ComputerSettings &s) {
       EXPECT_FALSE(s.wind.circling_wind);
       EXPECT_TRUE(s.wind.zig_zag_wind);
       EXPECT_TRUE(s.home_location_available);
       EXPECT_NEAR(s.home_location.latitude.Degrees(), 51.25, 1e-9);
     }},
    {"unparsable home location", {{"HomeLocation", "east"}},
     [](const ComputerSettings &s) { EXPECT_FALSE(s.home_location_available); }},
    {"auto logger from the old bool", {{"DisableAutoLogger", "1"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.logger.auto_logger, AutoLogger::OFF);
     }},
    {"WeGlide birth date", {{"WeGlidePilotBirthDate", "1970-05-31"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.logger.weglide.pilot_birthdate, (BrokenDate{1970, 5, 31}));
     }},
    {"incomplete WeGlide birth date", {{"WeGlidePilotBirthDate", "1970-05"}},
     [](const ComputerSettings &s) {
       EXPECT_FALSE(s.logger.weglide.pilot_birthdate.IsPlausible());
     }},
    {"WeGlide service address", {{"WeGlideApiUrl", "http://127.0.0.1:8080/v1"}},
     [](const ComputerSettings &s) {
       EXPECT_STREQ(s.logger.weglide.api_base_url.c_str(), "http://127.0.0.1:8080/v1");
     }},
    {"airspace warnings and the old mode bits",
     {{"AirspaceMode5", "1"}, {"AirspaceMode6", "2"}, {"AirspaceWarning6", "0"},
      {"AirspaceMode15", "3"}, {"AirspaceClearance3", "0"}},
     [](const ComputerSettings &s) {
       EXPECT_FALSE(s.airspace.class_warnings[5]) << "bit 1 clear";
       EXPECT_FALSE(s.airspace.class_warnings[6]) << "new key wins";
       EXPECT_TRUE(s.airspace.class_warnings[15]);
       EXPECT_FALSE(s.airspace.class_clearances[3]);
     }},
    {"NOTAM limits", {{"NOTAMRadius", "0"}, {"NOTAMRefreshInterval", "1000"},
                      {"NOTAMApiUrl", ""}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.airspace.notam.radius_km, 1u);
       EXPECT_EQ(s.airspace.notam.refresh_interval_min, 240u);
       EXPECT_STREQ(s.airspace.notam.api_base_url.c_str(), "");
       EXPECT_STREQ(s.airspace.notam.hidden_qcodes.c_str(),
                    "QA QK QN QOL QOA QOBTT");
     }},
    {"task keys", {{"StartType", "2"}, {"StartRadius", "3000"},
                   {"StartMaxHeight", "1500"}, {"AATMinTime", "10800"},
                   {"RoutePlannerMode", "3"}, {"SafetyAltitudeTerrain", "200"}},
     [](const ComputerSettings &s) {
       EXPECT_EQ(s.task.sector_defaults_start_type,
                 TaskPointFactoryType::StartCylinder);
       EXPECT_DOUBLE_EQ(s.task.sector_defaults_start_radius, 3000);
       EXPECT_EQ(s.task.ordered_defaults.start_constraints.max_height, 1500u);
       EXPECT_EQ(s.task.ordered_defaults.aat_min_time, 10800u);
       EXPECT_EQ(s.task.route_planner.mode, RoutePlannerConfig::Mode::Both);
       EXPECT_DOUBLE_EQ(s.task.route_planner.safety_height_terrain, 200);
     }},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.check(LoadComputer(c.entries));
  }
}

struct UICase {
  const char *name;
  Entries entries;
  std::function<void(const UISettings &)> check;
};

TEST(SettingsLoaders, DisplayAndMapKeys)
{
  const UICase cases[] = {
    {"scale and DPI out of range", {{"UIScale", "49"}, {"CustomDPI", "96"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.scale, 100u);
       EXPECT_EQ(s.custom_dpi, 0u);
     }},
    {"scale and DPI taken", {{"UIScale", "150"}, {"CustomDPI", "120"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.scale, 150u);
       EXPECT_EQ(s.custom_dpi, 120u);
     }},
    {"old DisplayUp", {{"DisplayUp", "3"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.cruise_orientation, 0);
       EXPECT_EQ(s.map.circling_orientation, 2);
     }},
    {"DisplayUp ignored beside one new key",
     {{"DisplayUp", "3"}, {"OrientationCruise", "4"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.cruise_orientation, 4);
       EXPECT_EQ(s.map.circling_orientation, 1);
     }},
    {"old colour index", {{"Colour5", "2"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.airspace.classes[5].border_color, (RGB8Color{0, 0, 255}));
       EXPECT_EQ(s.map.airspace.classes[5].fill_color, (RGB8Color{0, 0, 255}));
     }},
    {"old colour index above the table", {{"Colour7", "40"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.airspace.classes[7].border_color, (RGB8Color{255, 0, 0}));
     }},
    {"new colour wins", {{"Colour5", "2"}, {"AirspaceBorderColor5", "#00ff00"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.airspace.classes[5].border_color, (RGB8Color{0, 255, 0}));
       EXPECT_EQ(s.map.airspace.classes[5].fill_color, (RGB8Color{0, 0, 255}));
     }},
    {"display from the old mode", {{"AirspaceMode15", "1"}, {"AirspaceMode2", "2"}},
     [](const UISettings &s) {
       EXPECT_TRUE(s.map.airspace.classes[15].display);
       EXPECT_FALSE(s.map.airspace.classes[2].display);
     }},
    {"distance unit out of range", {{"DistanceUnit", "4"}},
     [](const UISettings &s) { EXPECT_EQ(s.units.distance_unit, Unit::KILOMETER); }},
    {"old distance key", {{"Distance", "0"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.units.distance_unit, Unit::STATUTE_MILES);
     }},
    {"speed sets the wind unit", {{"SpeedUnit", "5"}, {"Lift", "1"},
                                  {"Pressure", "18"}, {"RotationUnit", "25"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.units.speed_unit, Unit::KNOTS);
       EXPECT_EQ(s.units.wind_speed_unit, Unit::KNOTS);
       EXPECT_EQ(s.units.vertical_speed_unit, Unit::METER_PER_SECOND);
       EXPECT_EQ(s.units.pressure_unit, Unit::INCH_MERCURY);
       EXPECT_EQ(s.units.rotation_unit, Unit::RPM);
     }},
    {"map scales limited", {{"ClimbMapScale", "2"}, {"CruiseMapScale", "200000"}},
     [](const UISettings &s) {
       EXPECT_DOUBLE_EQ(s.map.circling_scale, 0.0003);
       EXPECT_DOUBLE_EQ(s.map.cruise_scale, 10);
     }},
    {"map scale", {{"CruiseMapScale", "250"}},
     [](const UISettings &s) { EXPECT_DOUBLE_EQ(s.map.cruise_scale, 0.025); }},
    {"FAI threshold low byte", {{"FAITriangleThreshold", "2"}},
     [](const UISettings &s) { EXPECT_EQ(s.map.fai_triangle_threshold, 0); }},
    {"FAI threshold taken", {{"FAITriangleThreshold", "257"}},
     [](const UISettings &s) { EXPECT_EQ(s.map.fai_triangle_threshold, 1); }},
    {"RASP contours", {{"RaspContours", "5"}, {"RaspLayerOpacity", "101"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.rasp_contours, 0);
       EXPECT_EQ(s.map.rasp_layer_opacity, 70);
     }},
    {"waypoint labels of an old profile", {{"DisplayText", "5"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.waypoint.display_text_type, 0);
       EXPECT_EQ(s.map.waypoint.label_selection, 2);
     }},
    {"old slope shading and ramp", {{"SlopeShading", "0"}, {"TerrainRamp", "18"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.map.terrain.slope_shading, 0);
       EXPECT_EQ(s.map.terrain.ramp, 0);
     }},
    {"old keys of dark mode and the TA gauge",
     {{"AppInverseInfoBox", "1"}, {"EnableTAGauge", "0"}},
     [](const UISettings &s) {
       EXPECT_EQ(s.dark_mode, 1);
       EXPECT_EQ(s.thermal_assistant_position, 0);
     }},
    {"InfoBox area stretch", {{"InfoBoxAreaStretch", "255"}},
     [](const UISettings &s) { EXPECT_EQ(s.display.infobox_area_stretch, 15); }},
    {"InfoBox sets",
     {{"InfoBoxGeometry", "16"}, {"InfoBoxTitleScale", "200"},
      {"InfoBoxPanel4Name", ""}, {"InfoBoxPanel3Name", "Mine"},
      {"InfoBoxPanel0Name", "Ignored"}, {"InfoBoxPanel1Box3", "500"},
      {"InfoBoxPanel1Box4", "138"}, {"InfoBoxPanel2Title5", "Note"},
      {"Info2", "0x04030201"}},
     [](const UISettings &s) {
       const auto &ib = s.info_boxes;
       EXPECT_EQ(unsigned(ib.geometry), 15u);
       EXPECT_TRUE(ib.use_final_glide);
       EXPECT_EQ(ib.title_scale, 100u);
       EXPECT_STREQ(ib.panels[0].name.c_str(), "Circling");
       EXPECT_STREQ(ib.panels[3].name.c_str(), "Mine");
       EXPECT_STREQ(ib.panels[4].name.c_str(), "AUX-2");
       EXPECT_EQ(ib.panels[1].contents[3], 1u) << "out of range: the default";
       EXPECT_EQ(ib.panels[1].contents[4], 138u);
       EXPECT_STREQ(ib.panels[2].texts[5].title.c_str(), "Note");
       EXPECT_EQ(ib.panels[0].contents[2], 1u);
       EXPECT_EQ(ib.panels[3].contents[2], 4u);
     }},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    c.check(LoadUI(c.entries));
  }
}

TEST(SettingsLoaders, Pages)
{
  /* no page keys: the two default pages */
  {
    const UISettings s = LoadUI({});
    EXPECT_EQ(s.pages.n_pages, 2u);
    EXPECT_TRUE(s.pages.pages[1].valid);
    EXPECT_FALSE(s.pages.pages[1].infobox_enabled);
  }

  /* page 1 dropped, page 2 moves into its place */
  {
    const UISettings s = LoadUI({
      {"Page1InfoBoxMode", "1"}, {"Page1InfoBoxPanel", "0"}, {"Page1Layout", "0"},
      {"Page2InfoBoxMode", "0"}, {"Page2InfoBoxPanel", "3"}, {"Page2Layout", "1"},
    });
    EXPECT_EQ(s.pages.n_pages, 2u);
    const auto &p = s.pages.pages[1];
    EXPECT_TRUE(p.valid);
    EXPECT_FALSE(p.infobox_enabled);
    EXPECT_FALSE(p.infobox_auto);
    EXPECT_EQ(p.infobox_panel, 3u);
    EXPECT_FALSE(s.pages.pages[2].valid);
    EXPECT_FALSE(s.pages.pages[2].infobox_auto);
  }

  /* a panel out of range, or page 0 not in use, keeps the slot */
  {
    const UISettings s = LoadUI({
      {"Page0InfoBoxMode", "0"}, {"Page0InfoBoxPanel", "1"}, {"Page0Layout", "0"},
      {"Page1InfoBoxMode", "0"}, {"Page1InfoBoxPanel", "8"}, {"Page1Layout", "2"},
      {"Page2InfoBoxPanel", "2"}, {"Page2Layout", "2"},
    });
    EXPECT_EQ(s.pages.n_pages, 2u);
    EXPECT_TRUE(s.pages.pages[0].infobox_auto);
    EXPECT_EQ(s.pages.pages[0].infobox_panel, 0u);
    EXPECT_TRUE(s.pages.pages[1].infobox_auto);
    EXPECT_EQ(s.pages.pages[1].infobox_panel, 0u);
  }
}

TEST(SettingsLoaders, PageOverlays)
{
  struct Case {
    const char *name;
    Entries entries;
    std::function<void(const PageLayout &)> check;
  };

  const Case cases[] = {
    {"no map: no weather", {{"Main", "2"}, {"Overlay", "1"}, {"RaspField", "4"},
                            {"RaspTime", "600"}, {"BaseMap", "1"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.overlay, 0);
       EXPECT_EQ(p.base_map, 0);
       EXPECT_EQ(p.rasp_field, -1);
       EXPECT_EQ(p.rasp_time, -1);
     }},
    {"RASP values kept and limited", {{"Overlay", "1"}, {"RaspField", "-7"},
                                      {"RaspTime", "600"}, {"EdlTime", "5"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.overlay, 1);
       EXPECT_EQ(p.rasp_field, -1);
       EXPECT_EQ(p.rasp_time, 600);
       EXPECT_EQ(p.edl_time, -1);
     }},
    {"old EDL main area", {{"Main", "5"}, {"SkysightOverlay", "wstar"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.main, 0);
       EXPECT_EQ(p.overlay, 2);
       EXPECT_EQ(p.bottom, 2);
       EXPECT_TRUE(p.skysight_overlay.empty());
     }},
    {"SkySight overlay", {{"SkysightOverlay", "wstar"}, {"SkySightTime", "1700000000"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.overlay, 4);
       EXPECT_STREQ(p.skysight_overlay.c_str(), "wstar");
       EXPECT_EQ(p.skysight_time, 1700000000);
     }},
    {"SkySight without a layer", {{"Overlay", "4"}, {"Bottom", "2"},
                                  {"SkySightTime", "12x"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.overlay, 0);
       EXPECT_EQ(p.bottom, 0);
       EXPECT_EQ(p.skysight_time, 0);
     }},
    {"bottom 2 implies EDL", {{"Bottom", "2"}, {"EdlIsobar", "-3"}, {"EdlTime", "-5"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.overlay, 2);
       EXPECT_EQ(p.edl_isobar, 0);
       EXPECT_EQ(p.edl_time, -1);
     }},
    {"values above the range", {{"Bottom", "4"}, {"BaseMap", "260"},
                                {"SatelliteLayer", "-1"}},
     [](const PageLayout &p) {
       EXPECT_EQ(p.bottom, 0);
       EXPECT_EQ(p.base_map, 0);
       EXPECT_EQ(p.satellite_layer, 2);
     }},
    {"negative SkySight time", {{"SkysightOverlay", "x"}, {"SkySightTime", "-5"}},
     [](const PageLayout &p) { EXPECT_EQ(p.skysight_time, 0); }},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ProfileMap map;
    map.Set("Page0InfoBoxMode", "1");
    map.Set("Page0InfoBoxPanel", "0");
    map.Set("Page0Layout", "2");
    for (const auto &[suffix, value] : c.entries)
      map.Set(std::string{"Page0"} + suffix, value);

    PageLayout page;
    page.SetUndefined();
    ASSERT_TRUE(Profile::LoadPage(map, 0, page));
    EXPECT_TRUE(page.valid);
    c.check(page);
  }
}

TEST(SettingsLoaders, PageRoundTrip)
{
  PageLayout page;
  page.SetDefaults();
  page.infobox_enabled = false;
  page.infobox_panel = 5;
  page.overlay = PageLayout::OVERLAY_SKYSIGHT;
  page.skysight_overlay = "wblmaxmin";
  page.skysight_time = 1700000000123;
  page.bottom = 2;
  page.satellite_layer = 7;

  ProfileMap map;
  Profile::SavePage(map, 3, page);
  EXPECT_STREQ(map.Get("Page3Layout"), "1");
  EXPECT_STREQ(map.Get("Page3SkySightTime"), "1700000000123");

  PageLayout loaded;
  loaded.SetUndefined();
  ASSERT_TRUE(Profile::LoadPage(map, 3, loaded));
  EXPECT_TRUE(loaded == page);
}

TEST(SettingsLoaders, LoadAllSettingsStartsWithTheDevices)
{
  ProfileMap map = MakeMap({{"UIScale", "120"}, {"PolarDegradation", "0.9"}});

  ComputerSettings computer;
  UISettings ui;
  std::vector<std::string> order;

  decltype(load_device_config)::Scoped devices{
    load_device_config, [&](const ProfileMap &m) {
      EXPECT_EQ(&m, &map);
      /* nothing else is loaded yet */
      EXPECT_DOUBLE_EQ(computer.polar.degradation_factor, 1);
      EXPECT_EQ(ui.scale, 100u);
      order.push_back("devices");
      throw std::runtime_error("broken device configuration");
    }};

  LoadAllSettings(map, computer, ui);

  EXPECT_EQ(order, std::vector<std::string>{"devices"});
  EXPECT_DOUBLE_EQ(computer.polar.degradation_factor, 0.9);
  EXPECT_EQ(ui.scale, 120u);
}
