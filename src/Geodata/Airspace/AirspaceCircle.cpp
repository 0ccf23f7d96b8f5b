#include "AirspaceCircle.hpp"
#include "AirspaceIntersectSort.hpp"
#include "GreatCircle.hpp"
#include "Foundation/Geo/FlatProjection.hpp"
#include "Foundation/Geo/Geodesy.hpp"

#include <cmath>

AirspaceCircle::AirspaceCircle(const GeoPoint &_center, double _radius)
  :AbstractAirspace(AirspaceShape::CIRCLE, 1),
   center(_center), radius(_radius)
{
  /* a polygon that encloses the circle: its corners lie outside */
  constexpr unsigned N = 12;
  border.reserve(N + 1);
  const GeodesicFrom from(center);
  for (unsigned k = 0; k <= N; ++k)
    border.emplace_back(from.Destination(Angle::Radians(k * Angle::kPi / 6),
                                         1.1 * radius));
}

bool
AirspaceCircle::Inside(const GeoPoint &location) const noexcept
{
  return center.Distance(location) <= radius;
}

AirspaceIntersectionVector
AirspaceCircle::Intersects(const GeoPoint &start, const GeoPoint &end,
                           const FlatProjection &projection) const
{
  const FlatPoint c = projection.ProjectDouble(center);
  const FlatPoint s = projection.ProjectDouble(start);
  const FlatPoint e = projection.ProjectDouble(end);
  const double r = radius * FlatProjection::kUnitsPerMetre;

  const FlatPoint d = e - s;
  const double L = d.x * d.x + d.y * d.y;
  if (L <= 0)
    return {};

  /* the infinite line s + t·d against the circle */
  const FlatPoint f = s - c;
  const double b = f.x * d.x + f.y * d.y;
  const double cc = f.x * f.x + f.y * f.y - r * r;
  const double discriminant = b * b - L * cc;
  if (discriminant < 0)
    return {};

  const double root = std::sqrt(discriminant);
  const FlatPoint p1 = s + d * ((-b - root) / L);
  const FlatPoint p2 = s + d * ((-b + root) / L);
  const bool two = !(p1 == p2);

  const auto along = [&s, &d](FlatPoint p) {
    return (p.x - s.x) * d.x + (p.y - s.y) * d.y;
  };
  const double t1 = along(p1), t2 = two ? along(p2) : t1;

  /* both crossings at or beyond the end: the segment stops short */
  if (t1 >= L && t2 >= L)
    return {};

  AirspaceIntersectSort sort(start, *this);
  const auto add = [&](FlatPoint p, double t) {
    if (t >= -1e-9 * L)
      sort.Add(std::max(t / L, 0.), projection.UnprojectDouble(p));
  };

  add(p1, t1);
  if (two)
    add(p2, t2);

  return sort.All();
}

GeoPoint
AirspaceCircle::ClosestPoint(const GeoPoint &location,
                             const FlatProjection &) const noexcept
{
  if (Inside(location))
    return location;

  return GreatCircleIntermediate(center, location, radius);
}

double
AirspaceCircle::DistanceToBorder(const GeoPoint &location,
                                 const FlatProjection &) const noexcept
{
  return std::fabs(center.Distance(location) - radius);
}
