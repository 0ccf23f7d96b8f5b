#include "WaypointInfoWidget.hpp"
#include "WaypointDetailsDialog.hpp"
#include "DialogsCommon/AirspaceTexts.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/MainWindow.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Task/AbstractTask.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "TaskGlide/TaskBehaviour.hpp"
#include "Foundation/Formatter/GeoPointFormatter.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Time/SunEphemeris.hpp"

#include <cmath>
#include <cstdio>

static const char *const type_names[] = {
  N_("Turnpoint"), N_("Airport"), N_("Landable"), N_("Mountain Top"),
  N_("Mountain Pass"), N_("Bridge"), N_("Tunnel"), N_("Tower"),
  N_("Power Plant"), N_("Transmitter Mast"), N_("Thermal hotspot"),
  N_("Marker"), N_("VOR"), N_("NDB"), N_("Dam"), N_("Castle"),
  N_("Intersection"), N_("Control Point"), N_("PG Take Off"),
  N_("PG Landing Zone"),
};

static void
FormatClock(double hours, char *buffer, std::size_t size)
{
  long seconds = std::lround(hours * 3600);
  seconds %= 24 * 3600;
  if (seconds < 0)
    seconds += 24 * 3600;
  snprintf(buffer, size, "%02u:%02u", unsigned(seconds / 3600),
           unsigned(seconds / 60 % 60));
}

std::vector<std::pair<std::string, std::string>>
MakeWaypointInfoRows(const Waypoint &w, const MoreData &basic,
                     const DerivedInfo &calculated,
                     const ComputerSettings &settings)
{
  std::vector<std::pair<std::string, std::string>> rows;
  char buffer[128];

  if (!w.comment.empty())
    rows.emplace_back("", w.comment);

  const unsigned type = unsigned(w.type);
  rows.emplace_back(TranslateText("Type"),
                    type < std::size(type_names) ? TranslateText(type_names[type])
                    : TranslateText("Unknown"));

  if (!w.shortname.empty())
    rows.emplace_back(TranslateText("Short Name"), w.shortname);

  if (FormatUserGeoPoint(w.location, buffer, sizeof(buffer)) != nullptr)
    rows.emplace_back(TranslateText("Location"), buffer);

  if (w.HasElevation())
    FormatUserAltitude(w.elevation, buffer);
  else
    snprintf(buffer, sizeof(buffer), "?");
  rows.emplace_back(TranslateText("Elevation"), buffer);

  char frequency[16];
  FormatRadioFrequency(w.radio_frequency, frequency, sizeof(frequency));
  if (frequency[0] != 0)
    rows.emplace_back(TranslateText("Radio frequency"), std::string(frequency) + " MHz");

  if (const std::string runway = FormatRunway(w.runway); !runway.empty())
    rows.emplace_back(TranslateText("Runway"), runway);

  if (basic.time_available) {
    const BrokenDateTime &d = basic.date_time_utc;
    if (d.year >= 1800 && d.year <= 2500 && d.month >= 1 && d.month <= 12 &&
        d.day >= 1 && d.day <= 31) {
      const auto sun = SunEphemeris::CalcSunTimes(w.location, d, settings.GetUTCOffset());
      if (!std::isnan(sun.time_of_sunrise) && !std::isnan(sun.time_of_sunset)) {
        char rise[16], set[16];
        FormatClock(sun.time_of_sunrise, rise, sizeof(rise));
        FormatClock(sun.time_of_sunset, set, sizeof(set));
        snprintf(buffer, sizeof(buffer), "%s - %s", rise, set);
        rows.emplace_back(TranslateText("Daylight time"), buffer);
      }
    }
  }

  if (!basic.location_available)
    return rows;

  const GeoVector vector(basic.location, w.location);
  char distance[32];
  FormatUserDistanceSmart(vector.distance, distance, true, 0, 100);
  snprintf(buffer, sizeof(buffer), "%u° %s",
           unsigned(std::lround(vector.bearing.AsBearing().Degrees())) % 360,
           distance);
  rows.emplace_back(TranslateText("Bearing and Distance"), buffer);

  if (!basic.HasAltitude() || !w.HasElevation())
    return rows;

  const TaskBehaviour &task = settings.task;
  const double safety = task.safety_height_arrival;
  const SpeedVector wind = calculated.wind_available ? calculated.wind : SpeedVector::Zero();
  const GlideState state(vector, w.elevation + safety, basic.nav_altitude, wind);

  if (settings.polar.glide_polar_task.IsValid()) {
    GlidePolar mc0 = settings.polar.glide_polar_task;
    mc0.SetMC(0);
    GlidePolar safety_polar = settings.polar.glide_polar_task;
    safety_polar.SetMC(task.safety_mc);
    const GlidePolar &task_polar = calculated.glide_polar_task.IsValid()
      ? calculated.glide_polar_task : settings.polar.glide_polar_task;

    const std::pair<const char *, const GlidePolar *> glides[] = {
      {N_("Alt. diff. MC 0"), &mc0},
      {N_("Alt. diff. Safety MC"), &safety_polar},
      {N_("Alt. diff. Task MC"), &task_polar},
    };
    for (const auto &[caption, polar] : glides) {
      const GlideResult r = MacCreadySolve(task.glide, *polar, state);
      switch (r.validity) {
      case GlideResult::Validity::Valid:
        FormatRelativeUserAltitude(task.glide.predict_wind_drift
                                   ? r.altitude_difference
                                   : r.pure_glide_altitude_difference,
                                   buffer);
        break;
      case GlideResult::Validity::WindTooStrong:
      case GlideResult::Validity::MacCreadyTooLow:
        snprintf(buffer, sizeof(buffer), "%s", TranslateText("Too much wind"));
        break;
      case GlideResult::Validity::NotSolved:
        snprintf(buffer, sizeof(buffer), "%s", TranslateText("No solution"));
        break;
      }
      rows.emplace_back(TranslateText(caption), buffer);
    }
  }

  const double height = basic.nav_altitude - (w.elevation + safety);
  if (height > 0) {
    const double ratio = vector.distance / height;
    if (ratio > 0 && ratio < AbstractTask::kMaxGlideRatio) {
      snprintf(buffer, sizeof(buffer), "%.1f", ratio);
      rows.emplace_back(TranslateText("Required glide ratio"), buffer);
    }
  }
  return rows;
}

void
WaypointInfoWidget::Prepare(ContainerWindow &, const PixelRect &)
{
  const UIBlackboard &blackboard = GetUIBlackboard();
  for (const auto &[caption, text] :
         MakeWaypointInfoRows(*waypoint, blackboard.Basic(), blackboard.Calculated(),
                              blackboard.GetComputerSettings())) {
    if (caption.empty())
      AddMultiLine(text.c_str());
    else
      AddReadOnly(caption.c_str(), nullptr, text.c_str());
  }
}
