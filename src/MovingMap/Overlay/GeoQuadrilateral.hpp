#pragma once

#include "Foundation/Geo/GeoBounds.hpp"
#include "Foundation/Geo/GeoPoint.hpp"

#include <cstdint>

/**
 * Where the four corners of a picture lie on the earth; the picture is
 * bilinear between them, so the shape need not be a rectangle.
 */
struct GeoQuadrilateral {
  GeoPoint top_left, top_right, bottom_left, bottom_right;

  /** The box around the corners (longitudes wrapped into ±π, latitudes
      limited to ±90°). */
  [[gnu::pure]] GeoBounds GetBounds() const noexcept;
};

/** Whether two boxes overlap, each longitude and latitude range tested
    from the other's start (so that a box across 180° is handled). */
[[gnu::pure]] bool
BoundsOverlap(const GeoBounds &screen, const GeoBounds &box) noexcept;

/** 2^min(zoom, 20): tiles per row of a web-map zoom level. */
constexpr std::uint32_t
TileCountAtZoom(unsigned zoom) noexcept
{
  return std::uint32_t(1) << (zoom < 20 ? zoom : 20);
}

/** The latitude (degrees) of the northern edge of tile row @p y (rows
    from the north). */
[[gnu::const]] double
TileYToLatitude(double y, unsigned zoom) noexcept;

/** The corners of a web-map tile (rows from the north). */
[[gnu::const]] GeoQuadrilateral
TileToGeoQuadrilateral(unsigned zoom, std::uint32_t x, std::uint32_t y) noexcept;

/** Picture coordinates, 0..1 from the top left. */
struct QuadUV {
  double u, v;
};

/**
 * The picture coordinates of the plane point (@p x longitude, @p y
 * latitude, radians) within the bilinear quadrilateral; (−1, −1) when
 * it has none inside it.
 */
[[gnu::pure]] QuadUV
InverseBilinear(const GeoQuadrilateral &q, double x, double y) noexcept;
