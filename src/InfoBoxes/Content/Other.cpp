#include "Other.hpp"
#include "Panels.hpp"
#include "Dialogs.hpp"
#include "NextWaypoint.hpp"
#include "Panels.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/InfoBoxSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/Formatter/TimeFormatter.hpp"
#include "Foundation/OS/CPULoad.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <chrono>
#include <cmath>

/* time */

void
InfoBoxContentTimeFlight::Update(InfoBoxData &data) noexcept
{
  const double t = GetInfoBoxSnapshot().calculated.flight.flight_time;
  if (!(t > 0)) {
    data.Clear();
    return;
  }
  data.SetValueFromTimeTwoLines(int(t));
}

bool
InfoBoxContentTimeFlight::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowStatus(4); });
  return true;
}

void
InfoBoxContentTimeLocal::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.basic.time_available) {
    data.Clear();
    return;
  }
  const long utc = long(s.basic.time);
  long local = (utc + 60L * s.settings.GetUTCOffset().count()) % 86400;
  if (local < 0)
    local += 86400;
  data.FmtValue("{:02}:{:02}", local / 3600, local / 60 % 60);
  data.FmtComment("{:02}", utc % 60);
}

void
InfoBoxContentTimeUTC::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.basic.time_available) {
    data.Clear();
    return;
  }
  const auto &t = s.basic.date_time_utc;
  data.FmtValue("{:02}:{:02}", t.hour, t.minute);
  data.FmtComment("{:02}", t.second);
}

/* team */

void
InfoBoxContentTeamCode::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  /* negative: no reference chosen */
  if (s.settings.team_code.team_code_reference_waypoint <= 0) {
    data.Clear();
    return;
  }

  data.SetValue(s.calculated.own_team_code.c_str());
  if (!s.calculated.flarm_teammate_code.empty()) {
    data.SetComment(s.calculated.flarm_teammate_code.c_str());
    data.comment_color = s.calculated.flarm_teammate_code_available ? 2 : 1;
  } else {
    data.SetComment(s.settings.team_code.team_code.c_str());
    data.comment_color = 0;
  }
}

bool
InfoBoxContentTeamCode::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowTeamCode(); });
  return true;
}

namespace {

void
SetTeamComment(InfoBoxData &data, const InfoBoxSnapshot &s) noexcept
{
  const auto &team = s.settings.team_code;
  if (team.team_flarm_id.IsDefined())
    data.SetComment(team.team_flarm_callsign.empty()
                    ? "???" : team.team_flarm_callsign.c_str());
  else
    data.comment.clear();
}

/* blue while the teammate is in the FLARM traffic list */
void
SetTeamTrafficColour(InfoBoxData &data, const InfoBoxSnapshot &s) noexcept
{
  const auto &team = s.settings.team_code;
  data.comment_color = team.team_flarm_id.IsDefined() &&
    s.basic.flarm.traffic.FindTraffic(team.team_flarm_id) != nullptr ? 2 : 1;
}

} // namespace

void
InfoBoxContentTeamBearing::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (s.calculated.teammate_available)
    data.FmtValue("{}°", unsigned(std::lround(
      s.calculated.teammate_vector.bearing.AsBearing().Degrees())) % 360);
  else
    data.SetValueInvalid();
  SetTeamComment(data, s);
  SetTeamTrafficColour(data, s);
}

void
InfoBoxContentTeamBearingDiff::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (s.calculated.teammate_available && s.basic.track_available)
    data.SetValueFromBearingDifference(s.calculated.teammate_vector.bearing -
                                       s.basic.track);
  else
    data.SetValueInvalid();
  SetTeamComment(data, s);
  SetTeamTrafficColour(data, s);
}

void
InfoBoxContentTeamDistance::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (s.calculated.teammate_available)
    data.SetValueFromDistance(s.calculated.teammate_vector.distance);
  else
    data.SetValueInvalid();
  SetTeamComment(data, s);
  data.comment_color = s.calculated.flarm_teammate_code_available ? 2 : 1;
}

/* radio and transponder */

namespace {

void
SetRadioFrequencyContent(InfoBoxData &data, RadioFrequency frequency,
                         const char *name, std::uint8_t colour) noexcept
{
  data.value_color = colour;
  if (!IsValidRadioFrequency(frequency.GetRaw())) {
    data.SetValueInvalid();
    data.comment.clear();
    return;
  }
  const unsigned khz = frequency.GetRaw() + 100000u;
  data.FmtValue("{}.{:03}", khz / 1000, khz % 1000);
  data.SetComment(name);
}

const char *
GetTransponderModeName(std::uint8_t mode) noexcept
{
  static constexpr const char *names[] = {
    nullptr, "OFF", "SBY", "GND", "ON", "ALT", "IDENT",
  };
  return mode < std::size(names) ? names[mode] : nullptr;
}

} // namespace

void
InfoBoxContentActiveRadioFrequency::Update(InfoBoxData &data) noexcept
{
  const auto &radio = GetInfoBoxSnapshot().settings.radio;
  SetRadioFrequencyContent(data, radio.active_frequency,
                           radio.active_name.c_str(), 3);
}

void
InfoBoxContentStandbyRadioFrequency::Update(InfoBoxData &data) noexcept
{
  const auto &radio = GetInfoBoxSnapshot().settings.radio;
  SetRadioFrequencyContent(data, radio.standby_frequency,
                           radio.standby_name.c_str(), 2);
}

const InfoBoxPanel *
InfoBoxContentActiveRadioFrequency::GetDialogContent() noexcept
{
  return InfoBoxPanels::active_frequency;
}

const InfoBoxPanel *
InfoBoxContentStandbyRadioFrequency::GetDialogContent() noexcept
{
  return InfoBoxPanels::standby_frequency;
}

void
InfoBoxContentTransponderCode::Update(InfoBoxData &data) noexcept
{
  const auto &radio = GetInfoBoxSnapshot().settings.radio;
  const unsigned code = radio.transponder_code;
  if (code > 4095)
    data.SetValueInvalid();
  else {
    data.FmtValue("{:04o}", code);
    data.value_color = code == 07500 || code == 07600 || code == 07700 ? 1 : 0;
  }

  const char *mode = GetTransponderModeName(radio.transponder_mode);
  if (mode == nullptr) {
    data.comment.clear();
    data.comment_color = 0;
    return;
  }
  data.SetComment(mode);
  data.comment_color = radio.transponder_mode == 6 ? 5
    : radio.transponder_mode == 5 ? 3 : 0;
}

void
UpdateInfoBoxSpeedToFlySwitch(InfoBoxData &data) noexcept
{
  using Mode = SwitchState::FlightMode;
  switch (GetInfoBoxSnapshot().basic.switch_state.flight_mode) {
  case Mode::UNKNOWN:
    data.Clear();
    return;
  case Mode::CIRCLING:
    data.SetValue(TranslateText(N_("Vario")));
    break;
  case Mode::CRUISE:
    data.SetValue(TranslateText(N_("STF")));
    break;
  }
  data.comment.clear();
}

void
UpdateInfoBoxBugs(InfoBoxData &data) noexcept
{
  const double bugs = GetInfoBoxSnapshot().settings.polar.bugs;
  data.FmtValue("{}", int(100 * bugs));
  data.value_unit = Unit::PERCENT;
  data.comment.clear();
}

/* system */

void
UpdateInfoBoxBattery(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const auto power = InfoBoxHooks::get_power_status();
  bool voltage_shown = false;

  switch (power.external) {
  case 1:
    if (s.basic.battery_level_available)
      data.FmtComment("{}; {}%", TranslateText(N_("AC Off")),
                      int(s.basic.battery_level));
    else
      data.SetComment(TranslateText(N_("AC Off")));
    break;

  case 2:
    if (s.basic.voltage_available) {
      data.FmtValue("{:2.1f}", s.basic.voltage);
      data.value_unit = Unit::VOLT;
      voltage_shown = true;
    } else
      data.SetComment(TranslateText(N_("AC ON")));
    break;

  default:
    data.comment.clear();
  }

  if (power.battery_percent != 255) {
    if (voltage_shown)
      data.FmtComment("{} %", power.battery_percent);
    else {
      data.FmtValue("{}", power.battery_percent);
      data.value_unit = Unit::PERCENT;
    }
  } else if (voltage_shown)
    data.comment.clear();
  else
    data.SetValueInvalid();
}

void
UpdateInfoBoxCPULoad(InfoBoxData &data) noexcept
{
  const unsigned load = GetCPULoadPercent();
  if (load == 255) {
    data.Clear();
    return;
  }
  data.FmtValue("{}", load);
  data.value_unit = Unit::PERCENT;
}

void
UpdateInfoBoxFreeRAM(InfoBoxData &data) noexcept
{
  /* nothing meaningful to show on this platform */
  data.Clear();
}

void
UpdateInfoBoxExperimental(InfoBoxData &data) noexcept
{
  data.Clear();
}

void
InfoBoxContentNbrSat::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.basic.alive) {
    /* a count from a receiver that went silent is not current */
    data.Clear();
    data.SetComment(TranslateText(N_("No GPS")));
    return;
  }

  if (!s.basic.location_available)
    data.SetComment(TranslateText(N_("Fix invalid")));
  else if (!s.basic.gps_altitude_available)
    data.SetComment(TranslateText(N_("2D fix")));
  else
    data.SetComment(TranslateText(N_("3D fix")));

  if (s.basic.gps.satellites_used_available)
    data.FmtValue("{}", s.basic.gps.satellites_used);
  else
    data.SetValueInvalid();
}

bool
InfoBoxContentNbrSat::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowStatus(1); });
  return true;
}

void
UpdateInfoBoxHeartRate(InfoBoxData &data) noexcept
{
  const auto &basic = GetInfoBoxSnapshot().basic;
  if (!basic.heart_rate_available) {
    data.Clear();
    return;
  }
  data.FmtValue("{}", basic.heart_rate);
}

namespace {

void
SetEngineTemperature(InfoBoxData &data, bool valid, double kelvin) noexcept
{
  if (!valid) {
    data.Clear();
    return;
  }
  data.FmtValue("{:3.0f}", ToUserTemperature(kelvin));
  data.value_unit = Units::GetUserTemperatureUnit();
}

} // namespace

void
UpdateInfoBoxCHT(InfoBoxData &data) noexcept
{
  const auto &basic = GetInfoBoxSnapshot().basic;
  SetEngineTemperature(data, bool(basic.cylinder_head_temperature_available),
                       basic.cylinder_head_temperature);
}

void
UpdateInfoBoxEGT(InfoBoxData &data) noexcept
{
  const auto &basic = GetInfoBoxSnapshot().basic;
  SetEngineTemperature(data, bool(basic.exhaust_gas_temperature_available),
                       basic.exhaust_gas_temperature);
}

void
UpdateInfoBoxRPM(InfoBoxData &data) noexcept
{
  const auto &basic = GetInfoBoxSnapshot().basic;
  if (!basic.engine_revolutions_available) {
    data.Clear();
    return;
  }
  const Unit unit = Units::GetUserUnitByGroup(UnitGroup::ROTATION);
  data.FmtValue("{}", Units::ToUserUnit(basic.engine_revolutions, unit));
  data.value_unit = unit;
}

void
UpdateInfoBoxSpO2(InfoBoxData &data) noexcept
{
  /* 0 normal, 1 low, 2 critical; kept between updates for the hysteresis */
  static unsigned state = 0;

  const auto &basic = GetInfoBoxSnapshot().basic;
  if (!basic.blood_oxygen_available) {
    state = 0;
    data.Clear();
    return;
  }

  const unsigned spo2 = basic.blood_oxygen;
  if (state == 2)
    state = spo2 < 87 ? 2 : spo2 < 92 ? 1 : 0;
  else
    state = spo2 < 85 ? 2 : spo2 < (state == 1 ? 92u : 90u) ? 1 : 0;

  data.FmtValue("{}", spo2);
  data.value_unit = Unit::PERCENT;
  static constexpr std::uint8_t colours[] = {0, 4, 1};
  data.value_color = colours[state];

  /* stamps wrap around; their difference does not */
  const std::uint32_t ticks = Validity::Import(basic.clock) -
    basic.blood_oxygen_available.ToInteger();
  const double age = double(ticks) / Validity::RESOLUTION;
  if (age >= 30) {
    char buffer[InfoBoxData::TEXT_SIZE];
    FormatTimeSpan(buffer, std::chrono::seconds(long(age)), 1, " ");
    data.SetComment(buffer);
  } else
    data.comment.clear();
}

void
UpdateInfoBoxPage(InfoBoxData &data) noexcept
{
  const auto page = InfoBoxHooks::get_page_status();
  if (page.index > 7 || page.index >= page.count) {
    data.Clear();
    return;
  }
  data.FmtValue("{} / {}", page.index + 1, page.count);
  data.SetComment(page.title.c_str());
}

const InfoBoxPanel *
InfoBoxContentCustomText::GetDialogContent() noexcept
{
  return InfoBoxPanels::custom_text;
}

void
InfoBoxContentCustomText::Update(InfoBoxData &data) noexcept
{
  const auto &settings = InfoBoxHooks::get_settings();
  const unsigned panel = InfoBoxHooks::get_panel_in_effect();
  if (panel >= InfoBoxSettings::MAX_PANELS ||
      id >= InfoBoxSettings::MAX_CONTENTS) {
    data.Clear();
    return;
  }
  const auto &texts = settings.panels[panel].texts[id];
  data.SetTitle(texts.title.c_str());
  data.SetValue(texts.value.c_str());
  data.SetComment(texts.comment.c_str());
}
