#include "Dialogs/System/UnitsConfigPanel.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Shell/Components.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

namespace {

struct UnitsFixture {
  UiTest::Driver ui;
  DialogSettings settings{};
  decltype(get_dialog_settings)::Scoped settings_hook{
    get_dialog_settings, [this]() -> const DialogSettings & {
      return settings;
    }};
  UISettings saved = GetUISettings();
  UnitsConfigPanel panel{ui.GetLook()};

  explicit UnitsFixture(const UnitSetting &units) {
    settings.SetDefaults();
    Profile::Clear();
    GetUISettings().units = units;
    GetUISettings().coordinate_format = 2;
    panel.Initialise(ui.GetMainWindow(), {0, 0, 600, 600});
    panel.Prepare(ui.GetMainWindow(), {0, 0, 600, 600});
  }

  ~UnitsFixture() {
    panel.Unprepare();
    Profile::Clear();
    GetUISettings() = saved;
  }

  DataFieldEnum &Enum(unsigned row) {
    return static_cast<DataFieldEnum &>(panel.GetDataField(row));
  }
};

} // namespace

TEST(UnitsConfigPanel, PresetRowFollowsTheUnits)
{
  UnitsFixture f(GetUnitPreset(UnitSystem::BRITISH));
  EXPECT_EQ(f.Enum(UnitsConfigPanel::PRESET).GetValue(), 2u);

  f.Enum(UnitsConfigPanel::PRESET).ModifyValue(1);
  EXPECT_EQ(f.panel.GetValueEnum(UnitsConfigPanel::SPEED),
            unsigned(Unit::KILOMETER_PER_HOUR));
  EXPECT_EQ(f.panel.GetValueEnum(UnitsConfigPanel::ALTITUDE),
            unsigned(Unit::METER));

  /* one unit off the preset: "Custom" */
  f.Enum(UnitsConfigPanel::LIFT).ModifyValue(unsigned(Unit::FEET_PER_MINUTE));
  EXPECT_EQ(f.Enum(UnitsConfigPanel::PRESET).GetValue(), 0u);

  /* and back */
  f.Enum(UnitsConfigPanel::LIFT).ModifyValue(unsigned(Unit::METER_PER_SECOND));
  EXPECT_EQ(f.Enum(UnitsConfigPanel::PRESET).GetValue(), 1u);

  /* rotation is no part of choosing a preset, but of matching one */
  f.Enum(UnitsConfigPanel::ROTATION).ModifyValue(unsigned(Unit::HZ));
  EXPECT_EQ(f.Enum(UnitsConfigPanel::PRESET).GetValue(), 0u);
  f.Enum(UnitsConfigPanel::PRESET).ModifyValue(3);
  EXPECT_EQ(f.panel.GetValueEnum(UnitsConfigPanel::ROTATION),
            unsigned(Unit::HZ));
}

TEST(UnitsConfigPanel, PresetSavesWhatDiffers)
{
  UnitsFixture f(GetUnitPreset(UnitSystem::BRITISH));
  f.Enum(UnitsConfigPanel::PRESET).ModifyValue(3);

  bool changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);

  const UnitSetting &american = GetUnitPreset(UnitSystem::AMERICAN);
  const UnitSetting &units = GetUISettings().units;
  EXPECT_EQ(units.distance_unit, american.distance_unit);
  EXPECT_EQ(units.temperature_unit, american.temperature_unit);
  EXPECT_EQ(units.task_speed_unit, american.task_speed_unit);
  EXPECT_EQ(units.wind_speed_unit, units.speed_unit);
  EXPECT_EQ(FindUnitPreset(units), 3u);

  /* British and American share speed, lift and altitude: not written */
  EXPECT_STREQ(Profile::Get("DistanceUnit", ""), "3");
  EXPECT_STREQ(Profile::Get("TemperatureUnit", ""), "14");
  EXPECT_STREQ(Profile::Get("TaskSpeedUnit", ""), "6");
  EXPECT_STREQ(Profile::Get("Pressure", ""), "18");
  EXPECT_STREQ(Profile::Get("MassUnit", ""), "22");
  EXPECT_STREQ(Profile::Get("WingLoadingUnit", ""), "20");
  EXPECT_FALSE(Profile::Exists("SpeedUnit"));
  EXPECT_FALSE(Profile::Exists("LiftUnit"));
  EXPECT_FALSE(Profile::Exists("AltitudeUnit"));
  EXPECT_FALSE(Profile::Exists("LatLonUnits"));
}

TEST(UnitsConfigPanel, WindSpeedFollowsTheSpeedUnit)
{
  UnitSetting units = GetUnitPreset(UnitSystem::EUROPEAN);
  units.wind_speed_unit = Unit::KNOTS;
  UnitsFixture f(units);
  f.Enum(UnitsConfigPanel::SPEED).ModifyValue(unsigned(Unit::METER_PER_SECOND));
  f.Enum(UnitsConfigPanel::LAT_LON).ModifyValue(4);

  bool changed = false;
  EXPECT_TRUE(f.panel.Save(changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(GetUISettings().units.speed_unit, Unit::METER_PER_SECOND);
  EXPECT_EQ(GetUISettings().units.wind_speed_unit, Unit::METER_PER_SECOND);
  EXPECT_EQ(GetUISettings().coordinate_format, 4);
  EXPECT_STREQ(Profile::Get("SpeedUnit", ""), "7");
  EXPECT_STREQ(Profile::Get("LatLonUnits", ""), "4");
  EXPECT_FALSE(Profile::Exists("WindSpeedUnit"));
}
