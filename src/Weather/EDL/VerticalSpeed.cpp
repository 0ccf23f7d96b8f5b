#include "VerticalSpeed.hpp"
#include "Toolkit/Image/LoadPNG.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace EDL {

static constexpr double MAX_LATITUDE = 85.05112878;

static unsigned
ClampIndex(double value, unsigned n) noexcept
{
  if (!(value >= 0))
    return 0;
  if (value >= double(n))
    return n - 1;
  return unsigned(value);
}

TileKey
TileForLocation(GeoPoint location, unsigned zoom) noexcept
{
  const unsigned n = 1u << zoom;
  const double lon = location.longitude.Degrees();
  const double lat = std::clamp(location.latitude.Degrees(),
                                -MAX_LATITUDE, MAX_LATITUDE);
  const double lat_r = lat * std::numbers::pi / 180;

  const unsigned column = ClampIndex(std::floor((lon + 180) / 360 * n), n);
  const unsigned row = ClampIndex(std::floor(n * (1 - std::asinh(std::tan(lat_r)) / std::numbers::pi) / 2), n);
  return {zoom, column, n - 1 - row};
}

double
TileRowLatitude(unsigned row_from_top, unsigned zoom) noexcept
{
  const double n = double(1u << zoom);
  return std::atan(std::sinh(std::numbers::pi * (1 - 2.0 * row_from_top / n)))
    * 180 / std::numbers::pi;
}

static double
ColumnLongitude(unsigned column, unsigned zoom) noexcept
{
  return double(column) / double(1u << zoom) * 360 - 180;
}

GeoPoint
TileNorthWest(const TileKey &tile) noexcept
{
  const unsigned row = (1u << tile.zoom) - 1 - tile.tms_row;
  return {Angle::Degrees(ColumnLongitude(tile.column, tile.zoom)),
          Angle::Degrees(TileRowLatitude(row, tile.zoom))};
}

GeoPoint
TileSouthEast(const TileKey &tile) noexcept
{
  const unsigned row = (1u << tile.zoom) - 1 - tile.tms_row;
  return {Angle::Degrees(ColumnLongitude(tile.column + 1, tile.zoom)),
          Angle::Degrees(TileRowLatitude(row + 1, tile.zoom))};
}

std::optional<double>
DecodeVerticalSpeed(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                    std::uint8_t a) noexcept
{
  if (a == 0)
    return std::nullopt;

  const double f = a * 10.0 / 255;
  if (r == 0 && g == 0 && b == 0)
    return f - 5;
  if (r == 255 && g == 255 && b == 0)
    return 5 - f;
  if (r == 0 && g == 255 && b == 255)
    return f - 5;

  const int p = int(g) - int(r) - int(b);
  const int q = int(r) - int(b);
  return (std::abs(p) > std::abs(q) ? q : p) * 5.0 / 255;
}

std::optional<double>
LookupVerticalSpeedInImage(GeoPoint location, unsigned max_zoom,
                           const ImageFetcher &fetch) noexcept
try {
  if (!location.IsValid() || max_zoom > 30)
    return std::nullopt;

  const TileKey tile = TileForLocation(location, max_zoom);
  const UncompressedImage *image = fetch(tile);
  if (image == nullptr || !image->IsDefined() ||
      image->GetFormat() != UncompressedImage::Format::RGBA)
    return std::nullopt;

  const GeoPoint nw = TileNorthWest(tile), se = TileSouthEast(tile);
  const double west = nw.longitude.Degrees(), east = se.longitude.Degrees();
  const double north = nw.latitude.Degrees(), south = se.latitude.Degrees();
  const unsigned width = image->GetWidth(), height = image->GetHeight();
  if (east - west <= 0 || north - south <= 0 || width == 0 || height == 0)
    return std::nullopt;

  const double lon = location.longitude.Degrees();
  const double lat = location.latitude.Degrees();
  const unsigned x = std::min(unsigned(std::floor(width * std::clamp((lon - west) / (east - west), 0.0, 1.0))), width - 1);
  const unsigned y = std::min(unsigned(std::floor(height * std::clamp((north - lat) / (north - south), 0.0, 1.0))), height - 1);

  const std::uint8_t *px = image->GetData() + y * image->GetPitch() + x * 4;
  if (px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0)
    return std::nullopt;
  return DecodeVerticalSpeed(px[0], px[1], px[2], px[3]);
} catch (...) {
  return std::nullopt;
}

std::optional<double>
LookupVerticalSpeed(GeoPoint location, unsigned max_zoom,
                    const TileFetcher &fetch) noexcept
{
  UncompressedImage image;
  return LookupVerticalSpeedInImage(location, max_zoom,
                                    [&](const TileKey &key) -> const UncompressedImage * {
    const auto data = fetch(key);
    if (data.empty())
      return nullptr;
    image = LoadPNG(data);
    return &image;
  });
}

} // namespace EDL
