#include "Altitude.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxFactory.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>

namespace {

void
SetAltitudeWithAlternate(InfoBoxData &data, double altitude) noexcept
{
  data.SetValueFromAltitude(altitude);
  data.SetCommentFromAlternateAltitude(altitude);
}

/* the invalid display; "no QNH" when only a pressure altitude came */
void
ClearNoQNH(InfoBoxData &data, const MoreData &basic) noexcept
{
  data.Clear();
  if (basic.pressure_altitude_available)
    data.SetComment(TranslateText("no QNH"));
}

} // namespace

void
InfoBoxContentAltitudeGPS::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.gps_altitude_available) {
    data.Clear();
    return;
  }

  SetAltitudeWithAlternate(data, basic.gps_altitude);
}

void
UpdateInfoBoxAltitudeAGL(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.calculated.altitude_agl_valid) {
    data.Clear();
    return;
  }

  SetAltitudeWithAlternate(data, s.calculated.altitude_agl);
  data.value_color = s.settings.task.route_planner.safety_height_terrain >
    s.calculated.altitude_agl ? InfoBoxData::RED : InfoBoxData::DEFAULT;
}

void
UpdateInfoBoxTerrainHeight(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.terrain_valid) {
    data.Clear();
    return;
  }

  SetAltitudeWithAlternate(data, calculated.terrain_altitude);
}

void
UpdateInfoBoxAltitudeBaro(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.baro_altitude_available) {
    ClearNoQNH(data, basic);
    return;
  }

  SetAltitudeWithAlternate(data, basic.baro_altitude);
}

void
UpdateInfoBoxHeightAboveTakeoff(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const MoreData &basic = s.basic;

  double altitude;
  if (basic.pressure_altitude_available)
    altitude = basic.pressure_altitude;
  else if (basic.baro_altitude_available)
    altitude = basic.baro_altitude;
  else if (basic.gps_altitude_available)
    altitude = basic.gps_altitude;
  else {
    data.Clear();
    return;
  }

  const FlyingState &flight = s.calculated.flight;
  if (flight.takeoff_time < 0) {
    data.Clear();
    data.SetComment(TranslateText("Not flying"));
    return;
  }

  SetAltitudeWithAlternate(data, altitude - flight.takeoff_altitude);
}

void
UpdateInfoBoxAltitudeFlightLevel(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const MoreData &basic = s.basic;
  const ComputerSettings &settings = s.settings;

  double feet;
  if (basic.pressure_altitude_available) {
    feet = Units::ToUserUnit(basic.pressure_altitude, Unit::FEET);
    data.title_color = InfoBoxData::DEFAULT;
  } else if (!basic.gps_altitude_available) {
    data.Clear();
    if (basic.baro_altitude_available && !settings.pressure_available)
      data.SetComment(TranslateText("no QNH"));
    return;
  } else if (!settings.pressure_available) {
    data.Clear();
    data.SetComment(TranslateText("no QNH"));
    return;
  } else {
    /* only an estimate: the GPS altitude at the set QNH */
    const double pressure_altitude =
      settings.pressure.QNHAltitudeToPressureAltitude(basic.gps_altitude);
    feet = Units::ToUserUnit(pressure_altitude, Unit::FEET);
    data.title_color = InfoBoxData::RED;
  }

  data.FmtValue("{:03}", std::lround(feet / 100));
  data.FmtComment("{}ft", std::lround(feet));
}

void
UpdateInfoBoxTerrainCollision(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const GeoPoint &collision = s.calculated.terrain_warning_location;
  if (!s.basic.location_available || !collision.IsValid()) {
    data.Clear();
    return;
  }

  data.SetValueFromDistance(s.basic.location.Distance(collision));
}

void
UpdateInfoBoxAltitudeAuto(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const MoreData &basic = s.basic;

  if (basic.baro_altitude_available)
    data.SetTitle(InfoBoxFactory::GetCaption(s.settings.nav_baro_altitude_enabled
                                             ? 33 : 0));
  else if (basic.gps_altitude_available)
    data.SetTitle(InfoBoxFactory::GetCaption(0));
  else {
    ClearNoQNH(data, basic);
    return;
  }

  SetAltitudeWithAlternate(data, basic.nav_altitude);
}

void
UpdateInfoBoxAltitudeIGC(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (basic.igc_altitude_available)
    SetAltitudeWithAlternate(data, basic.igc_altitude);
  else if (basic.pressure_altitude_available)
    SetAltitudeWithAlternate(data, basic.pressure_altitude);
  else
    data.Clear();
}

void
UpdateInfoBoxQNH(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.settings.pressure_available) {
    data.Clear();
    data.SetComment(TranslateText("no QNH"));
    return;
  }

  const Unit unit = Units::GetUserPressureUnit();
  const double value = Units::ToUserUnit(s.settings.pressure.GetHectoPascal(),
                                         unit);
  if (unit == Unit::INCH_MERCURY)
    data.FmtValue("{:.2f}", value);
  else
    data.FmtValue("{}", std::lround(value));
  data.value_unit = unit;

  if (s.basic.baro_altitude_available) {
    char buffer[InfoBoxData::TEXT_SIZE];
    FormatUserAltitude(s.basic.baro_altitude, buffer, true);
    data.SetComment(buffer);
  } else
    data.comment.clear();
}
