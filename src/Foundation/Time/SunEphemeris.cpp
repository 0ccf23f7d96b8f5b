#include "SunEphemeris.hpp"
#include "BrokenDateTime.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cmath>

namespace SunEphemeris {

namespace {

constexpr double sunrise_depression = 0.014515321612419507;
constexpr double twilight_depression = 0.10471975511965978;
constexpr double radians_to_hours = 3.8197186342052367;
constexpr double polar_night_limit = 1.57078323683061;

struct SunPosition {
  Angle mean_longitude;
  Angle right_ascension;
  Angle declination;
};

/** Days since 2000-01-01 12:00 UTC; of the time only the whole hour counts. */
double
GetDayNumber(const BrokenDateTime &dt) noexcept
{
  const long y = dt.year, m = dt.month, d = dt.day;
  const long whole_days = 367 * y - 7 * (y + (m + 9) / 12) / 4 + 275 * m / 9 + d;
  return double(whole_days) - 730531.5 + (dt.hour % 24) / 24.;
}

SunPosition
GetPosition(double d) noexcept
{
  SunPosition p;
  p.mean_longitude = Angle::Degrees(280.461 + 0.9856474 * d).AsBearing();

  const Angle g = Angle::Degrees(357.528 + 0.9856003 * d).AsBearing();
  const Angle lambda = (p.mean_longitude +
                        Angle::Degrees(1.915 * g.sin() +
                                       0.020 * (g * 2).sin())).AsBearing();

  const Angle obliquity = Angle::Degrees(23.439 - 4e-7 * d);
  p.right_ascension = Angle::FromXY(lambda.cos(),
                                    obliquity.cos() * lambda.sin());
  p.declination = Angle::asin(obliquity.sin() * lambda.sin());
  return p;
}

Angle
GetAzimuth(const GeoPoint &location, const BrokenDateTime &dt,
           RoughTimeDelta utc_offset, Angle declination) noexcept
{
  const double clock_hours = (dt.hour * 3600. + dt.minute * 60. + dt.second) / 3600.;
  const Angle h = Angle::Degrees(15 * (clock_hours + utc_offset.count() / 60. - 12));
  const Angle phi = location.latitude;

  return Angle::Radians(-std::atan2(h.sin() * declination.cos(),
                                    phi.cos() * declination.sin() -
                                    phi.sin() * declination.cos() * h.cos()));
}

} // namespace

Result
CalcSunTimes(const GeoPoint &location, const BrokenDateTime &date_time,
             RoughTimeDelta utc_offset) noexcept
{
  const double d = GetDayNumber(date_time);
  const SunPosition p = GetPosition(d);

  /* equation of time as an angle */
  double e = (p.mean_longitude - p.right_ascension).Radians();
  if (p.mean_longitude.Radians() < Angle::kPi)
    e += Angle::kFullTurn;

  const double tan_phi = location.latitude.tan();
  const bool north = location.latitude.Radians() >= 0;
  const double depression = north ? sunrise_depression : -sunrise_depression;
  const double twilight = north ? twilight_depression : -twilight_depression;
  const double delta = p.declination.Radians();

  /* not a number where the sun neither rises nor sets */
  const double half_day_angle = std::asin(tan_phi * std::tan(delta + depression));
  const double half_day = radians_to_hours * (Angle::kQuarterTurn + half_day_angle);

  Result result;
  result.day_length = half_day_angle < -polar_night_limit ? 0 : 2 * half_day;

  double t = utc_offset.count() / 60.
    - 3.8197186342066667 * location.longitude.Radians()
    + (1 - e * 0.15915494309188485) * 24 - half_day;
  t = t > 12 ? t - 12 : t + 12;

  result.time_of_sunrise = t;
  result.time_of_noon = t + half_day;
  result.time_of_sunset = t + result.day_length;

  const double twilight_angle = std::asin(tan_phi * std::tan(delta + twilight));
  const double k = radians_to_hours * (twilight_angle - half_day_angle);
  result.morning_twilight = t - k;
  result.evening_twilight = result.time_of_sunset + k;

  result.azimuth = GetAzimuth(location, date_time, utc_offset, p.declination);
  return result;
}

Angle
CalcAzimuth(const GeoPoint &location, const BrokenDateTime &date_time,
            RoughTimeDelta utc_offset) noexcept
{
  const SunPosition p = GetPosition(GetDayNumber(date_time));
  return GetAzimuth(location, date_time, utc_offset, p.declination);
}

} // namespace SunEphemeris
