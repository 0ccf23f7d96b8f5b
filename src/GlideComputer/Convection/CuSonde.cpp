#include "CuSonde.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <algorithm>
#include <cmath>

void
CuSonde::Level::UpdateTemperature(double humidity, bool humidity_valid,
                                  double temperature) noexcept
{
  if (humidity_valid && humidity > 0 && humidity <= 100) {
    const double a = (temperature - 273.15) * 7.5 / (temperature - 35.85) +
      std::log10(humidity);
    const double d = (a - 2) * 237.3 / (9.5 - a) + 273.15;
    dewpoint = has_dewpoint ? (dewpoint + d) / 2 : d;
    has_dewpoint = true;
  }

  air_temperature = has_air_temperature
    ? (air_temperature + temperature) / 2
    : temperature;
  has_air_temperature = true;
}

void
CuSonde::Level::UpdateThermalIndex(double h, double max_ground) noexcept
{
  dry_temperature = max_ground + DALR * h;
  thermal_index = air_temperature - dry_temperature;
}

void
CuSonde::Reset() noexcept
{
  max_ground_temperature = 298.15;
  thermal_height = cloud_base = 0;
  last_level = 0;
  ground_height = 0;
  has_ground_height = false;
  for (auto &l : levels)
    l.Reset();
}

void
CuSonde::Update(const MoreData &basic, const DerivedInfo &calculated,
                const ComputerSettings &settings) noexcept
{
  SetForecastTemperature(settings.forecast_temperature);
  UpdateMeasurements(basic, calculated);
}

void
CuSonde::SetForecastTemperature(double t) noexcept
{
  if (t == max_ground_temperature)
    return;

  max_ground_temperature = t;
  thermal_height = cloud_base = -1;

  unsigned top = 0;
  for (unsigned i = 0; i < NUM_LEVELS; ++i) {
    Level &l = levels[i];
    l.UpdateThermalIndex(i * LEVEL_HEIGHT - ground_height, t);
    if (l.has_air_temperature)
      top = i;
    else if (top > 0)
      break;
  }

  for (unsigned i = 0; i <= top; ++i) {
    FindThermalHeight(i);
    FindCloudBase(i);
  }
}

void
CuSonde::UpdateMeasurements(const MoreData &basic,
                            const DerivedInfo &calculated) noexcept
{
  if (!calculated.flight.flying || !basic.temperature_available)
    return;

  const auto altitude = basic.GetAnyAltitude();
  if (!altitude)
    return;

  const unsigned b = unsigned(std::max(*altitude, 0.)) / unsigned(LEVEL_HEIGHT);
  if (b >= NUM_LEVELS)
    return;

  if (b == last_level + 1 || b + 1 == last_level) {
    if (!has_ground_height) {
      if (calculated.terrain_valid) {
        ground_height = calculated.terrain_altitude;
        has_ground_height = true;
      } else if (calculated.flight.takeoff_time >= 0) {
        ground_height = calculated.flight.takeoff_altitude;
        has_ground_height = true;
      }
    }

    const bool climbing = b > last_level;
    const unsigned updated = climbing ? b : b + 1;
    const unsigned start = climbing ? b - 1 : b;

    if (updated < NUM_LEVELS) {
      Level &l = levels[updated];
      l.UpdateTemperature(basic.humidity, bool(basic.humidity_available),
                          basic.temperature);
      l.UpdateThermalIndex(updated * LEVEL_HEIGHT - ground_height,
                           max_ground_temperature);
    }

    FindThermalHeight(start);
    FindCloudBase(start);
  }

  last_level = b;
}

void
CuSonde::FindThermalHeight(unsigned i) noexcept
{
  if (i + 1 >= NUM_LEVELS)
    return;

  Level &l = levels[i];
  const Level &above = levels[i + 1];
  if (!l.has_air_temperature || !above.has_air_temperature)
    return;

  l.thermal_height = -1;
  const double d = above.thermal_index - l.thermal_index;
  if (std::fabs(d) < 0.001)
    return;

  const double f = (TITHRESHOLD - l.thermal_index) / d;
  const bool extrapolate = f > 1 && i + 2 < NUM_LEVELS &&
    !levels[i + 2].has_air_temperature;
  if ((f > 0 && f <= 1) || extrapolate) {
    l.thermal_height = (i + f) * LEVEL_HEIGHT;
    thermal_height = l.thermal_height;
  }
}

void
CuSonde::FindCloudBase(unsigned i) noexcept
{
  if (i + 1 >= NUM_LEVELS)
    return;

  Level &l = levels[i];
  const Level &above = levels[i + 1];
  if (!l.has_dewpoint || !above.has_dewpoint)
    return;

  l.cloud_base = -1;
  const double s0 = l.dewpoint - l.dry_temperature;
  const double s1 = above.dewpoint - above.dry_temperature;
  const double e = s0 - s1;
  if (std::fabs(e) < 0.001)
    return;

  const double f = s0 / e;
  const bool extrapolate = f > 1 && i + 2 < NUM_LEVELS &&
    !levels[i + 2].has_dewpoint;
  if ((f > 0 && f <= 1) || extrapolate) {
    l.cloud_base = (i + f) * LEVEL_HEIGHT;
    cloud_base = l.cloud_base;
  }
}
