#include "GeoBitmap.hpp"
#include "MovingMapProjection/WindowProjection.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace GeoBitmap {

namespace {

/* the web map ends where Mercator reaches the square's edge */
constexpr double MAX_LATITUDE_RAD = 1.4844222297482499;
constexpr double MAX_LATITUDE_DEG = 85.05112878;

double
RowLatitude(double row, double n) noexcept
{
  const double lat = std::atan(std::sinh(std::numbers::pi * (1 - 2 * row / n)));
  return std::clamp(lat * 180 / std::numbers::pi, -90.0, 90.0);
}

} // namespace

TileData
GetTile(const GeoPoint &point, unsigned zoom) noexcept
{
  zoom = std::min(zoom, MAX_ZOOM);
  const double n = std::ldexp(1.0, int(zoom));
  const auto max_index = std::uint32_t(n) - 1;

  /* in radians: degrees would come through a rounded factor, and 180 W
     must stay in the first column */
  constexpr double pi = std::numbers::pi;
  double x = std::floor((point.longitude.Radians() + pi) / (2 * pi) * n);
  if (x == n)
    /* 180 degrees east is the last column */
    x = n - 1;
  x = std::fmod(x, n);
  if (x < 0)
    x += n;
  const auto tx = std::min(std::uint32_t(x), max_index);

  double lat = point.latitude.Radians();
  if (std::fabs(lat) > MAX_LATITUDE_RAD)
    lat = std::copysign(MAX_LATITUDE_DEG * std::numbers::pi / 180, lat);
  const double y = std::floor((1 - std::asinh(std::tan(lat)) / std::numbers::pi) * n / 2);
  const auto ty = std::uint32_t(std::clamp(y, 0.0, double(max_index)));

  return {std::uint16_t(zoom), tx, ty};
}

TileData
GetTile(const GeoBounds &bounds, unsigned zoom) noexcept
{
  return GetTile(bounds.GetCenter(), zoom);
}

TileData
GetMapTile(const WindowProjection &projection,
           unsigned min_zoom, unsigned max_zoom) noexcept
{
  const double z = std::round(projection.GetWebMapZoom());
  const auto zoom = unsigned(std::clamp(z, double(min_zoom), double(max_zoom)));
  return GetTile(projection.GetScreenBounds(), zoom);
}

std::array<GeoPoint, 4>
GetTileCorners(const TileData &tile) noexcept
{
  const unsigned zoom = std::min<unsigned>(tile.zoom, MAX_ZOOM);
  const double n = std::ldexp(1.0, int(zoom));
  const auto west = Angle::Degrees(tile.x / n * 360 - 180);
  const auto east = Angle::Degrees((tile.x + 1.0) / n * 360 - 180);
  const auto north = Angle::Degrees(RowLatitude(tile.y, n));
  const auto south = Angle::Degrees(RowLatitude(tile.y + 1.0, n));
  return {GeoPoint{west, north}, GeoPoint{east, north},
          GeoPoint{east, south}, GeoPoint{west, south}};
}

GeoBounds
GetTileBounds(const TileData &tile) noexcept
{
  const auto c = GetTileCorners(tile);
  return GeoBounds{c[0], c[2]};
}

} // namespace GeoBitmap
