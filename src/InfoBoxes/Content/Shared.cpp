#include "Shared.hpp"
#include "Dialogs.hpp"
#include "InfoBoxes/Data.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/GlideRatio.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/AbstractTask.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Units/Units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

InfoBoxSnapshot
GetInfoBoxSnapshot() noexcept
{
  const UIBlackboard &b = InfoBoxHooks::get_ui_blackboard();
  return {b.Basic(), b.Calculated(), b.GetComputerSettings(),
          b.GetUISettings()};
}

double
GradientToGlideRatio(double gradient) noexcept
{
  /* the task engine's conversion, so that both agree */
  return AbstractTask::GradientToGlideRatio(gradient);
}

void
FormatCountdown(InfoBoxData &data, double seconds) noexcept
{
  const double magnitude = std::min(std::fabs(seconds), 99999.);
  const unsigned s = unsigned(magnitude);
  data.FmtValue("{}{:d}:{:02}", seconds < 0 && s > 0 ? "-" : "",
                s / 60, s % 60);
}

unsigned
WrapTimeOfDay(int &t) noexcept
{
  while (t < 0)
    t += 86400;
  return unsigned(t % 86400);
}

bool
IsAfterTimeOfDay(int reference, int t) noexcept
{
  /* in 64 bits: no overflow for any pair of ints */
  long long d = ((long long)t - reference + 86399) % 86400;
  if (d < 0)
    d += 86400;
  return d < 43200;
}

PixelPoint
GetCirclePoint(PixelPoint centre, Angle angle, int radius) noexcept
{
  const auto index = [](double radians) {
    return unsigned((long long)(radians * 651.8986469043604 + 40960.5) % 4096);
  };
  const unsigned i = index(angle.Radians());
  const double step = 2 * M_PI / 4096;
  const double s = std::sin(i * step), c = std::sin(((i + 1024) % 4096) * step);
  return {centre.x + int(std::lround(radius * s)),
          centre.y - int(std::lround(radius * c))};
}

double
ToUserTemperature(double kelvin) noexcept
{
  return Units::ToUserUnit(kelvin, Units::GetUserTemperatureUnit());
}

void
SetValueFromArrivalTime(InfoBoxData &data, const DerivedInfo &calculated,
                        double seconds) noexcept
{
  if (!calculated.date_time_local_available || !(seconds >= 0) ||
      seconds > 1e9) {
    data.Clear();
    return;
  }

  const auto &t = calculated.date_time_local;
  const unsigned long long of_day =
    (unsigned long long)t.hour * 3600 + t.minute * 60 + t.second +
    (unsigned long long)seconds;
  const unsigned s = unsigned(of_day % 86400);
  data.FmtValue("{:02}:{:02}", s / 3600, s / 60 % 60);
  data.FmtComment("{:02}", s % 60);
}

void
SetValueFromRequiredGlideRatio(InfoBoxData &data, double ratio) noexcept
{
  if (!(ratio > 0) && !std::isnan(ratio))
    data.SetValue("+++");
  else if (IsValidGlideRatio(ratio))
    data.SetValueFromGlideRatio(ratio);
  else
    data.Clear();
}

void
FormatWindSpeed(char *buffer, std::size_t size, double speed) noexcept
{
  const Unit unit = Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
  snprintf(buffer, size, "%.0f %s", Units::ToUserUnit(speed, unit),
           Units::GetUnitName(unit));
}

void
SetValueFromWind(InfoBoxData &data, const SpeedVector &wind) noexcept
{
  const Unit unit = Units::GetUserUnitByGroup(UnitGroup::WIND_SPEED);
  data.FmtValue("{:2.0f}", Units::ToUserUnit(wind.norm, unit));
  data.value_unit = unit;
  data.SetCommentFromBearing(wind.bearing);
}

void
LogInfoBoxDialogError(std::exception_ptr e) noexcept
{
  LogError(e);
}

bool
ShowAnalysisPage(unsigned page) noexcept
{
  bool shown = false;
  RunDialog([&]{ shown = InfoBoxDialogs::GetAnalysisDialog().ShowPage(page); });
  return shown;
}

bool
ShowActiveWaypointDetails() noexcept
{
  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr || InfoBoxHooks::get_waypoints() == nullptr)
    return false;

  const WaypointPtr waypoint = GetActiveWaypoint();
  if (waypoint == nullptr)
    return false;

  return RunDialog([&]{
    InfoBoxDialogs::GetWaypointDialogs().ShowDetails(waypoint);
  });
}

WaypointPtr
GetActiveWaypoint() noexcept
{
  auto *task_manager = InfoBoxHooks::get_task_manager();
  if (task_manager == nullptr)
    return nullptr;

  try {
    return task_manager->GetActiveWaypoint();
  } catch (...) {
    LogError(std::current_exception());
    return nullptr;
  }
}
