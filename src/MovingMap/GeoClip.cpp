#include "MovingMap/GeoClip.hpp"

#include <cmath>
#include <vector>

namespace {

constexpr double TWO_PI = 2 * M_PI;

double
NormaliseDelta(double v) noexcept
{
  v = std::fmod(v, TWO_PI);
  if (v > M_PI)
    v -= TWO_PI;
  else if (v <= -M_PI)
    v += TWO_PI;
  return v;
}

struct XY {
  double x, y;
};

/* one Sutherland-Hodgman pass against lo <= coordinate <= hi */
template<bool X>
void
ClipPass(std::vector<XY> &out, const XY *in, std::size_t n, double lo,
         double hi, std::vector<XY> &tmp)
{
  auto c = [](const XY &p) { return X ? p.x : p.y; };
  auto cross = [](const XY &a, const XY &b, double v) {
    const double ca = X ? a.x : a.y, cb = X ? b.x : b.y;
    const double t = (v - ca) / (cb - ca);
    XY r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    (X ? r.x : r.y) = v;
    return r;
  };

  /* against lo, into a temporary, then against hi */
  tmp.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const XY &cur = in[i], &prev = in[(i + n - 1) % n];
    const bool ci = c(cur) >= lo, pi = c(prev) >= lo;
    if (ci) {
      if (!pi)
        tmp.push_back(cross(prev, cur, lo));
      tmp.push_back(cur);
    } else if (pi)
      tmp.push_back(cross(prev, cur, lo));
  }

  out.clear();
  const std::size_t k = tmp.size();
  for (std::size_t i = 0; i < k; ++i) {
    const XY &cur = tmp[i], &prev = tmp[(i + k - 1) % k];
    const bool ci = c(cur) <= hi, pi = c(prev) <= hi;
    if (ci) {
      if (!pi)
        out.push_back(cross(prev, cur, hi));
      out.push_back(cur);
    } else if (pi)
      out.push_back(cross(prev, cur, hi));
  }
}

} // namespace

GeoClip::GeoClip(const GeoBounds &bounds) noexcept
  :west(bounds.GetWest().Radians()), east(bounds.GetEast().Radians()),
   south(bounds.GetSouth().Radians()), north(bounds.GetNorth().Radians())
{
  width = std::fmod(east - west, TWO_PI);
  if (width < 0)
    width += TWO_PI;
}

bool
GeoClip::ClipLine(GeoPoint &a, GeoPoint &b) const noexcept
{
  enum : unsigned { WEST = 1, EAST = 2, SOUTH = 4, NORTH = 8 };

  double ax = NormaliseDelta(a.longitude.Radians() - west), ay = a.latitude.Radians();
  double bx = NormaliseDelta(b.longitude.Radians() - west), by = b.latitude.Radians();

  auto code = [this](double x, double y) {
    unsigned c = 0;
    if (x < 0)
      c |= WEST;
    else if (x > width)
      c |= EAST;
    if (y < south)
      c |= SOUTH;
    else if (y > north)
      c |= NORTH;
    return c;
  };

  unsigned ca = code(ax, ay), cb = code(bx, by);
  while (true) {
    if ((ca | cb) == 0)
      break;
    if (ca & cb)
      return false;

    const unsigned c = ca != 0 ? ca : cb;
    double x, y;
    if (c & WEST) {
      y = ay + (by - ay) * (0 - ax) / (bx - ax);
      x = 0;
    } else if (c & EAST) {
      y = ay + (by - ay) * (width - ax) / (bx - ax);
      x = width;
    } else if (c & SOUTH) {
      x = ax + (bx - ax) * (south - ay) / (by - ay);
      y = south;
    } else {
      x = ax + (bx - ax) * (north - ay) / (by - ay);
      y = north;
    }

    if (c == ca) {
      ax = x;
      ay = y;
      ca = code(ax, ay);
    } else {
      bx = x;
      by = y;
      cb = code(bx, by);
    }
  }

  a = GeoPoint(Angle::Radians(ax + west), Angle::Radians(ay));
  b = GeoPoint(Angle::Radians(bx + west), Angle::Radians(by));
  return true;
}

std::size_t
GeoClip::ClipPolygon(std::vector<GeoPoint> &out, const GeoPoint *points,
                     std::size_t n) const
{
  out.clear();
  if (n < 3)
    return 0;

  /* reused between calls: the map draws on one thread */
  thread_local std::vector<XY> a, b, tmp;
  a.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    a[i] = {NormaliseDelta(points[i].longitude.Radians() - west),
            points[i].latitude.Radians()};

  ClipPass<true>(b, a.data(), n, 0, width, tmp);
  if (b.size() < 3)
    return 0;
  ClipPass<false>(a, b.data(), b.size(), south, north, tmp);
  if (a.size() < 3)
    return 0;

  out.reserve(a.size());
  for (const XY &p : a)
    out.emplace_back(Angle::Radians(p.x + west), Angle::Radians(p.y));
  return out.size();
}
