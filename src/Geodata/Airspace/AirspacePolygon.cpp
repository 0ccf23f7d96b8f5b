#include "AirspacePolygon.hpp"
#include "AirspaceIntersectSort.hpp"
#include "Foundation/Geo/FlatProjection.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

AirspacePolygon::AirspacePolygon(std::span<const GeoPoint> points)
  :AbstractAirspace(AirspaceShape::POLYGON, 2)
{
  border.reserve(points.size() + 1);
  for (const GeoPoint &p : points)
    border.emplace_back(p);

  if (!points.empty() && !(points.front() == points.back()))
    border.emplace_back(points.front());
}

GeoPoint
AirspacePolygon::GetReferenceLocation() const noexcept
{
  return border.front().GetLocation();
}

GeoPoint
AirspacePolygon::GetCenter() const noexcept
{
  /* the closing point counts too, so the first point weighs twice */
  double longitude = 0, latitude = 0;
  for (const auto &p : border) {
    longitude += p.GetLocation().longitude.Radians();
    latitude += p.GetLocation().latitude.Radians();
  }

  const double n = double(border.size());
  return GeoPoint(Angle::Radians(longitude / n), Angle::Radians(latitude / n));
}

bool
AirspacePolygon::Inside(const GeoPoint &location) const noexcept
{
  return border.IsInside(location);
}

namespace {

/** Is @p p on the edge a-b (ends included)? */
bool
IsOnEdge(FlatGeoPoint p, FlatGeoPoint a, FlatGeoPoint b) noexcept
{
  const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
  const int64_t px = int64_t(p.x) - a.x, py = int64_t(p.y) - a.y;
  if (px * ey - py * ex != 0)
    return false;

  const int64_t qx = int64_t(p.x) - b.x, qy = int64_t(p.y) - b.y;
  return px * ex + py * ey >= 0 && -(qx * ex + qy * ey) >= 0;
}

} // namespace

AirspaceIntersectionVector
AirspacePolygon::Intersects(const GeoPoint &start, const GeoPoint &end,
                            const FlatProjection &projection) const
{
  const FlatGeoPoint s = projection.ProjectInteger(start);
  const FlatGeoPoint e = projection.ProjectInteger(end);
  const int64_t dx = int64_t(e.x) - s.x, dy = int64_t(e.y) - s.y;

  const bool start_inside = Inside(start);
  bool start_on_edge = false;

  AirspaceIntersectSort sort(start, *this);

  for (std::size_t i = 0; i + 1 < border.size(); ++i) {
    const FlatGeoPoint a = border[i].GetFlatLocation();
    const FlatGeoPoint b = border[i + 1].GetFlatLocation();

    if (!start_inside && !start_on_edge && IsOnEdge(s, a, b)) {
      start_on_edge = true;
      sort.Add(0, start);
    }

    const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
    int64_t denominator = dx * ey - dy * ex;
    if (denominator == 0)
      /* parallel */
      continue;

    const int64_t ax = int64_t(a.x) - s.x, ay = int64_t(a.y) - s.y;
    /* s + u·d = a + v·e, u and v as fractions of the denominator */
    int64_t u_numerator = ax * ey - ay * ex;
    int64_t v_numerator = ax * dy - ay * dx;
    if (denominator < 0) {
      denominator = -denominator;
      u_numerator = -u_numerator;
      v_numerator = -v_numerator;
    }

    /* strictly between the segment's ends, anywhere on the edge */
    if (u_numerator <= 0 || u_numerator >= denominator ||
        v_numerator < 0 || v_numerator > denominator)
      continue;

    const double u = double(u_numerator) / double(denominator);
    const FlatGeoPoint p(s.x + int32_t(std::lround(u * double(dx))),
                         s.y + int32_t(std::lround(u * double(dy))));
    sort.Add(u, projection.Unproject(p));
  }

  return sort.All();
}

GeoPoint
AirspacePolygon::ClosestPoint(const GeoPoint &location,
                              const FlatProjection &projection) const noexcept
{
  if (border.empty())
    return location;
  if (border.size() == 1)
    return border.front().GetLocation();

  const FlatGeoPoint p = projection.ProjectInteger(location);

  FlatGeoPoint best = border.front().GetFlatLocation();
  uint64_t best_distance = std::numeric_limits<uint64_t>::max();

  for (std::size_t i = 0; i < border.size(); ++i) {
    const FlatGeoPoint a = border[i].GetFlatLocation();
    const FlatGeoPoint b = border[(i + 1) % border.size()].GetFlatLocation();

    const int64_t ex = int64_t(b.x) - a.x, ey = int64_t(b.y) - a.y;
    const int64_t length_squared = ex * ex + ey * ey;

    FlatGeoPoint candidate = a;
    if (length_squared > 0) {
      const double u = double((int64_t(p.x) - a.x) * ex +
                              (int64_t(p.y) - a.y) * ey) / double(length_squared);
      if (u >= 1)
        candidate = b;
      else if (u > 0)
        candidate = FlatGeoPoint(a.x + int32_t(std::lround(double(ex) * u)),
                                 a.y + int32_t(std::lround(double(ey) * u)));
    }

    const uint64_t d = candidate.DistanceSquared(p);
    if (d < best_distance) {
      best_distance = d;
      best = candidate;
    }
  }

  return projection.Unproject(best);
}

double
AirspacePolygon::DistanceToBorder(const GeoPoint &location,
                                  const FlatProjection &projection) const noexcept
{
  return location.EllipsoidDistance(ClosestPoint(location, projection));
}
