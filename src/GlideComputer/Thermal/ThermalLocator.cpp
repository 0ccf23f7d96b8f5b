#include "ThermalLocator.hpp"
#include "FlightData/ThermalLocatorInfo.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <algorithm>
#include <cmath>

namespace {

struct DecayTable {
  std::array<double, 60> values;

  DecayTable() noexcept {
    for (unsigned i = 0; i < values.size(); ++i)
      values[i] = std::exp(-std::pow(double(i), 1.5) / 300);
  }

  double operator()(double age) const noexcept {
    const unsigned i = unsigned(age);
    return i < values.size() ? values[i] : 0;
  }
};

const DecayTable decay;

} // namespace

void
ThermalLocator::Process(bool circling, double time, const GeoPoint &location,
                        double netto, SpeedVector wind,
                        ThermalLocatorInfo &output) noexcept
{
  /* the last estimate stays: the thermal source of the climb that just
     ended is found from it */
  if (!circling) {
    Reset();
    return;
  }

  Point &p = points[head];
  p.location = location;
  p.time = time;
  p.w = std::max(netto, -0.1);
  head = (head + 1) % MAX_POINTS;
  if (count < MAX_POINTS)
    ++count;

  output.estimate_valid = false;
  if (count <= 4)
    return;

  /* where the air moves in one second, as a difference of angles */
  const GeoPoint upwind = FindLatitudeLongitude(location, wind.bearing, wind.norm);
  GeoPoint drift = location - upwind;

  const FlatProjection projection(location);

  FlatPoint sum_decay{0, 0};
  double total_decay = 0;
  for (unsigned i = 0; i < count; ++i) {
    Point &q = points[i];
    const double dt = time - q.time;
    const GeoPoint moved = q.location + drift * dt;
    q.position = projection.ProjectDouble(moved);
    const double d = decay(std::fabs(dt));
    q.weight_lift = q.w * d;
    q.weight_decay = d;
    sum_decay.x += d * q.position.x;
    sum_decay.y += d * q.position.y;
    total_decay += d;
  }

  if (!(total_decay > 0))
    return;

  const FlatPoint c{sum_decay.x / total_decay, sum_decay.y / total_decay};
  double total_lift = 0;
  FlatPoint offset{0, 0};
  for (unsigned i = 0; i < count; ++i) {
    const Point &q = points[i];
    offset.x += q.weight_lift * (q.position.x - c.x);
    offset.y += q.weight_lift * (q.position.y - c.y);
    total_lift += q.weight_lift;
  }

  if (!(total_lift > 0))
    return;

  output.estimate_location = projection.UnprojectDouble(
    FlatPoint{c.x + offset.x / total_lift, c.y + offset.y / total_lift});
  output.estimate_valid = true;
}
