#include "NextWaypoint.hpp"
#include "Glide.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/GlideRatio.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Canvas/ArcGeometry.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/Look.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>

namespace {

/* too close for a bearing to mean anything */
constexpr double MIN_DISTANCE = 10;

const TaskStats &
GetTaskStats(const InfoBoxSnapshot &s) noexcept
{
  return s.calculated.task_stats;
}

/* without a position the leg starts at the start-up hint (home), and
   its zero distance is no value */
bool
IsLegValid(const InfoBoxSnapshot &s) noexcept
{
  const TaskStats &stats = GetTaskStats(s);
  return s.basic.location_available && stats.task_valid &&
    stats.current_leg.vector_remaining.distance >= 0;
}

bool
IsFarEnough(const TaskStats &stats) noexcept
{
  return stats.task_valid &&
    stats.current_leg.vector_remaining.distance > MIN_DISTANCE;
}

void
SetInsideColor(InfoBoxData &data, const TaskStats &stats) noexcept
{
  data.value_color = stats.inside_oz ? InfoBoxData::GREEN : InfoBoxData::DEFAULT;
}

Angle
GetBearingDifference(const InfoBoxSnapshot &s) noexcept
{
  return GetTaskStats(s).current_leg.vector_remaining.bearing - s.basic.track;
}

void
SetBearingValue(InfoBoxData &data, Angle bearing) noexcept
{
  data.SetValueFromBearing(bearing.AsBearing());
}

void
SetLegArrival(InfoBoxData &data, const InfoBoxSnapshot &s,
              const GlideResult &solution) noexcept
{
  const TaskStats &stats = GetTaskStats(s);
  if (!stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromArrival(GetArrivalDifference(solution,
                                                s.settings.task.glide.predict_wind_drift));
}

/* the remaining leg distance at the ground speed; negative when it
   cannot be said */
double
GetVMGSeconds(const InfoBoxSnapshot &s) noexcept
{
  const TaskStats &stats = GetTaskStats(s);
  const double distance = stats.current_leg.remaining.distance;
  if (!s.basic.ground_speed_available || !stats.task_valid ||
      distance < 0 || !(s.basic.ground_speed > 0))
    return -1;
  return distance / s.basic.ground_speed;
}

} // namespace

bool
IsValidRadioFrequency(unsigned value) noexcept
{
  const unsigned khz = value + 100000;
  return value >= 18000 && value <= 36999 && khz % 5 == 0 && khz % 25 != 20;
}

void
InfoBoxContentBearing::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (!IsFarEnough(stats)) {
    data.Clear();
    return;
  }

  SetBearingValue(data, stats.current_leg.vector_remaining.bearing);
  SetInsideColor(data, stats);
}

void
InfoBoxContentNextDistance::Update(InfoBoxData &data) noexcept
{
  const auto waypoint = GetActiveWaypoint();
  data.SetTitle(waypoint != nullptr ? std::string_view(waypoint->name)
                : std::string_view(TranslateText("WP Dist")));

  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (!IsLegValid(s)) {
    data.Clear();
    return;
  }

  data.SetValueFromDistance(stats.current_leg.vector_remaining.distance);
  SetInsideColor(data, stats);
  if (s.basic.track_available)
    data.SetCommentFromBearingDifference(GetBearingDifference(s));
  else
    data.comment.clear();
}

void
InfoBoxContentNextAltitudeDiff::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  SetLegArrival(data, s, GetTaskStats(s).current_leg.solution_remaining);
}

void
InfoBoxContentNextMC0AltitudeDiff::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  SetLegArrival(data, s, GetTaskStats(s).current_leg.solution_mc0);
}

void
InfoBoxContentNextAltitudeRequire::Update(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  const GlideResult &solution = stats.current_leg.solution_remaining;
  if (!stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromAltitude(solution.min_arrival_altitude +
                            solution.height_glide);
}

void
InfoBoxContentNextWaypoint::Update(InfoBoxData &data) noexcept
{
  const auto waypoint = GetActiveWaypoint();
  if (waypoint == nullptr) {
    data.SetTitle(TranslateText("Next"));
    data.Clear();
    return;
  }

  data.SetTitle(waypoint->name);

  const unsigned frequency = waypoint->radio_frequency.GetRaw();
  if (IsValidRadioFrequency(frequency)) {
    const unsigned khz = frequency + 100000;
    data.FmtComment("{}.{:03} {}", khz / 1000, khz % 1000, waypoint->comment);
  } else
    data.SetComment(waypoint->comment);

  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (s.basic.track_available && IsLegValid(s)) {
    data.SetValueFromBearingDifference(GetBearingDifference(s));
    data.value_color = stats.current_leg.solution_remaining.IsFinalGlide()
      ? InfoBoxData::BLUE : InfoBoxData::DEFAULT;
  } else
    data.SetValueInvalid();
}

void
InfoBoxContentNextGR::Update(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  if (!stats.task_valid) {
    data.Clear();
    return;
  }

  SetValueFromRequiredGlideRatio(data, stats.current_leg.gradient);
}

void
InfoBoxContentNextETE::Update(InfoBoxData &data) noexcept
{
  const TaskStats &stats = GetInfoBoxSnapshot().calculated.task_stats;
  const GlideResult &solution = stats.current_leg.solution_remaining;
  if (!stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromTimeTwoLines(solution.time_elapsed);
}

void
InfoBoxContentNextETA::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  const GlideResult &solution = stats.current_leg.solution_remaining;
  if (!stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  SetValueFromArrivalTime(data, s.calculated, solution.time_elapsed);
}

void
InfoBoxContentBearingDiff::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (!s.basic.track_available || !IsFarEnough(stats)) {
    data.Clear();
    return;
  }

  data.SetValueFromBearingDifference(GetBearingDifference(s));
  SetInsideColor(data, stats);
}

void
InfoBoxContentNextAltitudeArrival::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  const GlideResult &solution = stats.current_leg.solution_remaining;
  if (!s.basic.HasAltitude() || !stats.task_valid || !solution.IsOk()) {
    data.Clear();
    return;
  }

  data.SetValueFromAltitude(s.basic.nav_altitude - solution.height_glide);
}

void
InfoBoxContentNextETEVMG::Update(InfoBoxData &data) noexcept
{
  const double seconds = GetVMGSeconds(GetInfoBoxSnapshot());
  if (seconds < 0) {
    data.Clear();
    return;
  }

  data.SetValueFromTimeTwoLines(std::trunc(seconds));
}

void
InfoBoxContentNextETAVMG::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const double seconds = GetVMGSeconds(s);
  if (seconds < 0) {
    data.Clear();
    return;
  }

  SetValueFromArrivalTime(data, s.calculated, seconds);
}

void
InfoBoxContentRadial::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (!IsFarEnough(stats)) {
    data.Clear();
    return;
  }

  const GeoVector &vector = stats.current_leg.vector_remaining;
  SetBearingValue(data, vector.bearing.Reciprocal());
  data.SetCommentFromDistance(vector.distance);
  SetInsideColor(data, stats);
}

void
InfoBoxContentNextDistanceNominal::Update(InfoBoxData &data) noexcept
{
  const auto waypoint = GetActiveWaypoint();
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (waypoint == nullptr || !stats.task_valid ||
      !s.basic.location_available) {
    data.Clear();
    return;
  }

  const double distance = s.basic.location.Distance(waypoint->location);
  if (!(distance >= 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromDistance(distance);
  char buffer[InfoBoxData::TEXT_SIZE];
  FormatBearing(buffer, sizeof(buffer),
                s.basic.location.Bearing(waypoint->location));
  data.SetComment(buffer);
  SetInsideColor(data, stats);
}

void
InfoBoxContentSpeedVMG::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  if (!s.basic.track_available || !s.basic.ground_speed_available ||
      !IsFarEnough(stats)) {
    data.Clear();
    return;
  }

  double v = s.basic.ground_speed * GetBearingDifference(s).cos();
  if (std::fabs(Units::ToUserSpeed(v)) < 0.5)
    v = 0;
  data.SetValueFromSpeed(v, false);
  SetInsideColor(data, stats);
}

void
InfoBoxContentNextArrow::Update(InfoBoxData &data) noexcept
{
  const auto waypoint = GetActiveWaypoint();
  data.SetTitle(waypoint != nullptr ? std::string_view(waypoint->name)
                : std::string_view(TranslateText("Next arrow")));

  const auto s = GetInfoBoxSnapshot();
  const TaskStats &stats = GetTaskStats(s);
  const bool leg_valid = IsLegValid(s);
  if (leg_valid && s.basic.track_available) {
    data.SetValue("");
    data.value_unit = Unit::UNDEFINED;
    data.custom = s.basic.track_available.ToInteger();
  } else
    data.Clear();

  if (leg_valid)
    data.SetCommentFromDistance(stats.current_leg.vector_remaining.distance);
  else
    data.comment.clear();
}

void
InfoBoxContentNextArrow::OnCustomPaint(Canvas &canvas,
                                       const PixelRect &rc) noexcept
{
  const Look *look = InfoBoxHooks::get_look();
  const auto s = GetInfoBoxSnapshot();
  if (look == nullptr || !IsLegValid(s) ||
      !s.basic.track_available)
    return;

  DrawNextArrow(canvas, look->next_arrow_info_box, rc, GetBearingDifference(s));
}

void
DrawNextArrow(Canvas &canvas, const NextArrowLook &look, const PixelRect &rc,
              Angle angle) noexcept
{
  PixelPoint arrow[] = {
    {0, -50}, {36, -14}, {16, -14}, {16, 42}, {-16, 42}, {-16, -14}, {-36, -14},
  };
  const int size = std::min(rc.GetWidth(), rc.GetHeight());
  ArcGeometry::RotateScaleShiftPoints(arrow, std::size(arrow), PixelPoint{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}, angle, size);

  canvas.Select(look.arrow_pen);
  canvas.Select(look.arrow_brush);
  canvas.DrawPolygon(arrow, std::size(arrow));
}
