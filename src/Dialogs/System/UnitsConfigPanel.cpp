#include "UnitsConfigPanel.hpp"
#include "Dialogs/Config/SaveOperations.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/DataField/Enum.hpp"
#include "Forms/RowForm/WindowControl.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Shell/Components.hpp"

namespace {

constexpr StaticEnumChoice speed_units[] = {
  {unsigned(Unit::STATUTE_MILES_PER_HOUR), "mph"},
  {unsigned(Unit::KNOTS), N_("knots")},
  {unsigned(Unit::KILOMETER_PER_HOUR), "km/h"},
  {unsigned(Unit::METER_PER_SECOND), "m/s"},
  {0, nullptr},
};

constexpr StaticEnumChoice distance_units[] = {
  {unsigned(Unit::STATUTE_MILES), "sm"},
  {unsigned(Unit::NAUTICAL_MILES), "nm"},
  {unsigned(Unit::KILOMETER), "km"},
  {0, nullptr},
};

constexpr StaticEnumChoice lift_units[] = {
  {unsigned(Unit::KNOTS), N_("knots")},
  {unsigned(Unit::METER_PER_SECOND), "m/s"},
  {unsigned(Unit::FEET_PER_MINUTE), "ft/min"},
  {0, nullptr},
};

constexpr StaticEnumChoice altitude_units[] = {
  {unsigned(Unit::FEET), N_("feet")},
  {unsigned(Unit::METER), N_("meters")},
  {0, nullptr},
};

constexpr StaticEnumChoice temperature_units[] = {
  {unsigned(Unit::DEGREES_CELCIUS), "°C"},
  {unsigned(Unit::DEGREES_FAHRENHEIT), "°F"},
  {0, nullptr},
};

constexpr StaticEnumChoice pressure_units[] = {
  {unsigned(Unit::HECTOPASCAL), "hPa"},
  {unsigned(Unit::MILLIBAR), "mb"},
  {unsigned(Unit::INCH_MERCURY), "inHg"},
  {0, nullptr},
};

constexpr StaticEnumChoice mass_units[] = {
  {unsigned(Unit::KG), "kg"},
  {unsigned(Unit::LB), "lb"},
  {0, nullptr},
};

constexpr StaticEnumChoice wing_loading_units[] = {
  {unsigned(Unit::KG_PER_M2), "kg/m²"},
  {unsigned(Unit::LB_PER_FT2), "lb/ft²"},
  {0, nullptr},
};

constexpr StaticEnumChoice coordinate_formats[] = {
  {0, N_("DDMMSS")},
  {1, N_("DDMMSS.s")},
  {2, N_("DDMM.mmm")},
  {3, N_("DD.ddddd")},
  {4, N_("UTM")},
  {0, nullptr},
};

constexpr StaticEnumChoice rotation_units[] = {
  {unsigned(Unit::HZ), "Hz"},
  {unsigned(Unit::RPM), "rpm"},
  {0, nullptr},
};

/* the unit rows, the preset's order */
struct UnitRow {
  UnitsConfigPanel::Row row;
  Unit UnitSetting::*field;
  const char *key;
};

constexpr UnitRow unit_rows[] = {
  {UnitsConfigPanel::SPEED, &UnitSetting::speed_unit, "SpeedUnit"},
  {UnitsConfigPanel::DISTANCE, &UnitSetting::distance_unit, "DistanceUnit"},
  {UnitsConfigPanel::LIFT, &UnitSetting::vertical_speed_unit, "LiftUnit"},
  {UnitsConfigPanel::ALTITUDE, &UnitSetting::altitude_unit, "AltitudeUnit"},
  {UnitsConfigPanel::TEMPERATURE, &UnitSetting::temperature_unit, "TemperatureUnit"},
  {UnitsConfigPanel::TASK_SPEED, &UnitSetting::task_speed_unit, "TaskSpeedUnit"},
  {UnitsConfigPanel::PRESSURE, &UnitSetting::pressure_unit, "Pressure"},
  {UnitsConfigPanel::MASS, &UnitSetting::mass_unit, "MassUnit"},
  {UnitsConfigPanel::WING_LOADING, &UnitSetting::wing_loading_unit, "WingLoadingUnit"},
  {UnitsConfigPanel::ROTATION, &UnitSetting::rotation_unit, "RotationUnit"},
};

bool
SaveUnitRow(const RowFormWidget &form, unsigned row, const char *key,
            Unit &field)
{
  std::uint8_t value = std::uint8_t(field);
  if (!SaveEnumValue(form, row, key, value))
    return false;
  field = Unit(value);
  return true;
}

} // namespace

void
UnitsConfigPanel::Prepare(ContainerWindow &, const PixelRect &)
{
  const UISettings &ui = GetUISettings();
  const UnitSetting &units = ui.units;

  WndProperty *preset = AddEnumEmpty(TranslateText("Preset"), TranslateText("Load a set of units."), this);
  {
    auto &df = *static_cast<DataFieldEnum *>(preset->GetDataField());
    df.AddChoice(0, TranslateText("Custom"), nullptr,
                 TranslateText("My individual set of units."));
    for (unsigned i = 0; i < UNIT_PRESET_COUNT; ++i)
      df.AddChoice(i + 1, TranslateText(GetUnitPresetName(i)));
    df.SetValue(FindUnitPreset(units));
    preset->RefreshDisplay();
  }

  AddSpacer();
  SetExpertRow(SPACER1);

  AddEnum(TranslateText("Aircraft/Wind speed"),
          TranslateText("Units used for airspeed and ground speed. A separate unit is available for task speeds."),
          speed_units, unsigned(units.speed_unit), this);
  AddEnum(TranslateText("Distance"),
          TranslateText("Units used for horizontal distances e.g. range to waypoint, distance to go."),
          distance_units, unsigned(units.distance_unit), this);
  AddEnum(TranslateText("Lift"),
          TranslateText("Units used for vertical speeds (variometer)."),
          lift_units, unsigned(units.vertical_speed_unit), this);
  AddEnum(TranslateText("Altitude"),
          TranslateText("Units used for altitude and heights."),
          altitude_units, unsigned(units.altitude_unit), this);
  AddEnum(TranslateText("Temperature"), TranslateText("Units used for temperature."),
          temperature_units, unsigned(units.temperature_unit), this);
  AddEnum(TranslateText("Task Speed"), TranslateText("Units used for task speeds."),
          speed_units, unsigned(units.task_speed_unit), this);
  AddEnum(TranslateText("Pressure"), TranslateText("Units used for pressures."),
          pressure_units, unsigned(units.pressure_unit), this);
  AddEnum(TranslateText("Mass"), TranslateText("Units used for mass."),
          mass_units, unsigned(units.mass_unit), this);
  AddEnum(TranslateText("Wing loading"), TranslateText("Units used for wing loading."),
          wing_loading_units, unsigned(units.wing_loading_unit), this);
  AddSpacer();
  AddEnum(TranslateText("Lat./Lon."),
          TranslateText("Units used for latitude and longitude."),
          coordinate_formats, ui.coordinate_format);
  AddEnum(TranslateText("Rotation"), TranslateText("Unit used for rotation."),
          rotation_units, unsigned(units.rotation_unit), this);

  for (unsigned i = SPEED; i <= ROTATION; ++i)
    SetExpertRow(i);
}

UnitSetting
UnitsConfigPanel::GetShownUnits() const noexcept
{
  UnitSetting units = GetUISettings().units;
  for (const auto &r : unit_rows)
    units.*r.field = Unit(GetValueEnum(r.row));
  units.wind_speed_unit = units.speed_unit;
  return units;
}

void
UnitsConfigPanel::LoadUnits(const UnitSetting &units) noexcept
{
  /* the rotation row stays as it is */
  for (const auto &r : unit_rows)
    if (r.row != ROTATION)
      LoadValueEnum(r.row, unsigned(units.*r.field));
}

void
UnitsConfigPanel::OnModified(DataField &df) noexcept
{
  if (&df == &GetDataField(PRESET)) {
    const unsigned preset = GetValueEnum(PRESET);
    if (preset > 0)
      LoadUnits(GetUnitPreset(preset - 1));
  } else {
    LoadValueEnum(PRESET, FindUnitPreset(GetShownUnits()));
  }
}

bool
UnitsConfigPanel::Save(bool &changed) noexcept
try {
  UISettings &ui = GetUISettings();
  UnitSetting &units = ui.units;

  for (const auto &r : unit_rows) {
    changed |= SaveUnitRow(*this, r.row, r.key, units.*r.field);
    if (r.row == SPEED)
      /* no row of its own: it follows the speed */
      units.wind_speed_unit = units.speed_unit;
  }

  changed |= SaveEnumValue(*this, LAT_LON, "LatLonUnits", ui.coordinate_format);
  return true;
} catch (...) {
  LogErrorWithMessage(std::current_exception(), "Units not saved");
  return true;
}

std::unique_ptr<Widget>
CreateUnitsConfigPanel()
{
  return std::make_unique<UnitsConfigPanel>(UIGlobals::GetDialogLook());
}
