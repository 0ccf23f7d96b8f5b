#include "LogbookRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "GlideComputer/FlightPhaseDetector.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/IO/FileLineReader.hpp"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <cstring>

#include <fmt/format.h>

/* the IGC header */

static std::string
HeaderValue(std::string_view line)
{
  const auto colon = line.find(':');
  std::string_view value = colon != line.npos ? line.substr(colon + 1)
    : (line.size() > 5 ? line.substr(5) : std::string_view{});

  while (!value.empty() && (value.back() == ' ' || value.back() == '\r' ||
                            value.back() == '\n' || value.back() == '\t'))
    value.remove_suffix(1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
    value.remove_prefix(1);

  static constexpr const char *empty_words[] = {
    "undefined", "not set", "none", "unknown", "n/a", "-",
  };
  for (const char *w : empty_words)
    if (value.size() == strlen(w) && strncasecmp(value.data(), w, value.size()) == 0)
      return {};

  return std::string{value};
}

IgcHeaderSummary
ReadIgcHeader(Path path) noexcept
{
  IgcHeaderSummary h;
  try {
    FileLineReaderA reader{path};
    while (const char *p = reader.ReadLine()) {
      const std::string_view line = p;
      if (line.starts_with('B'))
        break;

      if (line.starts_with('A') && line.size() > 3) {
        h.manufacturer = line.substr(1, 3);
        std::string_view serial = line.substr(4, 3);
        while (!serial.empty() && (serial.back() == ' ' || serial.back() == '\r'))
          serial.remove_suffix(1);
        h.serial = serial;
      } else if (line.starts_with("HFPLT"))
        h.pilot = HeaderValue(line);
      else if (line.starts_with("HFCM2"))
        h.copilot = HeaderValue(line);
      else if (line.starts_with("HFGTY"))
        h.glider_type = HeaderValue(line);
      else if (line.starts_with("HFGID"))
        h.glider_id = HeaderValue(line);
      else if (line.starts_with("HFCID"))
        h.competition_id = HeaderValue(line);
      else if (line.starts_with("HFFTY"))
        h.recorder_type = HeaderValue(line);
    }
  } catch (...) {
    return {};
  }
  return h;
}

/* places */

static bool
IsLandingField(const Waypoint &w) noexcept
{
  return w.IsLandable() && w.flags.turn_point;
}

std::string
GetPlaceName(const Waypoints *waypoints, const GeoPoint &location,
             CoordinateFormat format)
{
  if (!location.IsValid())
    return {};

  if (waypoints != nullptr) {
    if (auto w = waypoints->GetNearestIf(location, 3000, [](const Waypoint &w) {
          return IsLandingField(w);
        }))
      return w->name;

    if (auto w = waypoints->GetNearestIf(location, 1000, [](const Waypoint &w) {
          return w.flags.turn_point;
        }))
      return w->name;
  }

  char buffer[33];
  if (FormatGeoPoint(location, buffer, sizeof(buffer), format) == nullptr)
    return {};
  return buffer;
}

std::optional<double>
GetFieldElevation(const Waypoints *waypoints, const GeoPoint &location) noexcept
{
  if (waypoints == nullptr || !location.IsValid())
    return std::nullopt;

  auto w = waypoints->GetNearestIf(location, 3000, [](const Waypoint &w) {
    return IsLandingField(w) && w.HasElevation();
  });
  if (w == nullptr)
    return std::nullopt;
  return w->elevation;
}

/* the recorder */

BrokenDateTime
LogbookRecorder::ToDateTime(const MoreData &basic, double t) noexcept
{
  if (t < 0)
    return basic.date_time_utc;
  return basic.date_time_utc.AddSeconds(-std::int64_t(basic.time - t));
}

static bool
IsPlausibleDate(const BrokenDate &d) noexcept
{
  return d.IsPlausible();
}

void
LogbookRecorder::OnFix(const MoreData &basic, const DerivedInfo &calculated)
{
  const FlyingState &flight = calculated.flight;

  if (flight.on_ground)
    seen_on_ground = true;
  if (!flight.flying && still_since < 0 && basic.time_available &&
      basic.location_available)
    still_since = basic.time;

  if (basic.engine_noise_level_available) {
    if (basic.engine_noise_level <= 500)
      loud_since = -1;
    else if (loud_since < 0)
      loud_since = basic.time;
  }

  if (!basic.time_available || !IsPlausibleDate(basic.date_time_utc))
    return;

  if (!open) {
    if (!flight.flying || flight.on_ground)
      return;
    StartFlight(basic, calculated);
  }

  if (!landed) {
    if (flight.flying) {
      UpdateFlight(basic, calculated);
      return;
    }
    if (flight.landing_time < 0)
      return;
    NoteLanding(basic, calculated);
  }

  if (calculated.flight_score.final || basic.time >= landing_noted_at + 120 ||
      basic.time < landing_noted_at)
    Emit(calculated);
}

bool
LogbookRecorder::TakeoffSeenFromGround(const MoreData &basic,
                                       const DerivedInfo &calculated)
{
  if (calculated.altitude_agl_valid)
    return calculated.altitude_agl < 150;

  const auto elevation = handler.GetFieldElevation(calculated.flight.takeoff_location);
  if (elevation && (basic.baro_altitude_available ||
                    basic.pressure_altitude_available ||
                    basic.gps_altitude_available))
    return TakeoffNavAltitude(basic, calculated.flight) - *elevation < 150;

  return false;
}

void
LogbookRecorder::StartFlight(const MoreData &basic, const DerivedInfo &calculated)
{
  const FlyingState &flight = calculated.flight;

  entry = LogbookEntry{};
  entry.takeoff = ToDateTime(basic, flight.takeoff_time);

  /* a fix well before the take-off time: the program ran on the ground.
     Started in the air, the flying state dates the take-off back to its
     first moving fix, the second one. */
  const bool before_takeoff = still_since >= 0 &&
    still_since < flight.takeoff_time - 30;
  if (seen_on_ground || before_takeoff ||
      TakeoffSeenFromGround(basic, calculated)) {
    began_in_flight = false;
    entry.takeoff_place = handler.GetPlaceName(flight.takeoff_location);
  } else {
    began_in_flight = true;
    entry.remark = "recording began in flight";
  }

  handler.FillCrew(entry);

  takeoff_time = flight.takeoff_time;
  takeoff_altitude = TakeoffNavAltitude(basic, flight);
  self_launch = launch_checked = winch_climb = seen_on_ground = false;
  still_since = -1;
  open = true;
  landed = false;
}

void
LogbookRecorder::UpdateFlight(const MoreData &basic, const DerivedInfo &calculated)
{
  if (basic.HasAltitude())
    entry.max_altitude = std::max(entry.max_altitude,
                                  std::int32_t(std::lround(basic.nav_altitude)));

  if (entry.log_file.empty()) {
    entry.log_file = handler.GetLogFile();
    const auto dot = entry.log_file.rfind('.');
    entry.file_type.clear();
    if (dot != std::string::npos)
      for (char ch : entry.log_file.substr(dot + 1))
        entry.file_type.push_back(ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch);
    if (!entry.log_file.empty())
      handler.FillRecorder(entry);
  }

  const double release = calculated.flight_score.release_time;
  entry.release = release >= 0 ? ToDateTime(basic, release)
    : BrokenDateTime::Invalid();

  if (loud_since >= 0 && takeoff_time >= 0 &&
      loud_since < takeoff_time + 180 && basic.time >= loud_since + 180)
    self_launch = true;

  if (!launch_checked && takeoff_time >= 0 && basic.HasAltitude() &&
      basic.time >= takeoff_time + 60) {
    launch_checked = true;
    winch_climb = basic.nav_altitude >= takeoff_altitude + 250;
  }
}

void
LogbookRecorder::NoteLanding(const MoreData &basic, const DerivedInfo &calculated)
{
  entry.landing = ToDateTime(basic, calculated.flight.landing_time);
  entry.landing_place = handler.GetPlaceName(calculated.flight.landing_location);
  ClassifyLaunch(calculated);
  landed = true;
  landing_noted_at = basic.time;
}

void
LogbookRecorder::ClassifyLaunch(const DerivedInfo &calculated) noexcept
{
  if (began_in_flight)
    return;

  if (winch_climb)
    entry.launch = LaunchType::WINCH;
  else if (self_launch)
    entry.launch = LaunchType::SELF_LAUNCH;
  else if (calculated.flight.release_time >= 0)
    entry.launch = LaunchType::AEROTOW;
}

void
LogbookRecorder::Emit(const DerivedInfo &calculated)
{
  const FlightScore &score = calculated.flight_score;
  entry.free_distance = score.free.distance;
  entry.free_speed = score.free.time > 0
    ? score.free.distance / score.free.time * 3.6 : 0;
  entry.dmst_distance = score.dmst.distance;
  entry.dmst_points = score.dmst.score;
  entry.dmst_shape = score.dmst_shape;

  if (score.parts > 1)
    entry.AppendRemark(fmt::format("{} engine runs in flight, best of {} parts scored",
                                   score.parts - 1, score.parts));

  open = landed = false;
  handler.OnFlight(entry);
}

void
LogbookRecorder::Finish(const MoreData &basic, const DerivedInfo &calculated,
                        const std::optional<RestPoint> &rest)
{
  if (!open)
    return;

  if (!landed) {
    if (basic.ground_speed_available && basic.ground_speed > 15) {
      entry.landing = basic.date_time_utc;
      entry.AppendRemark("recording ended in flight");
    } else {
      entry.landing = rest ? rest->time : basic.date_time_utc;
      entry.landing_place = handler.GetPlaceName(rest ? rest->location
                                                 : basic.location);
    }
    ClassifyLaunch(calculated);
  }

  Emit(calculated);
}
