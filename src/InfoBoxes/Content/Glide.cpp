#include "Glide.hpp"
#include "Dialogs.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/GlideRatio.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <cmath>

double
GetArrivalDifference(const GlideResult &solution,
                     bool predict_wind_drift) noexcept
{
  return predict_wind_drift
    ? solution.altitude_difference
    : solution.pure_glide_altitude_difference;
}

namespace {

void
SetGlideRatioOrClear(InfoBoxData &data, double ratio) noexcept
{
  if (IsValidGlideRatio(ratio))
    data.SetValueFromGlideRatio(ratio);
  else
    data.Clear();
}

void
SetArrivalOfSolution(InfoBoxData &data, bool task_valid,
                     const GlideResult &solution,
                     const ComputerSettings &settings) noexcept
{
  if (!task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromArrival(GetArrivalDifference(solution,
                                                settings.task.glide.predict_wind_drift));
}

} // namespace

void
UpdateInfoBoxGRInstant(InfoBoxData &data) noexcept
{
  SetGlideRatioOrClear(data, GetInfoBoxSnapshot().calculated.gr);
}

void
UpdateInfoBoxGRCruise(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const double ratio = s.calculated.cruise_gr;
  if (!IsValidGlideRatio(ratio)) {
    data.Clear();
    return;
  }

  data.SetValueFromGlideRatio(ratio);

  const GeoPoint &start = s.calculated.circling.cruise_start_location;
  if (s.basic.location_available && start.IsValid())
    data.SetCommentFromDistance(s.basic.location.Distance(start));
  else
    data.comment.clear();
}

void
UpdateInfoBoxFinalAltitudeDiff(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = s.calculated.task_stats;
  SetArrivalOfSolution(data, stats.task_valid, stats.total.solution_remaining,
                       s.settings);
}

void
UpdateInfoBoxFinalAltitudeRequire(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  const GlideResult &solution = stats.total.solution_remaining;
  if (!stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromAltitude(solution.min_arrival_altitude +
                            solution.height_glide);
}

void
UpdateInfoBoxLDVario(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!IsValidGlideRatio(s.calculated.ld_vario) ||
      !s.basic.total_energy_vario_available ||
      !s.basic.airspeed_available) {
    data.Clear();
    return;
  }

  data.SetValueFromGlideRatio(s.calculated.ld_vario);
}

void
UpdateInfoBoxTaskAltitudeTrend(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  if (!stats.task_valid) {
    data.Clear();
    return;
  }

  data.SetValueFromVerticalSpeed(stats.total.vario);
  data.value_color = stats.total.vario < 0
    ? InfoBoxData::RED : InfoBoxData::DEFAULT;
}

void
UpdateInfoBoxFinalGR(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  if (!stats.task_valid) {
    data.Clear();
    return;
  }

  SetValueFromRequiredGlideRatio(data, stats.glide_required);
}

void
UpdateInfoBoxGRAvg(InfoBoxData &data) noexcept
{
  const double ratio = GetInfoBoxSnapshot().calculated.average_gr;
  if (ratio == 0)
    data.Clear();
  else if (ratio < 0)
    /* climbing while cruising */
    data.SetValue("^^^");
  else if (IsValidGlideRatio(ratio))
    data.SetValueFromGlideRatio(ratio);
  else
    data.SetValue("+++");
}

void
UpdateInfoBoxFinalMC0AltitudeDiff(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = s.calculated.task_stats;
  SetArrivalOfSolution(data, stats.task_valid, stats.total.solution_mc0,
                       s.settings);
}

void
InfoBoxContentCruiseEfficiency::Update(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  if (!stats.task_valid || !stats.start.HasStarted()) {
    data.Clear();
    return;
  }

  data.SetValueFromPercent(100 * stats.cruise_efficiency);
  data.SetCommentFromVerticalSpeed(stats.effective_mc, false);
}

bool
InfoBoxContentCruiseEfficiency::HandleClick() noexcept
{
  RunDialog([]{ InfoBoxDialogs::GetSettingsDialogs().ShowStatus(2); });
  return true;
}
