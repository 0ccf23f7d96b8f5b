#include "FlightStatistics.hpp"

#include <algorithm>

void
FlightStatistics::Reset() noexcept
{
  const std::lock_guard lock{mutex};
  thermal_average.Reset();
  altitude.Reset();
  altitude_base.Reset();
  altitude_ceiling.Reset();
  task_speed.Reset();
  altitude_terrain.Reset();
  vario_circling_histogram.Reset(-VARIO_RANGE, VARIO_RANGE);
  vario_cruise_histogram.Reset(-VARIO_RANGE, VARIO_RANGE);
}

void
FlightStatistics::ClearHistograms() noexcept
{
  const std::lock_guard lock{mutex};
  vario_circling_histogram.Clear();
  vario_cruise_histogram.Clear();
}

void
FlightStatistics::AddAltitude(double t, double h, bool final_glide) noexcept
{
  const std::lock_guard lock{mutex};
  const double x = Hours(t);
  altitude.Update(x, h);

  if (!altitude_ceiling.GetSlots().empty() &&
      h > altitude_ceiling.GetLastSlot().y)
    altitude_ceiling.AddHullPoint(x, h, 1);

  if (!altitude_base.GetSlots().empty() &&
      h < altitude_base.GetLastSlot().y && !final_glide)
    altitude_base.AddHullPoint(x, h, -1);
}

void
FlightStatistics::AddAltitudeTerrain(double t, double h) noexcept
{
  const std::lock_guard lock{mutex};
  altitude_terrain.Update(Hours(t), h);
}

void
FlightStatistics::AddTaskSpeed(double t, double speed) noexcept
{
  const std::lock_guard lock{mutex};
  task_speed.Update(Hours(t), speed);
}

void
FlightStatistics::AddThermalAverage(double start, double lift,
                                    double duration) noexcept
{
  const std::lock_guard lock{mutex};
  thermal_average.Update(Hours(start), lift, Hours(duration));
}

void
FlightStatistics::AddClimbCeiling(double t, double h) noexcept
{
  const std::lock_guard lock{mutex};
  altitude_ceiling.AddHullPoint(Hours(t), h, 1);
}

void
FlightStatistics::AddClimbBase(double t, double h) noexcept
{
  const std::lock_guard lock{mutex};
  if (altitude_ceiling.GetCount() > 1)
    altitude_base.AddHullPoint(Hours(t), h, -1);
}

void
FlightStatistics::AddClimbRate(double vario, bool circling) noexcept
{
  const std::lock_guard lock{mutex};
  (circling ? vario_circling_histogram : vario_cruise_histogram).Add(vario);
}

double
FlightStatistics::GetMinWorkingHeight() const noexcept
{
  const std::lock_guard lock{mutex};
  if (altitude_base.IsEmpty())
    return 0;
  return std::max(altitude_base.GetMeanY() -
                  altitude_base.GetStandardDeviationY(),
                  altitude_base.GetMinY());
}

double
FlightStatistics::GetMaxWorkingHeight() const noexcept
{
  const std::lock_guard lock{mutex};
  if (altitude_ceiling.IsEmpty())
    return 0;
  double ceiling = std::min(altitude_ceiling.GetMeanY() +
                            altitude_ceiling.GetStandardDeviationY(),
                            altitude_ceiling.GetMaxY());
  if (!altitude.IsEmpty())
    ceiling = std::max(ceiling, altitude.GetMaxY());
  return ceiling;
}

double
FlightStatistics::GetVarioScalePositive() const noexcept
{
  const std::lock_guard lock{mutex};
  return std::max(vario_circling_histogram.Quantile(0.9),
                  vario_cruise_histogram.Quantile(0.9));
}

double
FlightStatistics::GetVarioScaleNegative() const noexcept
{
  const std::lock_guard lock{mutex};
  return std::min(vario_circling_histogram.Quantile(0.1),
                  vario_cruise_histogram.Quantile(0.1));
}
