#include "MovingMap/Overlay/GeoQuadrilateral.hpp"

#include <algorithm>
#include <cmath>

GeoBounds
GeoQuadrilateral::GetBounds() const noexcept
{
  GeoBounds b = GeoBounds::Invalid();
  for (const GeoPoint &p : {top_left, top_right, bottom_left, bottom_right})
    b.Extend(GeoPoint(p.longitude.AsDelta(),
                      Angle::Radians(std::clamp(p.latitude.Radians(),
                                                -1.5707963268,
                                                1.5707963268))));
  return b;
}

bool
BoundsOverlap(const GeoBounds &s, const GeoBounds &b) noexcept
{
  const bool longitudes =
    s.GetWest().IsBetween(b.GetWest(), b.GetEast()) ||
    b.GetWest().IsBetween(s.GetWest(), s.GetEast());
  const bool latitudes =
    s.GetSouth().IsBetween(b.GetSouth(), b.GetNorth()) ||
    b.GetSouth().IsBetween(s.GetSouth(), s.GetNorth());
  return longitudes && latitudes;
}

double
TileYToLatitude(double y, unsigned zoom) noexcept
{
  const double n = TileCountAtZoom(zoom);
  const double a = M_PI - 2 * M_PI * y / n;
  return std::atan((std::exp(a) - std::exp(-a)) / 2) * 57.29577951308232;
}

GeoQuadrilateral
TileToGeoQuadrilateral(unsigned zoom, std::uint32_t x, std::uint32_t y) noexcept
{
  const double n = TileCountAtZoom(zoom);
  const Angle west = Angle::Degrees(x / n * 360 - 180);
  const Angle east = Angle::Degrees((x + 1.) / n * 360 - 180);
  const Angle north = Angle::Degrees(TileYToLatitude(y, zoom));
  const Angle south = Angle::Degrees(TileYToLatitude(y + 1., zoom));
  return {{west, north}, {east, north}, {west, south}, {east, south}};
}

namespace {

struct V2 {
  double x, y;
  V2 operator-(V2 o) const noexcept { return {x - o.x, y - o.y}; }
  V2 operator+(V2 o) const noexcept { return {x + o.x, y + o.y}; }
};

double
Cross(V2 a, V2 b) noexcept
{
  return a.x * b.y - a.y * b.x;
}

V2
Plane(const GeoPoint &p) noexcept
{
  return {p.longitude.Radians(), p.latitude.Radians()};
}

} // namespace

QuadUV
InverseBilinear(const GeoQuadrilateral &q, double x, double y) noexcept
{
  const V2 c0 = Plane(q.top_left), c1 = Plane(q.top_right),
    c2 = Plane(q.bottom_left), c3 = Plane(q.bottom_right);
  const V2 e = c1 - c0, f = c2 - c0, g = (c0 - c1) - c2 + c3,
    h = V2{x, y} - c0;

  const double k2 = Cross(g, f);
  const double k1 = Cross(e, f) + Cross(h, g);
  const double k0 = Cross(h, e);

  auto u_of = [&](double v) {
    const double dx = e.x + g.x * v;
    if (dx != 0)
      return (h.x - f.x * v) / dx;
    return (h.y - f.y * v) / (e.y + g.y * v);
  };

  /* points cut on an edge may lie a rounding error outside */
  constexpr double tolerance = 1e-9;
  auto inside = [](double t) { return t >= -tolerance && t <= 1 + tolerance; };
  auto limit = [](QuadUV uv) {
    return QuadUV{std::clamp(uv.u, 0., 1.), std::clamp(uv.v, 0., 1.)};
  };

  if (std::fabs(k2) < 1e-10) {
    /* a parallelogram */
    if (k1 == 0)
      return {-1, -1};
    const double v = -k0 / k1;
    return {u_of(v), v};
  }

  const double d = k1 * k1 - 4 * k2 * k0;
  if (d < 0)
    return {-1, -1};

  const double r = std::sqrt(d);
  const double va = (-k1 - r) / (2 * k2), vb = (-k1 + r) / (2 * k2);
  const double ua = u_of(va), ub = u_of(vb);
  if (inside(ua) && inside(va))
    return limit({ua, va});
  if (inside(ub) && inside(vb))
    return limit({ub, vb});
  return {-1, -1};
}
