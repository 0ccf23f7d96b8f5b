#include "Waypoint.hpp"
#include "Dialogs.hpp"
#include "Glide.hpp"
#include "Shared.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Geodata/Waypoint/HomeGlue.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"
#include "Foundation/Formatter/AngleFormatter.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Units/Units.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

GeoVector
GetHomeVector() noexcept
{
  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr)
    return GeoVector::Invalid();

  try {
    ProtectedTaskManager::Lease lease(*task_manager);
    return lease->GetCommonStats().vector_home;
  } catch (...) {
    return GeoVector::Invalid();
  }
}

/* the glide from the aircraft to a place at @p elevation */
GlideResult
SolveGlideTo(const InfoBoxSnapshot &s, const GeoPoint &destination,
             double elevation) noexcept
{
  const SpeedVector wind = s.calculated.wind_available
    ? s.calculated.wind : SpeedVector::Zero();
  const GlideState state(s.basic.location.EllipsoidDistanceBearing(destination),
                         elevation + s.settings.task.safety_height_arrival,
                         s.basic.nav_altitude, wind);
  return MacCreadySolve(s.settings.task.glide,
                        s.settings.polar.glide_polar_task, state);
}

/* what the glide to home needs; the home elevation when all is there */
std::optional<double>
CheckHomeConditions(const InfoBoxSnapshot &s, const GeoVector &home) noexcept
{
  if (!s.basic.location_available || !s.basic.HasAltitude() ||
      !s.settings.polar.glide_polar_task.IsValid() || !(home.distance >= 0) ||
      !s.settings.home_location_available)
    return std::nullopt;

  return GetHomeElevation(s);
}

bool
CanSolveArrival(const InfoBoxSnapshot &s) noexcept
{
  return s.basic.location_available && s.basic.HasAltitude() &&
    s.settings.polar.glide_polar_task.IsValid();
}

void
SetWaypointArrivalContent(InfoBoxData &data, const InfoBoxSnapshot &s,
                          const Waypoint &waypoint) noexcept
{
  data.SetTitle(waypoint.name);

  if (waypoint.HasElevation()) {
    const GlideResult result = SolveGlideTo(s, waypoint.location,
                                            waypoint.elevation);
    if (result.IsDefined())
      data.SetValueFromArrival(GetArrivalDifference(result,
                                                    s.settings.task.glide.predict_wind_drift));
    else
      data.Clear();
  } else
    data.Clear();

  data.SetCommentFromDistance(s.basic.location.Distance(waypoint.location));
}

/* the waypoints of the ordered task's points */
std::vector<WaypointPtr>
GetTaskWaypoints(const OrderedTask &task)
{
  std::vector<WaypointPtr> points;
  for (unsigned i = 0; i < task.TaskSize(); ++i)
    points.push_back(task.GetPoint(i)->GetWaypointPtr());
  return points;
}

/* what the choosers offer: the ordered task's points in ordered mode,
   else (empty) the whole database */
struct TaskChoice {
  std::vector<WaypointPtr> points;
  unsigned active_index = 0;
};

TaskChoice
GetTaskChoice(ProtectedTaskManager &task_manager)
{
  TaskChoice choice;
  const auto clone = task_manager.TaskClone();
  ProtectedTaskManager::Lease lease(task_manager);
  if (lease->GetMode() == TaskType::Ordered && clone != nullptr &&
      clone->TaskSize() > 0) {
    choice.points = GetTaskWaypoints(*clone);
    choice.active_index = lease->GetActiveTaskPointIndex();
  }
  return choice;
}

GeoPoint
GetAircraftLocation() noexcept
{
  const MoreData &basic = GetInfoBoxSnapshot().basic;
  return basic.location_available ? basic.location : GeoPoint::Invalid();
}

} // namespace

std::optional<double>
GetHomeElevation(const InfoBoxSnapshot &s) noexcept
{
  const Waypoints *waypoints = InfoBoxHooks::get_waypoints();
  if (waypoints == nullptr || s.settings.home_waypoint < 0)
    return std::nullopt;

  const auto home = waypoints->LookupId(unsigned(s.settings.home_waypoint));
  if (home == nullptr || !home->HasElevation())
    return std::nullopt;
  return home->elevation;
}

void
UpdateInfoBoxHomeDistance(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const GeoVector home = GetHomeVector();
  if (!(home.distance >= 0)) {
    data.Clear();
    return;
  }

  data.SetValueFromDistance(home.distance);
  if (s.basic.track_available)
    data.SetCommentFromBearingDifference(home.bearing - s.basic.track);
  else
    data.comment.clear();
}

void
SetATCRadial(InfoBoxData &data, const GeoPoint &location,
             const GeoPoint &reference, Angle declination) noexcept
{
  const Angle radial = (reference.Bearing(location) - declination).AsBearing();
  data.SetValueFromBearing(radial);

  const double nm = Units::ToUserUnit(reference.Distance(location),
                                      Unit::NAUTICAL_MILES);
  char buffer[InfoBoxData::TEXT_SIZE];
  snprintf(buffer, sizeof(buffer), "%.*f %s", 1, nm,
           Units::GetUnitName(Unit::NAUTICAL_MILES));
  data.SetComment(buffer);
}

void
UpdateInfoBoxATCRadial(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  if (!s.basic.location_available || !s.settings.atc_reference.IsValid()) {
    data.Clear();
    return;
  }

  SetATCRadial(data, s.basic.location, s.settings.atc_reference,
               s.settings.atc_declination);
}

void
UpdateInfoBoxTakeoffDistance(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const FlyingState &flight = s.calculated.flight;
  if (!s.basic.location_available || !flight.flying ||
      !flight.takeoff_location.IsValid()) {
    data.Clear();
    return;
  }

  const GeoVector vector(s.basic.location.Distance(flight.takeoff_location),
                         s.basic.location.Bearing(flight.takeoff_location));
  data.SetValueFromDistance(vector.distance);
  if (s.basic.track_available)
    data.SetCommentFromBearingDifference(vector.bearing - s.basic.track);
  else
    data.comment.clear();
}

void
UpdateInfoBoxHomeAltitudeDiff(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const GeoVector home = GetHomeVector();
  const auto elevation = CheckHomeConditions(s, home);
  if (!elevation) {
    data.Clear();
    return;
  }

  const GlideResult result = SolveGlideTo(s, s.settings.home_location,
                                          *elevation);
  data.SetValueFromArrival(GetArrivalDifference(result,
                                                s.settings.task.glide.predict_wind_drift));
  data.SetCommentFromDistance(home.distance);
}

void
InfoBoxContentHome::Update(InfoBoxData &data) noexcept
{
  const auto s = GetInfoBoxSnapshot();
  const GeoVector home = GetHomeVector();
  const auto elevation = CheckHomeConditions(s, home);
  if (!elevation) {
    /* the title stays */
    data.Clear();
    return;
  }

  data.SetTitle(TranslateText("Home"));
  if (const Waypoints *waypoints = InfoBoxHooks::get_waypoints();
      waypoints != nullptr && s.settings.home_waypoint >= 0)
    if (const auto w = waypoints->LookupId(unsigned(s.settings.home_waypoint)))
      data.SetTitle(w->name);

  const GlideResult result = SolveGlideTo(s, s.settings.home_location,
                                          *elevation);
  data.SetValueFromArrival(GetArrivalDifference(result,
                                                s.settings.task.glide.predict_wind_drift));
  data.SetCommentFromDistance(home.distance);
}

bool
InfoBoxContentHome::HandleClick() noexcept
{
  Waypoints *waypoints = InfoBoxHooks::get_waypoints();
  if (InfoBoxHooks::get_task_manager() == nullptr || waypoints == nullptr)
    return false;

  try {
    const auto choice = InfoBoxDialogs::GetWaypointDialogs()
      .Select(GetAircraftLocation(), {}, -1, false);
    if (choice.kind != InfoBoxDialogs::WaypointChoice::Kind::WAYPOINT ||
        choice.waypoint == nullptr)
      return true;

    const Waypoint &w = *choice.waypoint;
    ComputerSettings &settings = InfoBoxHooks::get_computer_settings();

    HomeSettings home = HomeSettings::From(settings);
    home.home_waypoint = int(w.id);
    home.home_location = w.location;
    home.home_location_available = true;
    home.home_elevation_available = w.HasElevation();
    home.home_elevation = w.elevation;

    {
      /* the calculation thread reads the waypoints and the home */
      const ScopeSuspendAllThreads suspend;
      SetHome(*waypoints, home, false);
      home.CopyTo(settings);
      if (device_blackboard != nullptr)
        SetStartupLocation(*device_blackboard, home, nullptr);
      Profile::SetHomeLocation(home.home_waypoint,
                               home.home_location_available
                               ? std::optional<GeoPoint>{home.home_location}
                               : std::nullopt);
    }

    /* the main timer hands them on to the blackboards */
    SettingsActions::MarkComputerSettingsChanged();
    Profile::Save();
    return true;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}

void
InfoBoxContentActiveWaypoint::Update(InfoBoxData &data) noexcept
{
  data.SetTitle(TranslateTextInContext("Abbreviation", "Active WP"));

  const auto waypoint = GetActiveWaypoint();
  const auto s = GetInfoBoxSnapshot();
  if (waypoint == nullptr || !CanSolveArrival(s)) {
    data.Clear();
    return;
  }

  SetWaypointArrivalContent(data, s, *waypoint);
}

bool
InfoBoxContentActiveWaypoint::HandleClick() noexcept
{
  Waypoints *waypoints = InfoBoxHooks::get_waypoints();
  ProtectedTaskManager *task_manager = InfoBoxHooks::get_task_manager();
  if (waypoints == nullptr || task_manager == nullptr)
    return false;

  try {
    const TaskChoice offered = GetTaskChoice(*task_manager);
    const auto choice = InfoBoxDialogs::GetWaypointDialogs()
      .Select(GetAircraftLocation(), offered.points,
              offered.points.empty() ? -1 : int(offered.active_index), false);
    if (choice.kind != InfoBoxDialogs::WaypointChoice::Kind::WAYPOINT ||
        choice.waypoint == nullptr)
      return true;

    if (!offered.points.empty()) {
      for (unsigned i = 0; i < offered.points.size(); ++i) {
        if (offered.points[i] == choice.waypoint) {
          unsigned active;
          {
            ProtectedTaskManager::Lease lease(*task_manager);
            active = lease->GetActiveTaskPointIndex();
          }
          if (i != active)
            task_manager->IncrementActiveTaskPoint(int(i) - int(active));
          return true;
        }
      }
    }

    {
      const ScopeSuspendAllThreads suspend;
      waypoints->RemoveGotoPoint();
    }
    task_manager->DoGoto(choice.waypoint);
    return true;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}

void
InfoBoxContentPreviousWaypoint::Update(InfoBoxData &data) noexcept
{
  data.SetTitle(TranslateTextInContext("Abbreviation", "Prev WP"));

  WaypointPtr shown = waypoint;
  if (shown == nullptr)
    if (auto *task_manager = InfoBoxHooks::get_task_manager()) {
      try {
        ProtectedTaskManager::Lease lease(*task_manager);
        const OrderedTask &task = lease->GetOrderedTask();
        if (lease->GetMode() == TaskType::Ordered && task.TaskSize() > 0) {
          const unsigned active = lease->GetActiveTaskPointIndex();
          const unsigned previous = active > 0 ? active - 1 : 0;
          if (const auto *point = task.GetPoint(previous))
            shown = point->GetWaypointPtr();
        }
      } catch (...) {
        LogError(std::current_exception());
      }
    }

  const auto s = GetInfoBoxSnapshot();
  if (shown == nullptr || !CanSolveArrival(s)) {
    data.Clear();
    return;
  }

  SetWaypointArrivalContent(data, s, *shown);
}

bool
InfoBoxContentPreviousWaypoint::HandleClick() noexcept
{
  ProtectedTaskManager *task_manager = InfoBoxHooks::get_task_manager();
  if (InfoBoxHooks::get_waypoints() == nullptr || task_manager == nullptr)
    return false;

  try {
    const TaskChoice offered = GetTaskChoice(*task_manager);
    const auto choice = InfoBoxDialogs::GetWaypointDialogs()
      .Select(GetAircraftLocation(), offered.points,
              offered.points.empty() ? -1 : int(offered.active_index),
              waypoint != nullptr);
    using Kind = InfoBoxDialogs::WaypointChoice::Kind;
    if (choice.kind == Kind::RESUME_AUTO)
      waypoint = nullptr;
    else if (choice.kind == Kind::WAYPOINT && choice.waypoint != nullptr)
      waypoint = choice.waypoint;
    return true;
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
}
