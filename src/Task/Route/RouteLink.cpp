#include "Task/Route/RouteLink.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <cmath>
#include <numbers>

unsigned
RouteLink::PolarIndex(double dx, double dy) noexcept
{
  double beta = std::atan2(dx, dy);
  if (beta < 0)
    beta += 2 * std::numbers::pi;
  const double f = (1.25 - beta / (2 * std::numbers::pi)) * 49 + 0.5;
  return unsigned(f) % 49;
}

void
RouteLink::CalcSpeedups(const FlatProjection &projection) noexcept
{
  const double dx = double(first.x) - second.x;
  const double dy = double(first.y) - second.y;
  if (dx == 0 && dy == 0) {
    d = 0;
    inv_d = 0;
    polar_index = 0;
    return;
  }

  d = std::hypot(dx, dy) * projection.GetApproximateScale();
  inv_d = d > 0 ? 1. / d : 0.;
  polar_index = PolarIndex(dx, dy);
}
