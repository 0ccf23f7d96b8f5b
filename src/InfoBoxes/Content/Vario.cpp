#include "Vario.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Gauges/Instruments/GaugeHooks.hpp"
#include "Gauges/Instruments/ThermalAssistant.hpp"
#include "Look/Look.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cmath>
#include <optional>

namespace {

/* the damped values mean something only while the vario filter runs */
bool
IsVarioFilterOn(const MoreData &basic) noexcept
{
  return basic.settings.aux_value_b_available && basic.settings.aux_value_b > 0;
}

/* the task manager's MacCready scaled down as the glider gets low */
std::optional<double>
GetRiskMacCready() noexcept
{
  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr)
    return std::nullopt;

  try {
    ProtectedTaskManager::Lease lease(*task_manager);
    return lease->GetCommonStats().risk_mc;
  } catch (...) {
    return std::nullopt;
  }
}

} // namespace

void
UpdateInfoBoxVario(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  data.SetValueFromVerticalSpeed(IsVarioFilterOn(basic) &&
                                 basic.filtered_brutto_vario_available
                                 ? basic.filtered_brutto_vario
                                 : basic.brutto_vario);
}

void
UpdateInfoBoxVarioNetto(InfoBoxData &data) noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  data.SetValueFromVerticalSpeed(IsVarioFilterOn(basic) &&
                                 basic.filtered_netto_vario_available
                                 ? basic.filtered_netto_vario
                                 : basic.netto_vario);
}

void
UpdateInfoBoxThermal30s(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  data.SetValueFromVerticalSpeed(calculated.average);
  data.SetCommentFromVerticalSpeed(calculated.current_thermal.lift_rate);

  const auto risk_mc = GetRiskMacCready();
  data.value_color = risk_mc && *risk_mc > 2 * calculated.average
    ? InfoBoxData::RED : InfoBoxData::DEFAULT;
}

void
UpdateInfoBoxThermalLastAvg(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.last_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromVerticalSpeed(thermal.lift_rate);
  data.FmtComment("{} s", (long long)thermal.duration);
}

void
UpdateInfoBoxThermalLastGain(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.last_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromAltitude(thermal.gain);
  data.SetCommentFromVerticalSpeed(thermal.lift_rate);
}

void
UpdateInfoBoxThermalLastTime(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.last_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromTimeTwoLines(std::trunc(thermal.duration));
  /* the average replaces the seconds */
  data.SetCommentFromVerticalSpeed(thermal.lift_rate);
}

void
UpdateInfoBoxThermalAllAvg(InfoBoxData &data) noexcept
{
  const CirclingInfo &circling = GetInfoBoxSnapshot().calculated.circling;
  if (!(circling.time_circling > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromVerticalSpeed(circling.total_height_gain /
                                 circling.time_circling);
}

void
UpdateInfoBoxThermalAvg(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.current_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromVerticalSpeed(thermal.lift_rate);

  const auto risk_mc = GetRiskMacCready();
  data.value_color = risk_mc && *risk_mc > 1.5 * thermal.lift_rate
    ? InfoBoxData::RED : InfoBoxData::DEFAULT;
}

void
UpdateInfoBoxThermalGain(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.current_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromAltitude(thermal.gain);
}

void
UpdateInfoBoxThermalTime(InfoBoxData &data) noexcept
{
  const OneClimbInfo &thermal = GetInfoBoxSnapshot().calculated.current_thermal;
  if (!(thermal.duration > 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromTimeTwoLines(std::trunc(thermal.duration));
}

void
UpdateInfoBoxNonCirclingClimbRatio(InfoBoxData &data) noexcept
{
  const CirclingInfo &circling = GetInfoBoxSnapshot().calculated.circling;
  if (circling.noncircling_climb_percentage < 0) {
    data.Clear();
    return;
  }

  data.SetValueFromPercent(circling.noncircling_climb_percentage);
}

void
UpdateInfoBoxNextLegEqThermal(InfoBoxData &data) noexcept
{
  const DerivedInfo &calculated = GetInfoBoxSnapshot().calculated;
  /* [0] the current leg, [1] the next one */
  const double next_leg = calculated.next_legs_equivalent_climb[1];
  const double current_leg = calculated.next_legs_equivalent_climb[0];

  if (!(next_leg >= 0)) {
    data.Clear();
    if (!calculated.wind_available)
      data.SetComment(TranslateText("no wind"));
    return;
  }

  data.SetValueFromVerticalSpeed(next_leg);
  if (current_leg >= 0)
    data.SetCommentFromVerticalSpeed(current_leg, false);
  else
    data.comment.clear();
}

void
InfoBoxContentThermalRatio::Update(InfoBoxData &data) noexcept
{
  const CirclingInfo &circling = GetInfoBoxSnapshot().calculated.circling;
  if (circling.circling_percentage < 0) {
    data.Clear();
    return;
  }

  data.SetValueFromPercent(circling.circling_percentage);
  data.SetCommentFromPercent(circling.circling_climb_percentage);
}

bool
InfoBoxContentThermalRatio::HandleClick() noexcept
{
  return ShowAnalysisPage(1);
}

/* thermal assistant */

void
InfoBoxContentThermalAssistant::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.calculated.circling.circling) {
    data.Clear();
    return;
  }

  data.SetValue("");
  /* a repaint with every new fix */
  data.custom = std::uint64_t(s.basic.attitude.heading_available.ToInteger()) +
    s.basic.location_available.ToInteger();
}

bool
InfoBoxContentThermalAssistant::HandleClick() noexcept
{
  if (GaugeHooks::is_temporary_page(2))
    GaugeHooks::leave_temporary_page();
  else
    GaugeHooks::run_event("ThermalAssistant", "");
  return true;
}

void
InfoBoxContentThermalAssistant::OnCustomPaint(Canvas &canvas,
                                              const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  if (look == nullptr)
    return;
  const auto s = GetInfoBoxSnapshot();
  ThermalAssistantPainter painter(look->thermal_assistant_gauge, 0, true);
  painter.TakeData(s.basic.attitude, s.calculated);
  painter.FitToRect(rc);
  painter.Draw(canvas);
}
