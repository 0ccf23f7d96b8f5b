#include "WindHistory.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"

#include <algorithm>
#include <cmath>

SpeedVector
WindMeasurement::GetVector() const noexcept
{
  return SpeedVector(Angle::Radians(std::atan2(east, north)).AsBearing(),
                     std::hypot(east, north));
}

void
WindHistory::AddMeasurement(const MoreData &basic, SpeedVector wind,
                            unsigned quality) noexcept
{
  updated = true;
  Insert({wind.norm * wind.bearing.sin(), wind.norm * wind.bearing.cos(),
          basic.time, basic.nav_altitude, quality});
  last_measurement_clock = basic.clock;
}

void
WindHistory::RefreshEstimate(const MoreData &basic,
                             DerivedInfo &calculated) noexcept
{
  if (!updated && std::fabs(basic.nav_altitude - last_altitude) <= 100)
    return;

  if (const auto wind = WindAt(basic.time, basic.nav_altitude);
      wind && wind->norm < 30) {
    calculated.estimated_wind = *wind;
    calculated.estimated_wind_available.Update(last_measurement_clock);
  }

  updated = false;
  last_altitude = basic.nav_altitude;
}

void
WindHistory::Insert(const WindMeasurement &m) noexcept
{
  if (list.size() < MAX) {
    list.push_back(m);
    return;
  }

  /* the oldest of the poorest goes; among equals the later one */
  std::size_t worst = 0;
  long worst_score = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const long score = long(3600 - 600. * list[i].quality + (m.time - list[i].time));
    if (i == 0 || score >= worst_score) {
      worst = i;
      worst_score = score;
    }
  }
  list[worst] = m;
}

std::optional<SpeedVector>
WindHistory::WindAt(double time, double altitude) const noexcept
{
  double east = 0, north = 0;
  double total = 0;
  double youngest_age = -1;

  for (const auto &m : list) {
    if (m.time > time)
      continue;
    double age = time - m.time;
    if (age >= 3600)
      continue;
    const double dh = std::fabs(m.altitude - altitude);
    if (dh >= 1000)
      continue;

    /* entries are not sorted by time: an older one counts no older
       than one already taken */
    if (youngest_age >= 0 && age > youngest_age)
      age = youngest_age;
    else
      youngest_age = age;

    const double d = age / 3600, h = dh / 1000;
    const double time_weight =
      std::round(200 * (1 - d) * 0.0025 / (d * d + 0.0025));
    const double altitude_weight = std::round(100 * (2 / (h * h + 1) - 1));
    const double w = time_weight * (20. * std::min(m.quality, 5u)) * altitude_weight;

    east += w * m.east;
    north += w * m.north;
    total += w;
  }

  if (!(total > 0))
    return std::nullopt;

  const WindMeasurement result{east / total, north / total, time, altitude, 0};
  return result.GetVector();
}
