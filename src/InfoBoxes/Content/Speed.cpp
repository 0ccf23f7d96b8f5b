#include "Speed.hpp"
#include "Dialogs.hpp"
#include "Panels.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Gauges/WindArrowRenderer.hpp"
#include "Gauges/Instruments/AttitudePainter.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Look/Look.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

Unit
GetWindUnit() noexcept
{
  return Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
}

void
SetWindSpeedValue(InfoBoxData &data, double speed) noexcept
{
  data.FmtValue("{:2.0f}", Units::ToUserUnit(speed, GetWindUnit()));
  data.value_unit = GetWindUnit();
}

void
SetWindSpeedComment(InfoBoxData &data, double speed) noexcept
{
  char buffer[InfoBoxData::TEXT_SIZE];
  FormatWindSpeed(buffer, sizeof(buffer), speed);
  data.SetComment(buffer);
}

const InfoBoxPanel *
GetSimulatorPanels() noexcept
{
  return is_simulator_mode() ? InfoBoxPanels::simulator : nullptr;
}

void
SetTemperature(InfoBoxData &data, double kelvin) noexcept
{
  data.FmtValue("{:2.1f}", ToUserTemperature(kelvin));
  data.value_unit = Units::GetUserTemperatureUnit();
}

} // namespace

void
InfoBoxContentSpeedGround::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.basic.ground_speed_available) {
    data.Clear();
    return;
  }

  data.SetValueFromSpeed(s.basic.ground_speed, true);
  if (s.calculated.head_wind_available)
    SetWindSpeedComment(data, -s.calculated.head_wind);
  else
    data.comment.clear();
}

const InfoBoxPanel *
InfoBoxContentSpeedGround::GetDialogContent() noexcept
{
  return GetSimulatorPanels();
}

void
InfoBoxContentTrack::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.track_available) {
    data.Clear();
    return;
  }

  data.SetValueFromBearing(basic.track);
}

const InfoBoxPanel *
InfoBoxContentTrack::GetDialogContent() noexcept
{
  return GetSimulatorPanels();
}

static void
UpdateAirspeed(InfoBoxData &data, bool indicated) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.airspeed_available) {
    data.Clear();
    return;
  }

  data.SetValueFromSpeed(indicated ? basic.indicated_airspeed
                         : basic.true_airspeed, false);
  /* blue: estimated from ground speed and wind */
  data.value_color = basic.airspeed_real ? InfoBoxData::DEFAULT
    : InfoBoxData::BLUE;
}

void
UpdateInfoBoxSpeedIndicated(InfoBoxData &data) noexcept
{
  UpdateAirspeed(data, true);
}

void
UpdateInfoBoxSpeed(InfoBoxData &data) noexcept
{
  UpdateAirspeed(data, false);
}

void
UpdateInfoBoxGLoad(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.acceleration.available) {
    data.Clear();
    return;
  }

  data.FmtValue("{:2.2f}", basic.acceleration.g_load);
}

void
UpdateInfoBoxSpeedDolphin(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  double speed;
  if (s.basic.speed_to_fly_available)
    speed = s.basic.speed_to_fly;
  else if (s.calculated.speed_to_fly_available)
    speed = s.calculated.speed_to_fly;
  else {
    data.Clear();
    return;
  }

  data.SetValueFromSpeed(speed, false);
  data.SetComment(s.settings.block_stf_enabled ? TranslateText("BLOCK")
                  : TranslateText("DOLPHIN"));
}

void
UpdateInfoBoxCircleDiameter(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const double turn_rate = std::fabs(s.calculated.circling.turn_rate_smoothed);
  if (!s.basic.airspeed_available || !(turn_rate >= 0.017453292519943295)) {
    data.Clear();
    return;
  }

  const double radius = s.basic.true_airspeed / turn_rate;
  if (!(radius <= 1000)) {
    data.Clear();
    return;
  }

  /* a circle is small: metres or feet rather than kilometres or miles */
  Unit unit = Units::GetUserDistanceUnit();
  if (unit == Unit::KILOMETER)
    unit = Unit::METER;
  else if (unit == Unit::NAUTICAL_MILES || unit == Unit::STATUTE_MILES)
    unit = Unit::FEET;

  data.FmtValue("{:.0f}", Units::ToUserUnit(2 * radius, unit));
  data.value_unit = unit;
  data.FmtComment("{} s", unsigned(6.28318530718 / turn_rate));
}

void
UpdateInfoBoxHeading(InfoBoxData &data) noexcept
{
  const AttitudeState &attitude = GetInfoBoxSnapshot().basic.attitude;
  if (!attitude.heading_available) {
    data.Clear();
    return;
  }

  data.SetValueFromBearing(attitude.heading);
  data.comment.clear();
}

void
InfoBoxContentHorizon::Update(InfoBoxData &data) noexcept
{
  const AttitudeState &attitude = GetInfoBoxSnapshot().basic.attitude;
  if (!attitude.bank_angle_available && !attitude.pitch_angle_available) {
    data.Clear();
    return;
  }

  data.SetValue("");
  data.value_unit = Unit::UNDEFINED;
  data.custom = std::uint64_t(attitude.bank_angle_available.ToInteger()) +
    attitude.pitch_angle_available.ToInteger();
}

void
InfoBoxContentHorizon::OnCustomPaint(Canvas &canvas,
                                     const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  if (look == nullptr)
    return;
  AttitudePainter::Draw(canvas, rc, look->horizon,
                        GetInfoBoxSnapshot().basic.attitude);
}

void
InfoBoxContentWindSpeed::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.wind_available) {
    data.Clear();
    return;
  }

  SetValueFromWind(data, calculated.wind);
}

void
InfoBoxContentWindBearing::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.wind_available) {
    data.Clear();
    return;
  }

  data.SetValueFromBearing(calculated.wind.bearing);
  SetWindSpeedComment(data, calculated.wind.norm);
}

void
InfoBoxContentHeadWind::Update(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.head_wind_available) {
    data.Clear();
    return;
  }

  SetWindSpeedValue(data, calculated.head_wind);
}

void
InfoBoxContentHeadWindSimplified::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.ground_speed_available || !basic.airspeed_available) {
    data.Clear();
    return;
  }

  SetWindSpeedValue(data, basic.true_airspeed - basic.ground_speed);
}

void
InfoBoxContentWindArrow::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const DerivedInfo &calculated = s.calculated;
  if (!calculated.wind_available || !(calculated.wind.norm > 0)) {
    data.Clear();
    return;
  }

  data.SetValue("");
  data.value_unit = Unit::UNDEFINED;
  data.custom = std::uint64_t(s.basic.attitude.heading_available.ToInteger()) +
    calculated.wind_available.ToInteger();

  char bearing[16], speed[InfoBoxData::TEXT_SIZE];
  snprintf(bearing, sizeof(bearing), "%u°",
           unsigned(std::lround(calculated.wind.bearing.AsBearing().Degrees())) % 360);
  FormatWindSpeed(speed, sizeof(speed), calculated.wind.norm);
  data.FmtComment("{} / {}", bearing, speed);
}

void
InfoBoxContentWindArrow::OnCustomPaint(Canvas &canvas,
                                       const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  const auto s = GetInfoBoxSnapshot();
  const DerivedInfo &calculated = s.calculated;
  const AttitudeState &attitude = s.basic.attitude;

  /* without a heading the arrow would turn as if flying north: better
     none at all, the comment still tells the wind */
  if (look == nullptr || !calculated.wind_available ||
      !attitude.heading_available)
    return;

  DrawInfoBoxWindArrow(canvas, look->wind_arrow_info_box, rc,
                       calculated.wind.norm,
                       calculated.wind.bearing - attitude.heading,
                       s.ui.map.wind_arrow_style);
}

void
DrawInfoBoxWindArrow(Canvas &canvas, const WindArrowLook &look,
                     const PixelRect &rc, double wind_speed, Angle angle,
                     unsigned style) noexcept
{
  const int m = 10 * int(Layout::scale);
  const int half_width = rc.GetWidth() / 2, half_height = rc.GetHeight() / 2;
  const int radius = std::min(half_width > m ? half_width - m : half_width,
                              half_height > m ? half_height - m : half_height);
  const int scale = int(100ull * Layout::scale_1024 / 1024);

  const double raw = std::min(4 * wind_speed + 0.5, 1e6);
  const int max_length = scale > 0 ? radius * 100 / scale : 10;
  const int length = std::max(10, std::min(int(raw), max_length));

  DrawWindArrow(canvas, look, PixelPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, angle, 6, length, 3,
                style == 1 ? WindArrowStyle::FULL_ARROW
                : WindArrowStyle::ARROW_HEAD,
                -length / 2, scale);
}

void
UpdateInfoBoxWindSpeedLive(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.external_instantaneous_wind_available) {
    data.Clear();
    return;
  }

  SetValueFromWind(data, basic.external_instantaneous_wind);
}

void
UpdateInfoBoxWindBearingLive(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.external_instantaneous_wind_available) {
    data.Clear();
    return;
  }

  const SpeedVector &wind = basic.external_instantaneous_wind;
  data.SetValueFromBearing(wind.bearing);
  data.FmtComment("{:2.0f} {}", Units::ToUserUnit(wind.norm, GetWindUnit()),
                  Units::GetUnitName(GetWindUnit()));
}

void
UpdateInfoBoxWindInternal(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.estimated_wind_available) {
    data.Clear();
    return;
  }

  SetValueFromWind(data, calculated.estimated_wind);
}

void
UpdateInfoBoxWindZigZag(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  if (!calculated.estimated_wind_available ||
      calculated.wind_source != DerivedInfo::WindSource::ZIGZAG) {
    data.Clear();
    return;
  }

  SetValueFromWind(data, calculated.estimated_wind);
}

void
InfoBoxContentTemperature::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.temperature_available) {
    data.Clear();
    return;
  }

  SetTemperature(data, basic.temperature);
}

bool
InfoBoxContentTemperature::HandleClick() noexcept
{
  return ShowAnalysisPage(8);
}

void
InfoBoxContentHumidity::Update(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  if (!basic.humidity_available || !std::isfinite(basic.humidity)) {
    data.Clear();
    return;
  }

  data.FmtValue("{}", (long long)std::clamp(basic.humidity, -1e9, 1e9));
}

bool
InfoBoxContentHumidity::HandleClick() noexcept
{
  return ShowAnalysisPage(8);
}

void
InfoBoxContentTemperatureForecast::Update(InfoBoxData &data) noexcept
{
  SetTemperature(data, GetInfoBoxSnapshot().settings.forecast_temperature);
}

bool
InfoBoxContentTemperatureForecast::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowFlightSetup(); });
  return true;
}
