#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Units/UnitPresets.hpp"

#include <gtest/gtest.h>

TEST(SettingsDefaults, UnitsAreEuropeanWithRpm)
{
  const UISettings ui;
  EXPECT_EQ(ui.units, GetUnitPreset(UnitSystem::EUROPEAN));
  EXPECT_EQ(ui.units.rotation_unit, Unit::RPM);
  EXPECT_EQ(ui.units.distance_unit, Unit::KILOMETER);
  EXPECT_EQ(ui.units.vertical_speed_unit, Unit::METER_PER_SECOND);
}

TEST(SettingsDefaults, AirspaceClassColoursAndVisibility)
{
  const MapSettings map;
  const auto &classes = map.airspace.classes;

  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(classes[i].display, i != unsigned(AirspaceClass::CLASSG));
    EXPECT_EQ(classes[i].border_color, classes[i].fill_color);
    EXPECT_EQ(classes[i].border_width, 2u);
    EXPECT_EQ(classes[i].fill_mode, 1);
  }

  EXPECT_EQ(classes[0].border_color, (RGB8Color{255, 0, 255}));
  EXPECT_EQ(classes[5].border_color, (RGB8Color{0, 0, 255}));
  EXPECT_EQ(classes[14].border_color, (RGB8Color{23, 73, 135}));
  EXPECT_EQ(classes[39].border_color, (RGB8Color{127, 0, 0}));
  EXPECT_EQ(classes[52].border_color, (RGB8Color{255, 0, 0}));
  EXPECT_STREQ(GetAirspaceClassShortName(15), "G");
  EXPECT_STREQ(GetAirspaceClassShortName(52), "VFRROUTE");
  EXPECT_EQ(GetAirspaceClassShortName(53), nullptr);
}

TEST(SettingsDefaults, MapSettings)
{
  MapSettings map;
  map.fai_triangle_threshold = 1;
  map.SetDefaults();

  EXPECT_EQ(map.fai_triangle_threshold, 0);
  EXPECT_DOUBLE_EQ(map.cruise_scale, 1. / 60.);
  EXPECT_DOUBLE_EQ(map.circling_scale, 0.5);
  EXPECT_EQ(map.cruise_orientation, 1);
  EXPECT_EQ(map.terrain.slope_shading, 3);
  EXPECT_EQ(map.waypoint.display_text_type, 7);
  EXPECT_EQ(map.airspace.clip_altitude, 1000u);
}

TEST(SettingsDefaults, QuickMenuButtonFollowsTheCommandLine)
{
  const struct {
    CommandLineTouchScreen mode;
    bool shown;
  } cases[] = {
    {CommandLineTouchScreen::NONE, false},
    {CommandLineTouchScreen::FORCE_ON, true},
    {CommandLineTouchScreen::FORCE_OFF, false},
  };

  for (const auto &c : cases) {
    GetCommandLineTouchScreen() = c.mode;
    UISettings ui;
    ui.SetDefaults();
    EXPECT_EQ(ui.show_quick_menu_button, c.shown) << unsigned(c.mode);
  }

  GetCommandLineTouchScreen() = CommandLineTouchScreen::NONE;
}

TEST(SettingsDefaults, PagesAndInfoBoxes)
{
  const UISettings ui;

  EXPECT_EQ(ui.pages.n_pages, 2u);
  EXPECT_TRUE(ui.pages.pages[0].valid);
  EXPECT_TRUE(ui.pages.pages[0].infobox_enabled);
  EXPECT_TRUE(ui.pages.pages[1].valid);
  EXPECT_FALSE(ui.pages.pages[1].infobox_enabled);
  EXPECT_FALSE(ui.pages.pages[2].valid);
  EXPECT_FALSE(ui.pages.pages[2].infobox_auto);
  EXPECT_EQ(ui.pages.pages[7].satellite_layer, 2);

  const auto &ib = ui.info_boxes;
  EXPECT_STREQ(ib.panels[0].name.c_str(), "Circling");
  EXPECT_STREQ(ib.panels[2].name.c_str(), "FinalGlide");
  EXPECT_STREQ(ib.panels[3].name.c_str(), "AUX-1");
  EXPECT_STREQ(ib.panels[7].name.c_str(), "AUX-5");
  EXPECT_EQ(ib.panels[1].contents[4], 12u);
  EXPECT_EQ(ib.panels[3].contents[8], 61u);
  EXPECT_EQ(ib.panels[3].contents[9], 0u);
  EXPECT_EQ(ib.panels[4].contents[0], 0u);
  EXPECT_EQ(ib.panels[0].geometry, InfoBoxSettings::GLOBAL_GEOMETRY);
}

TEST(SettingsDefaults, ComputerSettings)
{
  const ComputerSettings s;

  EXPECT_TRUE(s.wind.circling_wind);
  EXPECT_EQ(s.home_waypoint, -1);
  EXPECT_FALSE(s.home_location_available);
  EXPECT_EQ(s.final_glide_terrain, 1);
  EXPECT_STREQ(s.utc_offset.time_zone.c_str(), "UTC");
  EXPECT_EQ(s.utc_offset.mode, 0);
  EXPECT_FALSE(s.pressure_available);
  EXPECT_DOUBLE_EQ(s.pressure.GetHectoPascal(), 1013.25);
  EXPECT_DOUBLE_EQ(s.forecast_temperature, 298.15);
  EXPECT_EQ(s.contest.contest, 9);
  EXPECT_EQ(s.contest.handicap, 100u);
  EXPECT_TRUE(s.contest.enable);
  EXPECT_EQ(s.logger.crew_mass_template, 90u);
  EXPECT_TRUE(s.logger.weglide.automatic_upload);
  EXPECT_STREQ(s.weather.skysight.region.c_str(), "EUROPE");
  EXPECT_EQ(s.weather.xctherm.wave_height, 3000u);
  EXPECT_EQ(s.radio.transponder_code, 4096u);

  /* the hours a download fetches are not stored: a start forgets the
     ones the pilot chose before */
  ComputerSettings chosen;
  chosen.weather.xctherm.span = 3;
  chosen.SetDefaults();
  EXPECT_EQ(chosen.weather.xctherm.span, 0u);

  /* the airspace warnings and their NOTAM part */
  const auto &a = s.airspace;
  EXPECT_TRUE(a.enable_warnings);
  EXPECT_EQ(a.altitude_warning_margin, 100u);
  for (unsigned i = 0; i < AIRSPACECLASSCOUNT; ++i) {
    SCOPED_TRACE(i);
    const bool no_warning = i == 11 || i == 12 || i == 13 || i == 15 ||
      i == 22 || i == 44;
    const bool no_clearance = i == 22 || i == 23 || i == 44;
    EXPECT_EQ(a.class_warnings[i], !no_warning);
    EXPECT_EQ(a.class_clearances[i], !no_clearance);
  }
  EXPECT_EQ(a.notam.radius_km, 50u);
  EXPECT_STREQ(a.notam.hidden_qcodes.c_str(), "QA QK QN QOL QOA QOBTT");

  /* the polar: the built-in one, clean */
  EXPECT_TRUE(s.polar.glide_polar_task.IsValid());
  EXPECT_DOUBLE_EQ(s.polar.glide_polar_task.GetBugs(), 1);
  EXPECT_DOUBLE_EQ(s.polar.degradation_factor, 1);
}
